#pragma once
#include <cstdint>
#include <memory>
#include <optional>

typedef struct _WebKitWebView WebKitWebView;

namespace shell {

class EventSink;

// The moment of an input event on the host's monotonic clock, from its
// window-system time stamp (32-bit milliseconds of the same clock, which X
// and Wayland servers stamp with) and a reading of the clock taken after the
// event: the stamp's millisecond is taken at its middle. Null when the stamp
// cannot be on that clock (none, or from the future or long ago).
std::optional<double> input_moment_ms(std::uint32_t event_time, double now_ms);

// Tells the page when each key and button press and release, and each touch,
// reached the window, as `input-stamp` events { hostMs, kind }, so the page
// can place the stamps of its own input events on its clock: WebKitGTK's
// event stamps run ahead of the page clock by an amount that differs from
// one page load to the next.
void stamp_input_events(WebKitWebView* view, std::shared_ptr<EventSink> events);

}  // namespace shell
