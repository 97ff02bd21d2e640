#include "app_update/update_commands.hpp"

#include "app_update/pending_update.hpp"
#include "app_update/update_check.hpp"
#include "app_update/update_install.hpp"
#include "shell/args.hpp"

namespace app_update {
namespace {

std::string argument_error(const shell::Invoke& invoke, const std::string& key, const std::string& reason) {
  return "invalid args `" + key + "` for command `" + invoke.name + "`: " + reason;
}

shell::Result<std::shared_ptr<PendingUpdateState>> pending_state(const shell::Invoke& invoke) {
  auto state = invoke.app.states ? invoke.app.states->get<PendingUpdateState>() : nullptr;
  if (!state) {
    return shell::fail("state not managed for field `pending` on command `" + invoke.name +
                       "`. You must call `.manage()` before using this command");
  }
  return state;
}

// `timeoutMs`: missing or null, else a non-negative integer (no fraction, no text).
shell::Result<std::optional<std::uint64_t>> timeout_arg(const shell::Invoke& invoke) {
  auto value = shell::optional_arg<shell::json>(invoke, "timeoutMs");
  if (!value) return shell::fail(value.error());
  if (!*value) return std::optional<std::uint64_t>{};
  const shell::json& v = **value;
  if (v.is_number_unsigned()) return std::optional<std::uint64_t>(v.get<std::uint64_t>());
  if (v.is_number_integer()) {
    return shell::fail(
        argument_error(invoke, "timeoutMs", "invalid value: integer `" + v.dump() + "`, expected u64"));
  }
  if (v.is_number_float()) {
    return shell::fail(
        argument_error(invoke, "timeoutMs", "invalid type: floating point `" + v.dump() + "`, expected u64"));
  }
  return shell::fail(
      argument_error(invoke, "timeoutMs",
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
  if (!channel) return invoke.responder.error(argument_error(invoke, "onEvent", channel.error()));

  // A successful install restarts the program: no answer follows.
  if (auto installed = app_update_install(invoke.app, **pending, *channel); !installed) {
    invoke.responder.error(installed.error());
  }
}

}  // namespace app_update
