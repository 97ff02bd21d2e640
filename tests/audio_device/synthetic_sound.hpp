#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace synthetic {

constexpr double kRate = 48000.0;

// A beat click as the page plays it: a sine burst from phase 0 whose level
// swells from a thousandth of its gain over attack_ms (0: starts at full
// level), then falls back to a thousandth within decay_ms.
struct Tone {
  std::int64_t at = 0;  // first sample
  float gain = 0.3f;
  double hz = 1000.0;
  double decay_ms = 60.0;
  double attack_ms = 0.0;
};

inline void add_tone(std::vector<float>& samples, const Tone& tone, double rate = kRate) {
  const double attack = tone.attack_ms / 1000.0;
  const double tau = tone.decay_ms / 1000.0 / std::log(1000.0);
  const auto length =
      static_cast<std::int64_t>(std::ceil((tone.attack_ms + tone.decay_ms * 1.5) * rate / 1000.0));
  for (std::int64_t n = 0; n < length && tone.at + n < static_cast<std::int64_t>(samples.size()); ++n) {
    const double t = static_cast<double>(n) / rate;
    const double level = t < attack ? tone.gain * std::pow(1000.0, t / attack - 1.0)
                                    : tone.gain * std::exp(-(t - attack) / tau);
    samples[static_cast<std::size_t>(tone.at + n)] +=
        static_cast<float>(level * std::sin(2.0 * std::numbers::pi * tone.hz * t));
  }
}

// White noise of the given standard deviation, the same for the same seed.
inline void add_noise(std::vector<float>& samples, float deviation, unsigned seed) {
  if (deviation <= 0.0f) return;
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, deviation);
  for (auto& s : samples) s += noise(random);
}

// A steady quieter sound under everything (a held chord).
inline void add_hum(std::vector<float>& samples, float gain, double hz = 220.0, double rate = kRate) {
  for (std::size_t n = 0; n < samples.size(); ++n) {
    samples[n] +=
        static_cast<float>(gain * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate));
  }
}

inline std::int64_t samples_of(double ms, double rate = kRate) { return std::llround(ms * rate / 1000.0); }

}  // namespace synthetic
