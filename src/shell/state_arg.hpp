#pragma once
#include <memory>
#include <string>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// A command's managed state, looked up by type; the bridge's own error
// (naming the command's parameter) when the state was never registered.
template <class T>
Result<std::shared_ptr<T>> state_arg(const Invoke& invoke, const char* field = "state") {
  auto state = invoke.app.states ? invoke.app.states->template get<T>() : nullptr;
  if (!state) {
    return fail(std::string("state not managed for field `") + field + "` on command `" + invoke.name +
                "`. You must call `.manage()` before using this command");
  }
  return state;
}

}  // namespace shell
