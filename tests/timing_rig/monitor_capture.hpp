#pragma once

#include <functional>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace timing_rig {

struct CaptureSettings {
  std::string server;  // empty: PULSE_SERVER or the default
  std::string sink = "out";
  int rate = 48000;
  double fragment_ms = 2.0;
};

// Records the monitor of a PulseAudio sink in small fragments, as float
// frames, and hands each fragment over with the CLOCK_MONOTONIC time it
// arrived. A silent stream plays into the sink meanwhile, so the sink keeps
// running (and its monitor keeps counting frames) while nothing else plays.
class MonitorCapture {
 public:
  // frames: `count` interleaved frames of `channels` floats (null for a gap, to be taken as silence);
  // played_ms: when the first of them is played by the sink's clock, as the server reports it
  // (NaN before the first report)
  using Handler = std::function<void(const float* frames, std::size_t count, int channels, double arrival_ms,
                                     double played_ms)>;

  MonitorCapture() = default;
  MonitorCapture(const MonitorCapture&) = delete;
  MonitorCapture& operator=(const MonitorCapture&) = delete;
  ~MonitorCapture();

  // Empty on success, else what went wrong.
  std::string start(const CaptureSettings& settings, Handler handler);
  void stop();

 private:
  static void on_context_state(pa_context* context, void* self);
  static void on_stream_state(pa_stream* stream, void* self);
  static void on_read(pa_stream* stream, std::size_t bytes, void* self);
  static void on_write(pa_stream* stream, std::size_t bytes, void* self);
  std::string connect_context();
  std::string connect_streams();

  CaptureSettings settings_;
  Handler handler_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* record_ = nullptr;
  pa_stream* keeper_ = nullptr;
};

}  // namespace timing_rig
