#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio_device/audio_backend.hpp"
#include "mic_capture/mic_capture_buffer.hpp"

namespace mic_capture {

// Seconds from the packet's capture to its callback; 0 when the callback
// instant is not later.
double packet_delay_s(const audio_device::PacketInstants& instants);

// Records one packet: start estimate from `now_ms` and the delay, then the
// first sample of every frame. One overload per sample format.
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const float* samples, std::size_t count,
                   double delay_s, double now_ms);
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const std::int16_t* samples,
                   std::size_t count, double delay_s, double now_ms);
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const std::int32_t* samples,
                   std::size_t count, double delay_s, double now_ms);
void record_packet(MicCaptureBuffer& buffer, unsigned channels, const std::uint16_t* samples,
                   std::size_t count, double delay_s, double now_ms);

// The stream's data callback for a format, reading the wall clock per packet;
// empty for a format the capture does not take.
audio_device::DataCallback capture_callback_for(audio_device::SampleFormat format,
                                                std::shared_ptr<MicCaptureBuffer> buffer, unsigned channels);

// Stream errors end nothing; the host keeps no diagnostic log for them.
void log_mic_capture_error(const std::string& error);

}  // namespace mic_capture
