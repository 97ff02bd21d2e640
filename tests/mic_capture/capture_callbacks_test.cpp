/*
 * Tests how device packets turn into stored mono float samples and estimates of the recording's
 * start. Conversion runs through start, deliver and stop on the fake backend, while the delay,
 * estimate and limit rules are checked by calling record_packet and packet_delay_s directly with
 * chosen times. Converted samples are compared by bit pattern, so the sign of zero and the payload
 * of a NaN count too.
 */
#include "mic_capture/capture_callbacks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture_result.hpp"
#include "fakes/fake_audio_backend.hpp"
#include "mic_capture/start_capture.hpp"
#include "mic_capture/stop_capture.hpp"

namespace {

using audio_device::SampleFormat;

// One packet and the samples it must leave behind. The raw values are doubles because a double
// holds each value of the four tested formats exactly, including the full 32-bit integer range.
struct ConversionCase {
  SampleFormat format;
  std::uint16_t channels;
  std::vector<double> packet;  // raw sample values in the stream's format
  std::vector<float> expected;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Integers scale by half their range: I16 16384 / 32768 = 0.5, and U16 is centred on 32768, so
// 49152 gives 0.5 as well. I32 2147483647 becomes exactly 1.0 because a float can't hold it and
// rounds up. Of interleaved channels only the first is kept, even from a cut-off last frame: seven
// I16 values on two channels leave 1, 3, 5 and 7, each over 32768.
const ConversionCase kConversions[] = {
    {SampleFormat::F32, 1, {0.25, -1.5, 3.0}, {0.25f, -1.5f, 3.0f}},
    {SampleFormat::F32, 2, {0.1, 9, 0.2, 9, 0.3}, {0.1f, 0.2f, 0.3f}},
    {SampleFormat::I16, 1, {-32768, 32767, 0, 16384}, {-1.0f, 0.999969482421875f, 0.0f, 0.5f}},
    {SampleFormat::I16, 2, {1, 2, 3, 4, 5, 6, 7}, {1 / 32768.0f, 3 / 32768.0f, 5 / 32768.0f, 7 / 32768.0f}},
    {SampleFormat::I32, 1, {2147483647, -2147483648.0, 0, 1073741824}, {1.0f, -1.0f, 0.0f, 0.5f}},
    {SampleFormat::U16, 1, {0, 32768, 65535}, {-1.0f, 0.0f, 0.999969482421875f}},
    {SampleFormat::U16, 3, {49152, 1, 2}, {0.5f}},
};

template <class Sample>
std::vector<Sample> packet_of(const std::vector<double>& values) {
  std::vector<Sample> out;
  // Each value must fit the target type, since converting an out-of-range double to an integer is
  // undefined.
  for (double v : values) out.push_back(static_cast<Sample>(v));
  return out;
}

void deliver(fakes::FakeStream& stream, SampleFormat format, const std::vector<double>& values) {
  switch (format) {
    case SampleFormat::F32:
      return stream.deliver(packet_of<float>(values));
    case SampleFormat::I16:
      return stream.deliver(packet_of<std::int16_t>(values));
    case SampleFormat::I32:
      return stream.deliver(packet_of<std::int32_t>(values));
    case SampleFormat::U16:
      return stream.deliver(packet_of<std::uint16_t>(values));
    default:
      // FAIL() returns without a value, so this function has to return void. It leaves only this
      // function; the caller's loop goes on.
      FAIL();
  }
}

TEST(CaptureCallbacks, ConvertTheFirstChannelOfEveryFormat) {
  for (const auto& c : kConversions) {
    const std::string label =
        std::string(audio_device::sample_format_name(c.format)) + " x" + std::to_string(c.channels);
    auto backend = std::make_shared<fakes::FakeAudioBackend>();
    backend->config = audio_device::InputConfig{c.channels, 44100, c.format};
    mic_capture::MicCaptureState state(backend);
    ASSERT_TRUE(mic_capture::start_mic_capture(state)) << label;
    deliver(*backend->last(), c.format, c.packet);
    // Debug is off, so no log folder is needed.
    auto bytes = mic_capture::stop_mic_capture(state, false, {});
    ASSERT_TRUE(bytes) << label << ": " << bytes.error();
    auto result = CaptureResult::parse(*bytes);
    EXPECT_EQ(result.sample_rate, 44100.0) << label;
    ASSERT_EQ(result.samples.size(), c.expected.size()) << label;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(result.samples[i]), std::bit_cast<std::uint32_t>(c.expected[i]))
          << label << " sample " << i << ": " << result.samples[i];
    }
  }
}

TEST(CaptureCallbacks, FloatSamplesPassBitForBit) {
  mic_capture::MicCaptureBuffer buffer;
  const std::vector<float> odd{kNaN, std::numeric_limits<float>::infinity(), -0.0f, 7.5f};
  mic_capture::record_packet(buffer, 1, odd.data(), odd.size(), 0, 1000);
  ASSERT_EQ(buffer.captured_samples.size(), odd.size());
  for (std::size_t i = 0; i < odd.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(buffer.captured_samples[i]), std::bit_cast<std::uint32_t>(odd[i]));
  }
}

TEST(CaptureCallbacks, OnlyTheFourTakenFormatsGetACallback) {
  auto buffer = std::make_shared<mic_capture::MicCaptureBuffer>();
  for (auto f : {SampleFormat::F32, SampleFormat::I16, SampleFormat::I32, SampleFormat::U16}) {
    // Only the presence of a callback is checked; none of them is run.
    EXPECT_TRUE(mic_capture::capture_callback_for(f, buffer, 1)) << audio_device::sample_format_name(f);
  }
  for (auto f : {SampleFormat::I8, SampleFormat::I64, SampleFormat::U8, SampleFormat::U32, SampleFormat::U64,
                 SampleFormat::F64}) {
    EXPECT_FALSE(mic_capture::capture_callback_for(f, buffer, 1)) << audio_device::sample_format_name(f);
  }
}

TEST(CaptureCallbacks, PacketDelayIsCallbackMinusCapture) {
  struct Case {
    audio_device::PacketInstants instants;
    double delay_s;
  };
  // Each pair is capture, then callback, in seconds and nanoseconds. The first runs from 1.9 s to
  // 2.1 s and gives 0.2 across a second boundary. A callback earlier than its capture counts as no
  // delay, never as a negative one.
  const Case cases[] = {
      {{{1, 900'000'000}, {2, 100'000'000}}, 0.2},
      {{{5, 0}, {5, 12'000'000}}, 0.012},
      {{{5, 0}, {5, 0}}, 0.0},
      {{{2, 100}, {2, 99}}, 0.0},  // callback before capture
      {{{3, 0}, {2, 999'999'999}}, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(mic_capture::packet_delay_s(c.instants), c.delay_s, 1e-12)
        << c.instants.capture.seconds << "." << c.instants.capture.nanos;
  }
}

TEST(CaptureCallbacks, EachPacketEstimatesTheRecordingStart) {
  mic_capture::MicCaptureBuffer buffer;
  const std::vector<float> first(960, 0.0f);
  mic_capture::record_packet(buffer, 1, first.data(), first.size(), 0.0, 1'700'000'000'000.0);
  ASSERT_TRUE(buffer.first_estimate_ms);
  EXPECT_EQ(*buffer.first_estimate_ms, 1'700'000'000'000.0);
  EXPECT_EQ(buffer.start_estimates_ms.front(), *buffer.first_estimate_ms);  // n = 0

  const std::vector<float> second(10, 0.0f);
  mic_capture::record_packet(buffer, 1, second.data(), second.size(), 0.012, 1'700'000'000'000.0);
  ASSERT_EQ(buffer.start_estimates_ms.size(), 2u);
  // The 960 samples already held last 20 ms at 48000 Hz and the packet was delayed by 12 ms, so
  // the start lies 32 ms before the given time: 1700000000000 - 20 - 12 = 1699999999968.
  EXPECT_EQ(buffer.start_estimates_ms[1], 1'699'999'999'968.0);
  EXPECT_EQ(*buffer.first_estimate_ms, 1'700'000'000'000.0);  // set once

  mic_capture::record_packet(buffer, 1, second.data(), 0, 0.0, 2'000.0);  // empty packets count too
  EXPECT_EQ(buffer.start_estimates_ms.size(), 3u);
}

TEST(CaptureCallbacks, EstimatesStopAt4000WhileSamplesGoOn) {
  mic_capture::MicCaptureBuffer buffer;
  const std::vector<std::int16_t> packet(4, 0);
  // One packet more than the estimate limit. The list stays at its limit while the samples keep
  // growing to 4001 * 4 = 16004.
  for (int i = 0; i < 4001; ++i)
    mic_capture::record_packet(buffer, 1, packet.data(), packet.size(), 0, 1000.0 + i);
  EXPECT_EQ(buffer.start_estimates_ms.size(), mic_capture::kMaxStartEstimates);
  EXPECT_EQ(buffer.captured_samples.size(), 4001u * 4);
}

// A capture left running must not eat the machine's memory: it keeps what it
// has once about ten minutes are held.
TEST(CaptureCallbacks, CapturedSamplesStopAtTheCap) {
  mic_capture::MicCaptureBuffer buffer;
  std::vector<float> packet(480'000, 0.5f);
  // Marks the oldest sample, so the check below can tell keeping the first samples from dropping
  // them to make room for new ones.
  packet[0] = 0.25f;
  std::size_t packets = 0;
  // Ends only if record_packet fills the buffer right up to the cap; stopping short of it would
  // loop forever.
  while (buffer.captured_samples.size() < mic_capture::kMaxCapturedSamples) {
    mic_capture::record_packet(buffer, 1, packet.data(), packet.size(), 0, 1000.0);
    ++packets;
  }
  const std::size_t estimates = buffer.start_estimates_ms.size();
  mic_capture::record_packet(buffer, 1, packet.data(), packet.size(), 0, 1000.0);
  EXPECT_EQ(buffer.captured_samples.size(), mic_capture::kMaxCapturedSamples);
  EXPECT_EQ(buffer.captured_samples.front(), 0.25f);
  // A packet that finds the buffer full adds no estimate either.
  EXPECT_EQ(buffer.start_estimates_ms.size(), estimates);
  // Filling the buffer takes fewer packets than the estimate limit, so up to the cap there is one
  // estimate for each packet.
  EXPECT_EQ(estimates, packets);
}

TEST(CaptureCallbacks, APoisonedBufferSkipsThePacket) {
  mic_capture::MicCaptureBuffer buffer;
  // With the flag set, a packet must leave neither samples nor an estimate.
  buffer.poisoned = true;
  const std::vector<float> packet(3, 0.0f);
  mic_capture::record_packet(buffer, 1, packet.data(), packet.size(), 0, 1000.0);
  EXPECT_FALSE(buffer.first_estimate_ms);
  EXPECT_TRUE(buffer.captured_samples.empty());
}

}  // namespace
