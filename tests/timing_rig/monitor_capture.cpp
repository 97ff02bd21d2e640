/*
 * Opens two streams on one PulseAudio sink, a playback stream fed with zeros and a recording of
 * the sink's monitor, and passes each recorded chunk to the handler. Callbacks, and so the
 * handler, run on the main loop's thread. start() holds the loop's lock during setup and waits for
 * the state callbacks to signal it, while stop() ends that thread before it releases the streams
 * and the context.
 */
#include "timing_rig/monitor_capture.hpp"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "timing_rig/monotonic.hpp"

namespace timing_rig {

namespace {

// Shared by the stream format and the frame size in on_read, which must agree.
constexpr int kChannels = 2;
// The silent stream's buffer: long enough that it never runs dry, and it
// asks for no low latency of its own.
constexpr double kKeeperBufferMs = 100.0;
// Checked between connection attempts, so a single slow attempt may run past it.
constexpr double kConnectMs = 5000.0;

// Failure counts as settled too, otherwise the wait in connect_streams() would never end for a
// stream that failed.
bool stream_settled(pa_stream* stream) {
  const auto state = pa_stream_get_state(stream);
  return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

}  // namespace

MonitorCapture::~MonitorCapture() { stop(); }

void MonitorCapture::on_context_state(pa_context*, void* self) {
  // Only wakes the waiting thread, which then reads the state itself.
  pa_threaded_mainloop_signal(static_cast<MonitorCapture*>(self)->loop_, 0);
}

void MonitorCapture::on_stream_state(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<MonitorCapture*>(self)->loop_, 0);
}

void MonitorCapture::on_read(pa_stream* stream, std::size_t, void* self) {
  auto* capture = static_cast<MonitorCapture*>(self);
  // Taken once, so all chunks drained by this call share one arrival time.
  const double arrival = monotonic_ms();
  const std::size_t frame_bytes = sizeof(float) * kChannels;
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Zero bytes means nothing is left. A null pointer with a size is a gap, which still goes to
    // the handler and must still be dropped.
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
    // Until the chunk is dropped, the stream's latency runs from its first frame to now.
    pa_usec_t latency = 0;
    int negative = 0;
    // Stays NaN while the stream has no timing report yet.
    double played = NAN;
    if (pa_stream_get_latency(stream, &latency, &negative) == 0) {
      // Latency is in microseconds with its sign apart: at 1000 ms, a latency of 3000 gives 997,
      // or 1003 when negative.
      played = monotonic_ms() - (negative ? -1.0 : 1.0) * static_cast<double>(latency) / 1000.0;
    }
    capture->handler_(static_cast<const float*>(data), bytes / frame_bytes, kChannels, arrival, played);
    // Comes after the handler because the drop invalidates the frames.
    pa_stream_drop(stream);
  }
}

void MonitorCapture::on_write(pa_stream* stream, std::size_t bytes, void*) {
  void* buffer = nullptr;
  std::size_t size = bytes;
  if (pa_stream_begin_write(stream, &buffer, &size) < 0 || buffer == nullptr) return;
  // The call above may change size to what the buffer really holds, so that is the amount to clear
  // and write.
  std::memset(buffer, 0, size);
  pa_stream_write(stream, buffer, size, nullptr, 0, PA_SEEK_RELATIVE);
}

std::string MonitorCapture::start(const CaptureSettings& settings, Handler handler) {
  settings_ = settings;
  handler_ = std::move(handler);
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return "no PulseAudio main loop";
  if (pa_threaded_mainloop_start(loop_) < 0) return "cannot start the PulseAudio main loop";
  pa_threaded_mainloop_lock(loop_);
  // a server that has just started, or is busy with another client, may refuse a connection for a moment
  const double until = monotonic_ms() + kConnectMs;
  std::string error;
  do {
    error = connect_context();
    if (error.empty()) break;
    // The lock is released while sleeping so that the loop's thread can go on working.
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pa_threaded_mainloop_lock(loop_);
  } while (monotonic_ms() < until);
  if (error.empty()) error = connect_streams();
  pa_threaded_mainloop_unlock(loop_);
  return error;
}

std::string MonitorCapture::connect_context() {
  // A context that failed cannot connect again, so each retry starts with a new one.
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "timing rig");
  pa_context_set_state_callback(context_, on_context_state, this);
  // Null leaves the choice of server to PulseAudio.
  const char* server = settings_.server.empty() ? nullptr : settings_.server.c_str();
  if (pa_context_connect(context_, server, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    return std::string("cannot connect to PulseAudio: ") + pa_strerror(pa_context_errno(context_));
  }
  for (;;) {
    const auto state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) return "";
    if (!PA_CONTEXT_IS_GOOD(state)) {
      return std::string("PulseAudio refused the connection: ") + pa_strerror(pa_context_errno(context_));
    }
    // Waiting releases the lock until a callback signals; the state is read again after each wake,
    // as connecting passes through several states.
    pa_threaded_mainloop_wait(loop_);
  }
}

std::string MonitorCapture::connect_streams() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(settings_.rate), kChannels};
  const auto bytes_of = [&](double ms) {
    // Rounded down to whole frames before the multiplication: 2 ms at 48000 Hz is 96 frames of 8
    // bytes, 768 in all.
    return static_cast<uint32_t>(ms * settings_.rate / 1000.0) *
           static_cast<uint32_t>(sizeof(float) * kChannels);
  };

  keeper_ = pa_stream_new(context_, "timing rig silence", &spec, nullptr);
  pa_buffer_attr keep{};
  // The value -1 asks the server for its default.
  keep.maxlength = static_cast<uint32_t>(-1);
  keep.tlength = bytes_of(kKeeperBufferMs);
  keep.prebuf = static_cast<uint32_t>(-1);
  keep.minreq = static_cast<uint32_t>(-1);
  keep.fragsize = static_cast<uint32_t>(-1);
  pa_stream_set_state_callback(keeper_, on_stream_state, this);
  pa_stream_set_write_callback(keeper_, on_write, this);
  if (pa_stream_connect_playback(keeper_, settings_.sink.c_str(), &keep, PA_STREAM_NOFLAGS, nullptr,
                                 nullptr) < 0) {
    return std::string("cannot play into the sink: ") + pa_strerror(pa_context_errno(context_));
  }

  record_ = pa_stream_new(context_, "timing rig monitor", &spec, nullptr);
  pa_buffer_attr rec{};
  rec.maxlength = static_cast<uint32_t>(-1);
  rec.fragsize = bytes_of(settings_.fragment_ms);
  rec.tlength = rec.prebuf = rec.minreq = static_cast<uint32_t>(-1);
  pa_stream_set_state_callback(record_, on_stream_state, this);
  pa_stream_set_read_callback(record_, on_read, this);
  const std::string monitor = settings_.sink + ".monitor";
  // Latency adjustment makes the server fit the whole recording latency to fragsize. The timing
  // flags keep the latency updated and interpolated, so on_read can ask for it without waiting for
  // the server.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                    PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_record(record_, monitor.c_str(), &rec, flags) < 0) {
    return std::string("cannot record the sink's monitor: ") + pa_strerror(pa_context_errno(context_));
  }
  while (!stream_settled(keeper_) || !stream_settled(record_)) pa_threaded_mainloop_wait(loop_);
  if (pa_stream_get_state(keeper_) != PA_STREAM_READY || pa_stream_get_state(record_) != PA_STREAM_READY) {
    return std::string("a stream to the sink failed: ") + pa_strerror(pa_context_errno(context_));
  }
  return "";
}

// May be called again, or after a start() that failed halfway, as null members are skipped. It
// must not be called from the handler, because it waits for the thread the handler runs on.
void MonitorCapture::stop() {
  if (!loop_) return;
  // No callback can run after this, so the rest needs no lock.
  pa_threaded_mainloop_stop(loop_);
  for (auto* stream : {record_, keeper_}) {
    if (!stream) continue;
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
  }
  record_ = keeper_ = nullptr;
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

}  // namespace timing_rig
