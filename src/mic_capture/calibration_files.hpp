#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace mic_capture {

// The log folder, created if missing; empty when unknown or not creatable.
std::optional<std::filesystem::path> calibration_dir(const std::filesystem::path& log_dir);

// A mono 32-bit float RIFF/WAVE file: 44-byte header, samples bit for bit.
shell::Bytes calibration_wav_bytes(std::span<const float> samples, double sample_rate);

// Keeps the last recording as button-calibration-last.wav; failures are silent.
void write_calibration_wav(const std::filesystem::path& log_dir, std::span<const float> samples,
                           double sample_rate);

// Stores the page's calibration debug text as button-calibration-last.json.
shell::Result<void> write_calibration_debug(const std::filesystem::path& log_dir, std::string_view contents);

// Bridge entry: runs inline on the main thread.
void write_calibration_debug_command(shell::Invoke& invoke);

}  // namespace mic_capture
