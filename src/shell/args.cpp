#include "shell/args.hpp"

namespace shell {

Result<const json*> args_object(const Invoke& invoke) {
  if (const auto* j = std::get_if<json>(&invoke.body)) return j;
  return fail("command " + invoke.name + " expected a JSON body but received raw bytes");
}

}  // namespace shell
