#include "shell/input_stamps.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <set>

#include "shell/app_handle.hpp"
#include "shell/monotonic_clock.hpp"

namespace shell {
namespace {

// An event handled later than this was queued somewhere its stamp says nothing about.
constexpr double kOldestMs = 2000.0;
// A stamp this far past the clock reading is not on the clock.
constexpr double kAheadToleranceMs = 1.0;
struct Watch {
  std::shared_ptr<EventSink> events;
  // Keys down now: a held key's repeated presses are no presses of the user's.
  std::set<std::uint16_t> held;
};

void send(Watch& watch, std::uint32_t time, const char* kind) {
  const auto moment = input_moment_ms(time, monotonic_clock_ms());
  if (moment && watch.events) watch.events->emit("input-stamp", {{"hostMs", *moment}, {"kind", kind}});
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  if (event->type == GDK_KEY_PRESS) {
    if (!watch.held.insert(event->hardware_keycode).second) return FALSE;
  } else {
    watch.held.erase(event->hardware_keycode);
  }
  send(watch, event->time, "key");
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
  // Keys released while the window has no focus are never seen.
  static_cast<Watch*>(data)->held.clear();
  return FALSE;
}

gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  // Double and triple clicks repeat a press the page has already seen.
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) {
    send(*static_cast<Watch*>(data), event->time, "pointer");
  }
  return FALSE;
}

gboolean on_touch(GtkWidget*, GdkEvent* event, gpointer data) {
  const auto type = gdk_event_get_event_type(event);
  if (type == GDK_TOUCH_BEGIN || type == GDK_TOUCH_END) send(*static_cast<Watch*>(data), gdk_event_get_time(event), "pointer");
  return FALSE;
}

void drop_watch(gpointer data, GClosure*) { delete static_cast<Watch*>(data); }

template <typename Handler>
void connect(WebKitWebView* view, const char* signal, Handler handler, Watch* watch, bool owns) {
  g_signal_connect_data(view, signal, G_CALLBACK(handler), watch, owns ? drop_watch : nullptr, GConnectFlags{});
}

}  // namespace

std::optional<double> input_moment_ms(std::uint32_t event_time, double now_ms) {
  if (event_time == GDK_CURRENT_TIME || !(now_ms >= 0.0)) return std::nullopt;
  // The stamp is the clock's milliseconds modulo 2^32; its age is too.
  const auto now_low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now_ms));
  const std::uint32_t age = now_low - event_time;
  const double moment = static_cast<double>(static_cast<std::uint64_t>(now_ms) - age) + 0.5;
  if (moment > now_ms + kAheadToleranceMs || now_ms - moment > kOldestMs) return std::nullopt;
  return moment;
}

void stamp_input_events(WebKitWebView* view, std::shared_ptr<EventSink> events) {
  auto* watch = new Watch{std::move(events), {}};
  // The view owns the watch through its first handler.
  connect(view, "key-press-event", on_key, watch, true);
  connect(view, "key-release-event", on_key, watch, false);
  connect(view, "button-press-event", on_button, watch, false);
  connect(view, "button-release-event", on_button, watch, false);
  connect(view, "touch-event", on_touch, watch, false);
  connect(view, "focus-out-event", on_focus_out, watch, false);
}

}  // namespace shell
