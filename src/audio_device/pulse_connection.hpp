#pragma once
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <chrono>
#include <functional>
#include <memory>

#include "shell/result.hpp"

namespace audio_device::pulse {

struct MainloopFree {
  void operator()(pa_mainloop* m) const { pa_mainloop_free(m); }
};
struct ContextUnref {
  void operator()(pa_context* c) const {
    pa_context_disconnect(c);
    pa_context_unref(c);
  }
};
struct OperationUnref {
  void operator()(pa_operation* o) const { pa_operation_unref(o); }
};
struct StreamUnref {
  void operator()(pa_stream* s) const {
    pa_stream_disconnect(s);
    pa_stream_unref(s);
  }
};
using Operation = std::unique_ptr<pa_operation, OperationUnref>;
using Stream = std::unique_ptr<pa_stream, StreamUnref>;

// A connection to the desktop's sound server (PulseAudio or PipeWire's Pulse
// service), driven on the caller's thread in short slices so the caller can
// look at its own deadlines and stop requests. It never spawns a server.
class Connection {
 public:
  // Every wait, the connecting one included, ends early once give_up() holds.
  static shell::Result<Connection> open(const char* client_name, std::chrono::milliseconds limit,
                                        std::function<bool()> give_up = nullptr);

  pa_context* context() const { return context_.get(); }

  // Waits at most `slice` for the server and handles what came; false once
  // the connection is broken.
  bool iterate(std::chrono::microseconds slice);
  // When the last wait ended, on the host's monotonic clock: the arrival
  // stamp of whatever that iteration handled.
  double woke_ms() const { return woke_ms_; }

  // Iterates until done() holds; false when the connection broke, `limit`
  // passed or the caller gave up first.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

 private:
  Connection() = default;

  std::unique_ptr<pa_mainloop, MainloopFree> loop_;
  std::unique_ptr<pa_context, ContextUnref> context_;  // after the loop, so it goes first
  std::function<bool()> give_up_;
  double woke_ms_ = 0.0;
};

}  // namespace audio_device::pulse
