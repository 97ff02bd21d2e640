#pragma once
#include <memory>
#include <string>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// A command's managed state, looked up by type; the bridge's own error when
// the state was never registered.
template <class T>
Result<std::shared_ptr<T>> state_arg(const Invoke& invoke) {
  auto state = invoke.app.states ? invoke.app.states->template get<T>() : nullptr;
  if (!state) {
    return fail("state not managed for field `state` on command `" + invoke.name +
                "`. You must call `.manage()` before using this command");
  }
  return state;
}

}  // namespace shell
