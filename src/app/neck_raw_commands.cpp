/*
 * Reads the arguments of a bridge call, hands them to the store function of the same name and
 * answers with its result. The overloads differ in their first parameter: an Invoke here, the data
 * directory in the store. The first argument that cannot be read is answered with its error and
 * ends the call, so the store is not reached with a partial set.
 */
#include "app/neck_raw_commands.hpp"

#include "app/neck_raw_store.hpp"
#include "shell/answer.hpp"
#include "shell/args.hpp"

namespace app {
using shell::json;

void save_neck_raw_session(shell::Invoke& invoke) {
  auto account_id = shell::required_arg<std::string>(invoke, "accountId");
  if (!account_id) return invoke.responder.error(account_id.error());
  auto session_id = shell::required_arg<std::string>(invoke, "sessionId");
  if (!session_id) return invoke.responder.error(session_id.error());
  auto samples = shell::required_arg<json>(invoke, "samples");
  if (!samples) return invoke.responder.error(samples.error());
  shell::answer(invoke.responder,
                save_neck_raw_session(invoke.app.data_dir, *account_id, *session_id, *samples));
}

void read_neck_raw_sessions(shell::Invoke& invoke) {
  auto account_ids = shell::required_arg<std::vector<std::string>>(invoke, "accountIds");
  if (!account_ids) return invoke.responder.error(account_ids.error());
  shell::answer(invoke.responder, read_neck_raw_sessions(invoke.app.data_dir, *account_ids));
}

void restore_neck_raw_sessions(shell::Invoke& invoke) {
  auto sessions = shell::required_arg<json>(invoke, "sessions");
  if (!sessions) return invoke.responder.error(sessions.error());
  // The argument's type is an object of objects; anything else is a wrong type.
  bool shaped = sessions->is_object();
  // If sessions is not an object, the first pass breaks before looking at an element. For
  // {"a":{},"b":3} shaped turns false at b, and a further account would not be examined.
  for (const auto& [account, account_sessions] : sessions->items()) {
    if (!shaped) break;
    shaped = account_sessions.is_object();
  }
  if (!shaped) {
    return invoke.responder.error(
        shell::arg_type_error(invoke, "sessions", "expected an object of session objects"));
  }
  // Only the two outer levels have been checked; the store itself checks that each session's
  // samples are an array.
  shell::answer(invoke.responder, restore_neck_raw_sessions(invoke.app.data_dir, *sessions));
}

}  // namespace app
