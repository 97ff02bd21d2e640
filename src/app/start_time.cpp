/*
 * Converts one strict date-time form to milliseconds since 1970. iso_time_ms checks the fixed part
 * by position, then moves `at` over the optional seconds and fraction and the required zone, and
 * accepts the text only if `at` stops exactly at its end. A failed check gives nothing, so no
 * partial reading gets out.
 */
#include "app/start_time.hpp"

#include <chrono>

namespace app {

namespace {

// Reads `count` digits at `at`; nothing when any is not a digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  // This bounds test lets callers ask for positions past the end of a short text.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool char_at(std::string_view text, std::size_t at, char c) { return at < text.size() && text[at] == c; }

}  // namespace

std::optional<std::int64_t> iso_time_ms(std::string_view text) {
  using namespace std::chrono;
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  if (!year || !month || !day || !hour || !minute || !char_at(text, 4, '-') || !char_at(text, 7, '-') ||
      !char_at(text, 10, 'T') || !char_at(text, 13, ':'))
    return std::nullopt;
  // Building the date checks nothing; ok() below rejects month 13 or 30 February.
  const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // Hour 24 is left out: engines differ on it.
  if (!date.ok() || *hour > 23 || *minute > 59) return std::nullopt;
  // The first 16 characters, as in 2024-05-01T08:30, are done; seconds start here if present.
  std::size_t at = 16;
  int second = 0;
  int milli = 0;
  if (char_at(text, at, ':')) {
    const auto s = digits(text, at + 1, 2);
    if (!s || *s > 59) return std::nullopt;
    second = *s;
    at += 3;
    if (char_at(text, at, '.')) {
      // Exactly three digits: longer fractions are read differently by different engines.
      const auto ms = digits(text, at + 1, 3);
      if (!ms) return std::nullopt;
      milli = *ms;
      at += 4;
    }
  }
  std::int64_t offset_minutes = 0;
  if (char_at(text, at, 'Z')) {
    at += 1;
  } else if (char_at(text, at, '+') || char_at(text, at, '-')) {
    const auto oh = digits(text, at + 1, 2);
    const auto om = digits(text, at + 4, 2);
    if (!oh || !om || !char_at(text, at + 3, ':') || *oh > 23 || *om > 59) return std::nullopt;
    // The offset is how far the written time is ahead of UTC, so it is subtracted below:
    // 1970-01-02T01:30+01:00 gives 1440 + 60 + 30 - 60 = 1470 minutes, or 88200000 ms.
    offset_minutes = (text[at] == '+' ? 1 : -1) * (*oh * 60 + *om);
    at += 6;
  } else {
    return std::nullopt;  // without a zone engines read local time
  }
  if (at != text.size()) return std::nullopt;
  const std::int64_t days = sys_days(date).time_since_epoch().count();
  const std::int64_t minutes = days * 1440 + *hour * 60 + *minute - offset_minutes;
  return (minutes * 60 + second) * 1000 + milli;
}

}  // namespace app
