/*
 * Adapts three page commands to the update functions: each handler fetches the shared
 * PendingUpdateState, reads any arguments, calls the function behind it and answers through the
 * responder. The first failing step answers with its error and ends the handler, so the order of
 * the steps decides which error is reported. The commands meet in that one state: the check stores
 * an update there, the install takes it out, and the cancel sets the flag a running install polls.
 */
#include "app_update/update_commands.hpp"

#include "app_update/pending_update.hpp"
#include "app_update/update_check.hpp"
#include "app_update/update_install.hpp"
#include "shell/args.hpp"
#include "shell/state_arg.hpp"

namespace app_update {
namespace {

shell::Result<std::shared_ptr<PendingUpdateState>> pending_state(const shell::Invoke& invoke) {
  return shell::state_arg<PendingUpdateState>(invoke, "pending");
}

// `timeoutMs`: missing or null, else a non-negative integer (no fraction, no text).
shell::Result<std::optional<std::uint64_t>> timeout_arg(const shell::Invoke& invoke) {
  auto value = shell::optional_arg<shell::json>(invoke, "timeoutMs");
  if (!value) return shell::fail(value.error());
  // Two layers come back: the outer result carries a read error, the inner optional tells an
  // absent value from a present one.
  if (!*value) return std::optional<std::uint64_t>{};
  const shell::json& v = **value;
  if (v.is_number_unsigned()) return std::optional<std::uint64_t>(v.get<std::uint64_t>());
  // Unsigned values have returned above, so this catches integers such as -5.
  if (v.is_number_integer()) {
    return shell::fail(shell::arg_type_error(invoke, "timeoutMs",
                                             "invalid value: integer `" + v.dump() + "`, expected u64"));
  }
  // A whole-number float is refused as well: 5000.0 is not read as 5000.
  if (v.is_number_float()) {
    return shell::fail(shell::arg_type_error(
        invoke, "timeoutMs", "invalid type: floating point `" + v.dump() + "`, expected u64"));
  }
  return shell::fail(shell::arg_type_error(
      invoke, "timeoutMs",
      "invalid type: " + std::string(v.type_name()) + " " + v.dump() + ", expected u64"));
}

}  // namespace

void app_update_check_command(shell::Invoke& invoke) {
  auto pending = pending_state(invoke);
  if (!pending) return invoke.responder.error(pending.error());
  auto server = shell::required_arg<std::string>(invoke, "server");
  if (!server) return invoke.responder.error(server.error());
  auto slug = shell::required_arg<std::string>(invoke, "slug");
  if (!slug) return invoke.responder.error(slug.error());
  auto timeout = timeout_arg(invoke);
  if (!timeout) return invoke.responder.error(timeout.error());

  auto answer = app_update_check(invoke.app, **pending, *server, *slug, *timeout);
  if (!answer) return invoke.responder.error(answer.error());
  invoke.responder.ok(std::move(*answer));
}

void app_update_install_command(shell::Invoke& invoke) {
  auto pending = pending_state(invoke);
  if (!pending) return invoke.responder.error(pending.error());
  auto arg = shell::required_arg<shell::json>(invoke, "onEvent");
  if (!arg) return invoke.responder.error(arg.error());
  auto channel = shell::take_channel(invoke.app, *arg);
  if (!channel) return invoke.responder.error(shell::arg_type_error(invoke, "onEvent", channel.error()));

  // A successful install restarts the program: no answer follows.
  if (auto installed = app_update_install(invoke.app, **pending, *channel); !installed) {
    invoke.responder.error(installed.error());
  }
}

void app_update_cancel_command(shell::Invoke& invoke) {
  auto pending = pending_state(invoke);
  if (!pending) return invoke.responder.error(pending.error());
  // Only sets a flag and does not wait for a running download to stop, so the null answer can come
  // first.
  app_update_cancel(**pending);
  invoke.responder.ok(nullptr);
}

}  // namespace app_update
