/*
 * Makes key, button and pointer events through XTest and collects the times the X server itself
 * gives to presses. The sender reads the clock just before a request and again after a full round
 * trip, so the event falls between the two readings. The watcher has a connection and a thread of
 * its own, which queues the stamps of raw presses for next_press to match with a send time. Each
 * half must be opened or started successfully before its other methods are used.
 */
#include "timing_rig/x_presses.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstring>

#include "timing_rig/monotonic.hpp"

namespace timing_rig {

namespace {

std::string window_name(Display* display, Window window) {
  // _NET_WM_NAME (UTF-8) first, then WM_NAME
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string name;
  // The length counts 32-bit units, so up to 4096 bytes of the name are read. A property of
  // another type yields no text, and the older name is tried.
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!name.empty()) return name;
  }
  char* plain = nullptr;
  if (XFetchName(display, window, &plain) && plain) {
    name = plain;
    XFree(plain);
  }
  return name;
}

}  // namespace

XPresser::~XPresser() {
  if (display_) XCloseDisplay(display_);
}

std::string XPresser::open() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return "cannot open the X display";
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return "the X server has no XTest";
  return "";
}

// Looks at the direct children of the root, for a viewable one whose name matches exactly. Among
// several the largest wins, and the first of equals.
std::optional<Window> XPresser::find_window(const std::string& name) {
  Window root = DefaultRootWindow(display_);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  long found_area = -1;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    if (window_name(display_, children[i]) != name) continue;
    const long area = static_cast<long>(attributes.width) * attributes.height;
    if (area > found_area) {
      found = children[i];
      found_area = area;
    }
  }
  if (children) XFree(children);
  return found;
}

// Asks the server afterwards who has the focus, since the request alone does not show that it took
// effect.
bool XPresser::focus(Window window) {
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(display_, &focused, &revert);
  return focused == window;
}

std::optional<std::pair<int, int>> XPresser::origin(Window window) {
  int x = 0;
  int y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return std::pair{x, y};
}

// XSync returns once the server has handled all earlier requests, so the second reading is an
// upper bound for the event's time.
XStamp XPresser::flushed(double sent) {
  XSync(display_, False);
  return {sent, monotonic_ms()};
}

std::optional<KeyCode> XPresser::key_code(const std::string& keysym) {
  const auto known = codes_.find(keysym);
  if (known != codes_.end()) return known->second;
  const KeySym sym = XStringToKeysym(keysym.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
  // Code 0 means an unknown name or one without a key on this keyboard. Failures are not stored,
  // so they are looked up again.
  if (code == 0) return std::nullopt;
  codes_[keysym] = code;
  return code;
}

std::optional<XStamp> XPresser::key(const std::string& keysym, bool down) {
  const auto code = key_code(keysym);
  if (!code) return std::nullopt;
  // The clock is read after the key lookup, which may be slow, so that it does not widen the
  // bracket.
  const double sent = monotonic_ms();
  XTestFakeKeyEvent(display_, *code, down ? True : False, CurrentTime);
  return flushed(sent);
}

XStamp XPresser::button(int button, bool down) {
  const double sent = monotonic_ms();
  XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), down ? True : False, CurrentTime);
  return flushed(sent);
}

XStamp XPresser::move(int x, int y) {
  const double sent = monotonic_ms();
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  return flushed(sent);
}

double XPresser::round_trip() {
  const double sent = monotonic_ms();
  XSync(display_, False);
  return monotonic_ms() - sent;
}

RawPressWatch::~RawPressWatch() {
  // The thread must have ended before the display it reads is closed. It sees the flag after at
  // most one 50 ms poll when idle.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (display_) XCloseDisplay(display_);
}

std::string RawPressWatch::start() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return "cannot open the X display";
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error))
    return "the X server has no XInput";
  int major = 2;
  int minor = 0;
  if (XIQueryVersion(display_, &major, &minor) != Success) return "the X server has no XInput 2";
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  // Makes sure the server has taken the selection before start returns, so presses sent afterwards
  // are seen.
  XSync(display_, False);
  thread_ = std::thread([this] { run(); });
  return "";
}

void RawPressWatch::run() {
  pollfd watched{ConnectionNumber(display_), POLLIN, 0};
  while (!stopping_) {
    // Polls the socket only when Xlib has nothing queued, since events it has already read would
    // not wake the poll.
    if (XPending(display_) == 0) {
      poll(&watched, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display_, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    // The data is fetched last, so an event skipped by the earlier tests has nothing to free.
    if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie))
      continue;
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawButtonPress) {
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      {
        std::lock_guard lock(mutex_);
        presses_.push_back(static_cast<std::uint32_t>(raw->time));
      }
      arrived_.notify_all();
    }
    XFreeEventData(display_, cookie);
  }
}

// Takes the oldest queued press not before `since`, and drops earlier ones for good. Gives nullopt
// when none arrives within wait_ms.
std::optional<std::uint32_t> RawPressWatch::next_press(std::uint32_t since, double wait_ms) {
  std::unique_lock lock(mutex_);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long>(wait_ms * 1000.0));
  for (;;) {
    // server times wrap at 32 bits
    while (!presses_.empty() && static_cast<std::int32_t>(presses_.front() - since) < 0) presses_.pop_front();
    if (!presses_.empty()) break;
    if (arrived_.wait_until(lock, until) == std::cv_status::timeout && presses_.empty()) return std::nullopt;
  }
  const auto time = presses_.front();
  presses_.pop_front();
  return time;
}

}  // namespace timing_rig
