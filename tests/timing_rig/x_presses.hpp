#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace timing_rig {

// The CLOCK_MONOTONIC times around one fake input event: `sent` just before
// the request, `synced` once the X server has answered a round trip after
// it, so the server handled the event between the two.
struct XStamp {
  double sent;
  double synced;
};

// Presses keys and pointer buttons through the X server (XTest), the way a
// keyboard or mouse would, and finds and focuses a top-level window.
class XPresser {
 public:
  XPresser() = default;
  XPresser(const XPresser&) = delete;
  XPresser& operator=(const XPresser&) = delete;
  ~XPresser();

  // Empty on success, else what went wrong.
  std::string open();

  // The viewable top-level window with this name (the largest, if several).
  std::optional<Window> find_window(const std::string& name);
  // Gives it the input focus and raises it; true once the server says it has the focus.
  bool focus(Window window);
  // Where the window's top-left corner is on the screen.
  std::optional<std::pair<int, int>> origin(Window window);

  // The key code of a keysym name ("space", "a"), looked up ahead so that a
  // press does not wait for the server's keyboard map; none for an unknown name.
  std::optional<KeyCode> key_code(const std::string& keysym);
  // A key by keysym name; none for an unknown name.
  std::optional<XStamp> key(const std::string& keysym, bool down);
  XStamp button(int button, bool down);
  XStamp move(int x, int y);
  // One round trip to the server (ms).
  double round_trip();

 private:
  XStamp flushed(double sent);
  Display* display_ = nullptr;
  std::map<std::string, KeyCode> codes_;
};

// Watches the server's raw key and button presses (XInput 2) on a
// connection of its own and keeps their server times (ms), so each fake
// press can be held against the moment the server stamped it.
class RawPressWatch {
 public:
  RawPressWatch() = default;
  RawPressWatch(const RawPressWatch&) = delete;
  RawPressWatch& operator=(const RawPressWatch&) = delete;
  ~RawPressWatch();

  std::string start();
  // The server time of the first press stamped at `since` or later (server
  // ms), waiting up to `wait_ms`; earlier presses are dropped.
  std::optional<std::uint32_t> next_press(std::uint32_t since, double wait_ms);

 private:
  void run();
  Display* display_ = nullptr;
  int opcode_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::uint32_t> presses_;
};

}  // namespace timing_rig
