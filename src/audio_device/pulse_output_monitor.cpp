// Records the monitor of the sink the program's sound plays to, through
// libpulse on the listener's own thread.
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "audio_device/output_monitor.hpp"
#include "audio_device/own_sink.hpp"
#include "audio_device/pulse_connection.hpp"
#include "shell/monotonic_clock.hpp"

namespace audio_device {
namespace {

using namespace std::chrono_literals;

// Bounds each wait by itself, not their sum: connecting, each of the two queries and the stream's
// start may each take this long.
constexpr auto kQueryLimit = 2s;
constexpr auto kSlice = 20ms;              // how soon a stop request is seen
constexpr pa_usec_t kFragmentUsec = 4000;  // small fragments: many arrivals to find the least delayed among
constexpr double kRecheckMs =
    1000.0;  // the sink's latency and the program's choice of sink are looked at again
constexpr std::uint32_t kFallbackRate = 48000;

struct OwnSink {
  std::uint32_t index = 0;
  std::string monitor_source;
  std::uint32_t rate = kFallbackRate;
  double heard_after_ms = 0.0;
};

struct InputListing {
  std::vector<SinkInput> inputs;
  bool done = false;
};

// libpulse calls this once for each playing stream and a last time with eol set. A failed query
// also arrives as a nonzero eol, so it ends the wait too, with whatever was listed before it.
void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
  auto* listing = static_cast<InputListing*>(data);
  if (eol != 0 || info == nullptr) {
    listing->done = true;
    return;
  }
  SinkInput input;
  input.sink = info->sink;
  if (const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID)) {
    input.process_id = std::atoi(pid);
  }
  input.corked = info->corked != 0;
  listing->inputs.push_back(input);
}

struct SinkReading {
  std::optional<OwnSink> sink;
  bool done = false;
};

// Asked by index, so one entry and then the end mark are expected; if the sink has gone, just the
// end mark comes and `sink` stays empty. The name is copied into a std::string because libpulse's
// info lives no longer than the callback.
void on_sink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* reading = static_cast<SinkReading*>(data);
  if (eol != 0 || info == nullptr) {
    reading->done = true;
    return;
  }
  OwnSink sink;
  sink.index = info->index;
  if (info->monitor_source_name) sink.monitor_source = info->monitor_source_name;
  if (pa_sample_spec_valid(&info->sample_spec)) sink.rate = info->sample_spec.rate;
  sink.heard_after_ms =
      heard_after_ms((info->flags & PA_SINK_HARDWARE) != 0, info->configured_latency, info->latency);
  reading->sink = sink;
}

// Runs one query to its end.
bool finish(pulse::Connection& connection, pa_operation* started, const bool& done) {
  // Takes over the reference to the operation, and a query that could not be started (null) fails
  // at once. `done` is a reference because the callback flips the flag while wait_until() turns
  // the loop.
  const pulse::Operation op(started);
  return op && connection.wait_until([&] { return done; }, kQueryLimit);
}

// Works in two queries: list the playing streams and let own_sink() pick the sink from their
// process ids, then read that sink's monitor, rate and latency. It turns the connection's loop
// while waiting, so a running recording's read callback can fire inside it.
shell::Result<OwnSink> find_own_sink(pulse::Connection& connection) {
  InputListing listing;
  if (!finish(connection, pa_context_get_sink_input_info_list(connection.context(), on_sink_input, &listing),
              listing.done)) {
    return shell::fail("sound server: no list of playing streams");
  }
  const auto index = own_sink(listing.inputs, static_cast<int>(::getpid()), parent_process_of);
  if (!index) return shell::fail("sound server: the program plays nothing yet");
  SinkReading reading;
  if (!finish(connection, pa_context_get_sink_info_by_index(connection.context(), *index, on_sink, &reading),
              reading.done) ||
      !reading.sink || reading.sink->monitor_source.empty()) {
    return shell::fail("sound server: the program's output device cannot be read");
  }
  return *reading.sink;
}

// What the read callback needs; lives on the recording loop's stack.
struct Recording {
  pulse::Connection* connection = nullptr;
  const std::function<void(const MonitorChunk&)>* on_chunk = nullptr;
  OwnSink sink;
  std::vector<float> samples;
  std::optional<std::string> error;
};

void hand_on(Recording& recording, const void* bytes, std::size_t size) {
  // The stream is mono float, so one sample is one frame: a 4 ms fragment at 48000 Hz is 768 bytes
  // and gives 192 samples. The vector is reused between chunks.
  recording.samples.resize(size / sizeof(float));
  if (bytes) {
    std::memcpy(recording.samples.data(), bytes, recording.samples.size() * sizeof(float));
  } else {
    // A hole in the recording: silence keeps the following samples' indices right.
    std::fill(recording.samples.begin(), recording.samples.end(), 0.0f);
  }
  MonitorChunk chunk;
  chunk.samples = recording.samples;
  chunk.sample_rate = static_cast<double>(recording.sink.rate);
  chunk.arrived_ms = recording.connection->woke_ms();
  chunk.heard_after_ms = recording.sink.heard_after_ms;
  (*recording.on_chunk)(chunk);
}

// Drains all that is buffered, since one call may stand for several fragments. A size of 0 means
// the buffer is empty and there is nothing to drop; null bytes with a size above 0 are a hole,
// which must be dropped like data to move on.
void on_read(pa_stream* stream, std::size_t, void* data) {
  auto& recording = *static_cast<Recording*>(data);
  const void* bytes = nullptr;
  std::size_t size = 0;
  while (!recording.error && pa_stream_peek(stream, &bytes, &size) == 0 && size > 0) {
    try {
      hand_on(recording, bytes, size);
    } catch (const std::exception& e) {
      // Nothing may unwind through libpulse; the loop ends the recording.
      recording.error = e.what();
    }
    pa_stream_drop(stream);
  }
}

class PulseOutputMonitor final : public OutputMonitor {
 public:
  // Blocks until stopping() holds, which is the successful end, or until something fails. The
  // order is fixed: connect, find the sink, open a stream on its monitor, then turn the loop so
  // that on_read() passes the chunks on.
  shell::Result<void> record(const std::function<bool()>& stopping,
                             const std::function<void(const MonitorChunk&)>& on_chunk) override {
    auto connection = pulse::Connection::open("tempovia", kQueryLimit, stopping);
    if (!connection) return shell::fail(connection.error());
    auto sink = find_own_sink(*connection);
    if (!sink) return shell::fail(sink.error());

    // Declared before the stream, so it is destroyed after it: the read callback holds a bare
    // pointer to this struct for as long as the stream lives.
    Recording recording;
    recording.connection = &*connection;
    recording.on_chunk = &on_chunk;
    recording.sink = *sink;
    // The sink's own rate, so that sample counts convert to time with the same rate that each
    // chunk reports.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sink->rate, 1};
    pulse::Stream stream(pa_stream_new(connection->context(), "output onsets", &spec, nullptr));
    if (!stream) return shell::fail("sound server: no recording stream");
    pa_stream_set_read_callback(stream.get(), on_read, &recording);
    pa_buffer_attr attr;
    // Bytes of 0xff make each 32-bit field the maximum value, which libpulse reads as "use the
    // default".
    std::memset(&attr, 0xff, sizeof attr);  // the server's choice for all but the fragment
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &spec));
    // The sink stays awake while it is listened to, so the recording has no gaps.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream.get(), sink->monitor_source.c_str(), &attr, flags) < 0) {
      return shell::fail("sound server: the output cannot be recorded");
    }
    // Leaving the creating state covers failure as well, so a refused stream ends the wait early;
    // the state is then compared with ready to tell the two apart.
    const auto ready = [&] { return pa_stream_get_state(stream.get()) != PA_STREAM_CREATING; };
    if (!connection->wait_until(ready, kQueryLimit) || pa_stream_get_state(stream.get()) != PA_STREAM_READY) {
      return shell::fail("sound server: the output cannot be recorded");
    }

    double recheck_at = shell::monotonic_clock_ms() + kRecheckMs;
    while (!stopping()) {
      if (!connection->iterate(kSlice)) return shell::fail("sound server: the connection broke");
      // The callback cannot return an error through libpulse, so it leaves one here and it is
      // picked up after each turn.
      if (recording.error) return shell::fail(*recording.error);
      if (pa_stream_get_state(stream.get()) != PA_STREAM_READY) {
        return shell::fail("sound server: the recording ended");
      }
      if (shell::monotonic_clock_ms() < recheck_at) continue;
      // Set before the query, so a recheck that fails is tried again a second later and not on
      // every slice.
      recheck_at = shell::monotonic_clock_ms() + kRecheckMs;
      // Chunks keep arriving (and are stamped) while the server answers.
      auto now = find_own_sink(*connection);
      if (!now) continue;  // a context closing for a moment; the sink stays the same
      if (now->index != recording.sink.index) return shell::fail("sound server: the program's sound moved");
      // Just the latency is taken over. Rate and monitor name belong to the stream as it was
      // opened, which is why another sink index ends the recording.
      recording.sink.heard_after_ms = now->heard_after_ms;
    }
    return {};
  }
};

}  // namespace

std::unique_ptr<OutputMonitor> pulse_output_monitor() { return std::make_unique<PulseOutputMonitor>(); }

}  // namespace audio_device
