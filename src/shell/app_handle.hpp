#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "shell/json.hpp"
#include "shell/result.hpp"
#include "shell/runtime.hpp"
#include "shell/state_registry.hpp"

namespace shell {

// Host -> every page. Implementations are thread-safe and deliver events in
// the order they were emitted (the desktop one hops to the main thread).
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& event, const json& payload) = 0;
};

// Host -> one page-side Channel object (progress streams). Messages are
// delivered in order and before the answer of the command that got the
// channel, because both travel through the same main-thread queue.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  virtual void send(std::uint64_t channel_id, const json& message) = 0;
};

struct Channel {
  std::uint64_t id = 0;
  std::shared_ptr<ChannelSink> sink;
  void send(const json& message) const {
    if (sink) sink->send(id, message);
  }
};

// Window operations a command or plugin may ask of the shell. Main thread only.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void set_zoom(double factor) = 0;
  // The zoom in force; it outlives a reload of the page.
  virtual double zoom() const = 0;
};

// The running application as a command sees it.
struct AppHandle {
  std::filesystem::path data_dir;  // $XDG_DATA_HOME/<identifier>
  std::filesystem::path log_dir;   // <data_dir>/logs
  std::shared_ptr<EventSink> events;
  std::shared_ptr<ChannelSink> channels;
  std::shared_ptr<StateRegistry> states;
  std::shared_ptr<Runtime> runtime;
  std::shared_ptr<WindowControl> window;

  void emit(const std::string& event, const json& payload) const {
    if (events) events->emit(event, payload);
  }
};

// A channel argument arrives from the page as the text "__CHANNEL__:<id>".
Result<Channel> take_channel(const AppHandle& app, const json& arg);

}  // namespace shell
