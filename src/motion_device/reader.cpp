#include "motion_device/reader.hpp"

#include <array>
#include <exception>

#include "motion_device/line_framer.hpp"
#include "motion_device/motion_device_status.hpp"
#include "motion_device/tap_line.hpp"
#include "shell/monotonic_clock.hpp"

namespace motion_device {
namespace {

void emit_tap(shell::EventSink* events, const MotionTap& tap) {
  if (!events) return;
  try {
    events->emit("motion-tap", motion_tap_json(tap));
  } catch (const std::exception&) {
    // A tap that cannot be delivered is dropped; reading goes on.
  }
}

}  // namespace

void read_motion_device_lines(std::shared_ptr<shell::EventSink> events, std::string port_name,
                              std::unique_ptr<SerialPort> port, std::shared_ptr<std::atomic<bool>> stop,
                              std::shared_ptr<std::atomic<bool>> alive) {
  {
    LineFramer framer;
    std::array<std::uint8_t, 512> buffer{};
    while (!stop->load()) {
      const ReadOutcome outcome = port->read(buffer);
      if (outcome.kind == ReadOutcome::Kind::TimedOut) continue;
      if (outcome.kind == ReadOutcome::Kind::Failed) break;
      // Taken before any parsing, so the stamp says when the bytes were read.
      const double read_at_ms = shell::monotonic_clock_ms();
      framer.feed(std::span<const std::uint8_t>(buffer.data(), outcome.count), [&](std::string_view line) {
        auto tap = parse_tap_line(line);
        if (!tap) return;
        tap->host_time_ms = read_at_ms;
        emit_tap(events.get(), *tap);
      });
    }
    alive->store(false);
    (void)emit_motion_device_status(events.get(), {false, port_name, kDeviceName});
  }  // the partial line goes with the framer
  port.reset();
}

}  // namespace motion_device
