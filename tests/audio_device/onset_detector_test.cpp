/*
 * Feeds synthetic sound to OnsetDetector and checks where onsets are reported, how loud they are
 * and whether they are marked softer. Most tests go through onsets_in, which cuts a buffer into
 * chunks and hands them in order to one detector. The last test feeds a detector directly, because
 * it needs to read the threshold afterwards. Expected positions are sample indexes into the whole
 * buffer, not into a chunk.
 */
#include "audio_device/onset_detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "synthetic_sound.hpp"

namespace {

using audio_device::Onset;
using audio_device::OnsetDetector;
using synthetic::samples_of;
using synthetic::Tone;

// A new detector per call keeps the threshold learned from one buffer out of the next. Onsets from
// successive chunks gather in the same vector.
std::vector<Onset> onsets_in(const std::vector<float>& samples, std::size_t chunk = 192) {
  OnsetDetector detector(synthetic::kRate);
  std::vector<Onset> found;
  for (std::size_t at = 0; at < samples.size(); at += chunk) {
    // The last chunk may be shorter; a longer subspan would run past the buffer.
    const auto length = std::min(chunk, samples.size() - at);
    detector.feed(std::span<const float>(samples).subspan(at, length), found);
  }
  return found;
}

// List beats and softer tones in time order, because the k-th onset found is compared with the
// k-th tone listed. A tone in others may have a negative position, meaning it began before the
// recording.
struct Case {
  const char* name;
  std::vector<Tone> beats;   // each one onset, at its first sample
  std::vector<Tone> others;  // never an onset
  float noise = 0.0f;
  float hum = 0.0f;
  std::vector<Tone> softer = {};  // each an onset marked softer, never taken for a beat
};

TEST(OnsetDetector, FindsEachBeatAtItsFirstSample) {
  const auto ms = [](double v) { return samples_of(v); };
  // In the repeated-click case the extra clicks come 30 ms after the one at 100 ms and 70 ms after
  // the one at 600 ms, and neither may be reported.
  const Case cases[] = {
      {"loud clicks in silence", {{ms(100), 0.5f}, {ms(600), 0.5f, 720.0}, {ms(1100), 0.5f}}, {}},
      {"the quietest clicks", {{ms(100), 0.03f}, {ms(400), 0.03f, 720.0}, {ms(700), 0.03f}}, {}},
      {"clicks in noise", {{ms(200), 0.1f}, {ms(450), 0.1f}, {ms(700), 0.1f, 850.0}}, {}, 0.002f},
      {"clicks above a steady quieter chord",
       {{ms(300), 0.4f}, {ms(800), 0.4f}, {ms(1300), 0.4f}},
       {},
       0.0005f,
       0.03f},
      {"soft sounds between the beats are marked softer",
       {{ms(100), 0.4f}, {ms(600), 0.4f}, {ms(1100), 0.4f}},
       {},
       0.0f,
       0.0f,
       {{ms(350), 0.06f, 300.0, 50.0}, {ms(850), 0.06f, 300.0, 50.0}, {ms(1350), 0.06f, 300.0, 50.0}}},
      {"a click within the quiet after another is not a second onset",
       {{ms(100), 0.4f}, {ms(600), 0.4f}},
       {{ms(130), 0.4f}, {ms(600) + ms(70), 0.4f}}},
      {"a sound already playing when listening starts", {{ms(500), 0.3f}}, {{-ms(10), 0.5f}}},
  };
  for (const auto& c : cases) {
    std::vector<float> samples(static_cast<std::size_t>(samples_of(1800)), 0.0f);
    synthetic::add_noise(samples, c.noise, 7);
    if (c.hum > 0.0f) synthetic::add_hum(samples, c.hum);
    for (const auto& t : c.beats) synthetic::add_tone(samples, t);
    for (const auto& t : c.softer) synthetic::add_tone(samples, t);
    // Taken by value because the position is rewritten below.
    for (auto t : c.others) {
      if (t.at < 0) {
        // Started before the recording: only its tail is in it.
        std::vector<float> longer(samples.size() + static_cast<std::size_t>(-t.at), 0.0f);
        // The tone is drawn at the start of a longer buffer and read from this offset. For a tone
        // that began 10 ms early, sample 0 of the recording receives the tone's value from 10 ms
        // in.
        const auto start = -t.at;
        t.at = 0;
        synthetic::add_tone(longer, t);
        for (std::size_t n = 0; n < samples.size(); ++n)
          samples[n] += longer[n + static_cast<std::size_t>(start)];
      } else {
        synthetic::add_tone(samples, t);
      }
    }
    const auto all = onsets_in(samples);
    std::vector<Onset> found;
    std::vector<Onset> softer;
    // Splitting by the mark makes a beat wrongly marked softer fail both counts.
    for (const auto& onset : all) (onset.softer ? softer : found).push_back(onset);
    ASSERT_EQ(softer.size(), c.softer.size()) << c.name;
    for (std::size_t k = 0; k < softer.size(); ++k) {
      EXPECT_GE(softer[k].index, c.softer[k].at) << c.name << " softer " << k;
      EXPECT_LE(softer[k].index, c.softer[k].at + samples_of(0.1)) << c.name << " softer " << k;
    }
    // Stops here on a wrong count, since the loop below indexes the expected beats by the onsets
    // found.
    ASSERT_EQ(found.size(), c.beats.size()) << c.name;
    for (std::size_t k = 0; k < found.size(); ++k) {
      // At the click's first sample, or the few after it that rise to the threshold.
      EXPECT_GE(found[k].index, c.beats[k].at) << c.name << " beat " << k;
      // At most 0.1 ms late, and never early.
      EXPECT_LE(found[k].index, c.beats[k].at + samples_of(0.1)) << c.name << " beat " << k;
      // A gain of 0.4 allows 0.14 either way; for the 0.03 clicks the fixed 0.04 makes up most of
      // the 0.0475 allowed.
      EXPECT_NEAR(found[k].peak, c.beats[k].gain, c.beats[k].gain * 0.25f + 0.04f) << c.name << " beat " << k;
    }
  }
}

TEST(OnsetDetector, FindsASwellingSoundWhereItFirstPassesTheThreshold) {
  // The softest click swells over 29 ms: its rise through half the threshold
  // ends the quiet only just before it counts.
  for (const double attack_ms : {4.0, 12.0, 29.0}) {
    std::vector<float> samples(static_cast<std::size_t>(samples_of(800)), 0.0f);
    const Tone swell{samples_of(300), 0.17f, 420.0, 190.0, attack_ms};
    synthetic::add_tone(samples, swell);
    // Finds the expected index from the samples themselves: the first one above 0.004, the
    // threshold the detector holds in silence.
    std::int64_t first_loud = swell.at;
    while (std::fabs(samples[static_cast<std::size_t>(first_loud)]) <= 0.004f) ++first_loud;
    const auto found = onsets_in(samples);
    ASSERT_EQ(found.size(), 1u) << attack_ms;
    // Exact, unlike the beat test: a slow attack must not shift the onset even by one sample.
    EXPECT_EQ(found[0].index, first_loud) << attack_ms;
    EXPECT_NEAR(found[0].peak, 0.17f, 0.02f) << attack_ms;
  }
}

TEST(OnsetDetector, FindsTheSameOnsetsWhateverTheChunksAre) {
  std::vector<float> samples(static_cast<std::size_t>(samples_of(2000)), 0.0f);
  synthetic::add_noise(samples, 0.001f, 3);
  // Six clicks, from 100 ms to 1600 ms.
  for (int k = 0; k < 6; ++k) synthetic::add_tone(samples, {samples_of(100 + 300 * k), 0.2f});
  // The reference run gets the entire buffer in a single feed.
  const auto whole = onsets_in(samples, samples.size());
  ASSERT_EQ(whole.size(), 6u);
  // Single samples put a chunk boundary inside every click, so the detector must carry its state
  // between feeds. The other sizes place the boundaries elsewhere.
  for (const std::size_t chunk : {1u, 7u, 192u, 4096u}) {
    const auto found = onsets_in(samples, chunk);
    ASSERT_EQ(found.size(), whole.size()) << chunk;
    for (std::size_t k = 0; k < found.size(); ++k) EXPECT_EQ(found[k].index, whole[k].index) << chunk;
  }
}

TEST(OnsetDetector, RaisesItsThresholdOverALouderBackground) {
  // In silence both bounds are 0.004, which pins the threshold to that exact value. For the chord
  // they allow 3 to 5 times the hum level: 0.05 gives 0.15 to 0.25.
  const struct {
    const char* name;
    float hum;
    float at_least;
    float at_most;
  } cases[] = {
      {"silence", 0.0f, 0.004f, 0.004f},
      {"a steady chord", 0.05f, 0.15f, 0.25f},
  };
  for (const auto& c : cases) {
    OnsetDetector detector(synthetic::kRate);
    std::vector<Onset> found;
    std::vector<float> samples(static_cast<std::size_t>(samples_of(1500)), 0.0f);
    synthetic::add_hum(samples, c.hum);
    detector.feed(samples, found);
    // The background must not count as an onset itself while the threshold adapts to it.
    EXPECT_TRUE(found.empty()) << c.name;
    EXPECT_GE(detector.threshold(), c.at_least) << c.name;
    EXPECT_LE(detector.threshold(), c.at_most) << c.name;
  }
}

}  // namespace
