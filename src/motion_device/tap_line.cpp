/*
 * Parses one sensor line into a MotionTap and turns taps into JSON. A line is checked as UTF-8 and
 * trimmed, split at commas, and its numbers are read by parsers that accept a whole field or
 * nothing. A line failing a required step gives nullopt, which the reader skips. The host time is
 * left empty here for the reader to fill in.
 */
#include "motion_device/tap_line.hpp"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "motion_device/utf8.hpp"

namespace motion_device {
namespace {

// Unicode's white-space characters. The C function isspace would not do, as it sees single bytes
// and follows the locale.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Strict UTF-8 check and Unicode white-space trim in one pass.
std::optional<std::string_view> trimmed_utf8(std::string_view line) {
  std::size_t first = std::string_view::npos;
  // One past the last byte of the last visible character, so a multi-byte character at the end
  // stays whole. In " TAP,5 " first is 1 and last_end is 6, which leaves 5 bytes.
  std::size_t last_end = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    auto cp = decode_utf8_at(line, pos);
    if (!cp) return std::nullopt;
    if (!is_white_space(cp->value)) {
      if (first == std::string_view::npos) first = pos;
      last_end = pos + cp->length;
    }
    pos += cp->length;
  }
  // A blank line is valid text, so it gives an empty view; the field count rejects it later.
  if (first == std::string_view::npos) return std::string_view{};
  return line.substr(first, last_end - first);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes digits with at most one leading plus: "+42" gives 42, while "", "+", "-1" and " 42" give
// nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, because unsigned overflow would wrap silently. With value
    // 1844674407370955161, a digit 5 has that same number as its limit and passes, reaching
    // UINT64_MAX; a digit 6 lowers the limit by one and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Sign, then a word (inf, infinity, nan) or mantissa [exponent]; nothing else.
bool is_decimal_number(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity") ||
      equals_ignoring_ascii_case(text, "nan")) {
    return true;
  }
  std::size_t i = 0;
  std::size_t int_digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++int_digits;
  std::size_t frac_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++frac_digits;
  }
  // One side of the point may be empty, so "5." and ".5" pass, but "." does not.
  if (int_digits == 0 && frac_digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exp_digits;
    // Refuses "1e" and "1e+", which strtod would read as 1 while ignoring the rest.
    if (exp_digits == 0) return false;
  }
  // Leftover characters fail the whole text, as in "12ms".
  return i == text.size();
}

// strtod rounds to nearest and saturates to infinity / zero as wanted, but it
// follows the process locale (GTK sets it), so it runs under the C locale.
double to_double(std::string_view text) {
  // Created on first use and kept for the run, so later lines reuse it.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // strtod_l needs a terminating null, which a view into the line does not have.
  const std::string copy(text);
  return strtod_l(copy.c_str(), nullptr, c_locale);
}

std::optional<double> parse_decimal(std::string_view text) {
  if (!is_decimal_number(text)) return std::nullopt;
  return to_double(text);
}

}  // namespace

std::optional<MotionTap> parse_tap_line(std::string_view line) {
  auto text = trimmed_utf8(line);
  if (!text) return std::nullopt;

  std::vector<std::string_view> fields;
  // Empty fields are kept, so n commas give n + 1 fields: "TAP,5," splits into "TAP", "5" and "".
  for (std::size_t start = 0;;) {
    const std::size_t comma = text->find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(text->substr(start));
      break;
    }
    fields.push_back(text->substr(start, comma - start));
    start = comma + 1;
  }
  if (fields.size() < 2 || fields[0] != "TAP") return std::nullopt;

  auto peak = parse_unsigned(fields[1]);
  if (!peak) return std::nullopt;

  // Only the first field carrying each prefix counts.
  std::optional<std::string_view> detected, latency, source;
  // The named fields may come in any order after the peak, and unknown ones are ignored. A prefix
  // must start its field exactly, so a space after the comma hides it.
  for (std::size_t i = 2; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    auto take = [&](std::string_view prefix, std::optional<std::string_view>& slot) {
      if (!slot && f.starts_with(prefix)) slot = f.substr(prefix.size());
    };
    take("detected_us=", detected);
    take("latency_ms=", latency);
    take("source=", source);
  }
  if (!detected || !latency) return std::nullopt;
  auto detected_us = parse_unsigned(*detected);
  if (!detected_us) return std::nullopt;
  auto latency_ms = parse_decimal(*latency);
  if (!latency_ms) return std::nullopt;

  // A missing source becomes "motion", while a bare "source=" gives an empty text.
  return MotionTap{*peak, *detected_us, *latency_ms, source ? std::string(*source) : std::string("motion"),
                   std::nullopt};
}

shell::json motion_tap_json(const MotionTap& tap) {
  shell::json out = shell::json::object();
  out["peakUs"] = tap.peak_us;
  out["detectedUs"] = tap.detected_us;
  // JSON has no infinity or NaN, yet parse_decimal accepts those words, and "1e999" saturates to
  // infinity. Such values go out as null.
  out["latencyMs"] = std::isfinite(tap.latency_ms) ? shell::json(tap.latency_ms) : shell::json(nullptr);
  out["source"] = tap.source;
  // Without a host time the key is left out altogether, not sent as null.
  if (tap.host_time_ms) out["hostTimeMs"] = *tap.host_time_ms;
  return out;
}

}  // namespace motion_device
