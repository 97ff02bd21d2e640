/*
 * Carries events, channel messages and zoom changes from the program to a web view. Events and
 * messages are turned into JavaScript text on the calling thread, and run_script posts that text
 * to the main thread, where the view evaluates it. The sinks hold the view through a shared
 * holder, which posted work copies.
 */
#include "shell/web_sinks.hpp"

#include <webkit2/webkit2.h>

#include "shell/bridge_protocol.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"

namespace shell {
namespace {

// Shared by the sinks: a reference to the view, used on the main thread only.
using ViewRef = std::shared_ptr<GObjectPtr<WebKitWebView>>;

void run_script(const ViewRef& view, std::string script) {
  // Holder and script are captured by value, so the work still has both if the sink is gone when
  // it runs.
  post_to_main([view, script = std::move(script)] {
    // The explicit length spares WebKit a search for the end of the text. With no callback, a
    // script's result or error is not reported back.
    webkit_web_view_evaluate_javascript(view->get(), script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

class WebViewEvents final : public EventSink {
 public:
  explicit WebViewEvents(ViewRef view) : view_(std::move(view)) {}
  void emit(const std::string& event, const json& payload) override {
    run_script(view_, event_script(event, payload));
  }

 private:
  ViewRef view_;
};

class WebViewChannels final : public ChannelSink {
 public:
  explicit WebViewChannels(ViewRef view) : view_(std::move(view)) {}
  void send(std::uint64_t channel_id, const json& message) override {
    run_script(view_, channel_script(channel_id, message));
  }

 private:
  ViewRef view_;
};

class WebViewWindow final : public WindowControl {
 public:
  explicit WebViewWindow(ViewRef view) : view_(std::move(view)) {}
  void set_zoom(double factor) override {
    // A factor of 1.0 is normal size; the view takes it on a later turn of the main thread.
    post_to_main([view = view_, factor] { webkit_web_view_set_zoom_level(view->get(), factor); });
  }
  double zoom() const override { return webkit_web_view_get_zoom_level(view_->get()); }

 private:
  ViewRef view_;
};

// Called once per factory, so the three sinks of a view do not depend on each other's lifetime.
ViewRef share(WebKitWebView* view) { return std::make_shared<GObjectPtr<WebKitWebView>>(ref_object(view)); }

}  // namespace

std::shared_ptr<EventSink> make_web_view_events(WebKitWebView* view) {
  return std::make_shared<WebViewEvents>(share(view));
}
std::shared_ptr<ChannelSink> make_web_view_channels(WebKitWebView* view) {
  return std::make_shared<WebViewChannels>(share(view));
}
std::shared_ptr<WindowControl> make_web_view_window(WebKitWebView* view) {
  return std::make_shared<WebViewWindow>(share(view));
}

}  // namespace shell
