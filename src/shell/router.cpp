#include "shell/router.hpp"

#include "shell/plugins.hpp"

namespace shell {

void route_invoke(Invoke invoke, const CommandHandler& handler) {
  // A copy shares the request, so it can still answer after the call moved on.
  const Responder responder = invoke.responder;
  const std::string name = invoke.name;
  if (name.starts_with("plugin:")) {
    if (!acl_allows(name)) {
      responder.error("Command " + name + " not allowed by ACL");
      return;
    }
    if (!dispatch_plugin(std::move(invoke)) && !responder.answered()) {
      responder.error("plugin command " + name + " not found");
    }
    return;
  }
  if ((!handler || !handler(std::move(invoke))) && !responder.answered()) {
    responder.error("command " + name + " not found");
  }
}

}  // namespace shell
