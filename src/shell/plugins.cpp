/*
 * Carries out the page's plugin commands. dispatch_plugin splits the name, checks the grant and
 * looks the plugin up in a table; the chosen function reads its arguments from the Invoke and
 * answers through its responder. Three of the plugins are small enough to live here, the others
 * come from their own headers.
 */
#include "shell/plugins.hpp"

#include <atomic>
#include <cmath>
#include <exception>

#include "shell/acl.hpp"
#include "shell/args.hpp"
#include "shell/dialog_plugin.hpp"
#include "shell/fs_plugin.hpp"
#include "shell/store_plugin.hpp"

namespace shell {
namespace {

void webview_command(std::string_view command, Invoke& invoke) {
  if (command == "webview_zoom")
    return invoke.responder.ok(invoke.app.window ? invoke.app.window->zoom() : 1.0);
  if (command != "set_webview_zoom") {
    return invoke.responder.error("webview " + std::string(command) + " is not supported by this program");
  }
  auto value = required_arg<double>(invoke, "value");
  if (!value) return invoke.responder.error(value.error());
  // NaN and infinity are refused as well as zero and negative factors, before any of them reaches
  // the window.
  if (!std::isfinite(*value) || *value <= 0) {
    return invoke.responder.error(
        arg_type_error(invoke, "value", "the zoom factor must be a positive number"));
  }
  if (invoke.app.window) invoke.app.window->set_zoom(*value);
  invoke.responder.ok(nullptr);
}

// Every host event reaches every page, which filters by name itself; the
// host only hands out listener ids and forwards events the page emits.
void event_command(std::string_view command, Invoke& invoke) {
  // Shared by all calls and atomic, so ids stay unique even when calls run on different threads.
  static std::atomic<std::uint64_t> next_listener{1};
  if (command == "listen") return invoke.responder.ok(next_listener.fetch_add(1));
  if (command == "unlisten") return invoke.responder.ok(nullptr);
  // Every command other than listen and unlisten is treated as an emit, so the grant decides which
  // names get this far.
  auto event = required_arg<std::string>(invoke, "event");
  if (!event) return invoke.responder.error(event.error());
  auto payload = optional_arg<json>(invoke, "payload");
  if (!payload) return invoke.responder.error(payload.error());
  // A missing payload is sent as JSON null.
  invoke.app.emit(*event, payload->value_or(nullptr));
  invoke.responder.ok(nullptr);
}

// The command name is ignored: whatever resources command the grant lets through closes the store
// with this id. An unknown id and a missing store collection give the same error.
void resources_command(std::string_view, Invoke& invoke) {
  auto rid = required_arg<std::uint64_t>(invoke, "rid");
  if (!rid) return invoke.responder.error(rid.error());
  auto stores = store_collection(invoke.app);
  if (!stores || !stores->close(*rid)) {
    return invoke.responder.error("resource id " + std::to_string(*rid) + " is invalid");
  }
  invoke.responder.ok(nullptr);
}

struct PluginRoute {
  std::string_view plugin;
  void (*run)(std::string_view command, Invoke& invoke);
};

// Adding a plugin takes an entry here, and its commands must also be in the grant.
constexpr PluginRoute kRoutes[] = {
    {"store", store_command},     {"dialog", dialog_command}, {"fs", fs_command},
    {"webview", webview_command}, {"event", event_command},   {"resources", resources_command},
};

}  // namespace

// Returns false only when the name does not split into plugin and command, which leaves the answer
// to the caller. A refused command or an unknown plugin is answered here with an error and counts
// as handled.
bool dispatch_plugin(Invoke invoke) {
  const auto parts = split_plugin_command(invoke.name);
  if (!parts) return false;
  // Checked again here so that no route can be reached around the grant.
  if (!acl_allows(invoke.name)) {
    invoke.responder.error(acl_refusal(invoke.name));
    return true;
  }
  try {
    for (const auto& route : kRoutes) {
      if (route.plugin == parts->plugin) {
        route.run(parts->command, invoke);
        return true;
      }
    }
    invoke.responder.error("Command " + invoke.name + " is not supported by this program");
  } catch (const std::exception& e) {
    // An exception from a plugin becomes an error answer, so it does not travel on into the
    // caller.
    invoke.responder.error(e.what());
  }
  return true;
}

}  // namespace shell
