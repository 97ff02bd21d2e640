#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "shell/invoke.hpp"

// Reads little-endian words back out of answer bytes and files.
template <class Word>
Word read_le(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  Word w = 0;
  for (std::size_t i = 0; i < sizeof(Word); ++i)
    w |= static_cast<Word>(static_cast<Word>(bytes.at(offset + i)) << (8 * i));
  return w;
}

// The stop answer taken apart: f64 start, f64 rate, f32 samples.
struct CaptureResult {
  double start_ms = 0;
  double sample_rate = 0;
  std::vector<float> samples;

  static CaptureResult parse(const shell::Bytes& bytes) {
    CaptureResult r;
    r.start_ms = std::bit_cast<double>(read_le<std::uint64_t>(bytes, 0));
    r.sample_rate = std::bit_cast<double>(read_le<std::uint64_t>(bytes, 8));
    for (std::size_t at = 16; at + 4 <= bytes.size(); at += 4) {
      r.samples.push_back(std::bit_cast<float>(read_le<std::uint32_t>(bytes, at)));
    }
    return r;
  }
};
