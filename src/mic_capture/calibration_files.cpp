/*
 * Stores the last calibration recording as a WAV file and the page's debug text beside it, each
 * replacing its predecessor. Both writers first obtain the log folder and then replace their file
 * atomically. They differ in reporting: the recording is dropped silently on failure, while the
 * debug text returns an error that the command passes on.
 */
#include "mic_capture/calibration_files.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "shell/args.hpp"
#include "shell/file_io.hpp"

namespace mic_capture {
namespace {

constexpr const char* kWavName = "button-calibration-last.wav";
constexpr const char* kDebugName = "button-calibration-last.json";

void put_text(shell::Bytes& out, std::string_view text) {
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// The argument's type sets the field width, so a plain int in place of std::uint16_t would shift
// the rest of the header. The low byte goes first whatever the host's order: a 32-bit 44100
// (0xAC44) becomes 44 AC 00 00.
template <class Word>
void put_le(shell::Bytes& out, Word word) {
  for (std::size_t i = 0; i < sizeof(Word); ++i) out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// The limits are tested before the cast because converting NaN or an out-of-range double to an
// integer is undefined behaviour.
std::uint32_t clamp_u32(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(value);
}

// Rounded half away from zero, clamped to 32 bits; NaN gives 0.
std::uint32_t wav_rate_field(double sample_rate) { return clamp_u32(std::round(sample_rate)); }

}  // namespace

std::optional<std::filesystem::path> calibration_dir(const std::filesystem::path& log_dir) {
  if (log_dir.empty()) return std::nullopt;
  if (!shell::create_directories_durably(log_dir)) return std::nullopt;
  return log_dir;
}

// Three samples at 48000 Hz give a data size of 12, a RIFF size of 48, a byte rate of 192000 and a
// 56-byte file.
shell::Bytes calibration_wav_bytes(std::span<const float> samples, double sample_rate) {
  const std::uint32_t rate = wav_rate_field(sample_rate);
  // Sizes beyond 32 bits cannot be told by this header; they saturate.
  const std::uint32_t data_size = clamp_u32(4.0 * static_cast<double>(samples.size()));
  shell::Bytes out;
  out.reserve(44 + 4 * samples.size());
  put_text(out, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44. Adding in double lets the
  // sum saturate instead of wrapping.
  put_le(out, clamp_u32(36.0 + static_cast<double>(data_size)));
  put_text(out, "WAVE");
  put_text(out, "fmt ");
  put_le(out, std::uint32_t{16});
  put_le(out, std::uint16_t{3});  // IEEE float
  put_le(out, std::uint16_t{1});  // mono
  put_le(out, rate);
  put_le(out, clamp_u32(4.0 * rate));
  put_le(out, std::uint16_t{4});
  put_le(out, std::uint16_t{32});
  put_text(out, "data");
  put_le(out, data_size);
  for (float s : samples) put_le(out, std::bit_cast<std::uint32_t>(s));
  return out;
}

void write_calibration_wav(const std::filesystem::path& log_dir, std::span<const float> samples,
                           double sample_rate) {
  auto dir = calibration_dir(log_dir);
  if (!dir) return;
  const shell::Bytes bytes = calibration_wav_bytes(samples, sample_rate);
  (void)shell::replace_file_atomically(
      *dir / kWavName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

shell::Result<void> write_calibration_debug(const std::filesystem::path& log_dir, std::string_view contents) {
  auto dir = calibration_dir(log_dir);
  if (!dir) return shell::fail("no log dir");
  return shell::replace_file_atomically(*dir / kDebugName, contents);
}

// Each path answers the responder exactly once: a missing argument, a failed write, or success
// with null.
void write_calibration_debug_command(shell::Invoke& invoke) {
  auto contents = shell::required_arg<std::string>(invoke, "contents");
  if (!contents) return invoke.responder.error(contents.error());
  if (auto written = write_calibration_debug(invoke.app.log_dir, *contents); !written) {
    return invoke.responder.error(written.error());
  }
  invoke.responder.ok(nullptr);
}

}  // namespace mic_capture
