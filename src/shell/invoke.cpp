/*
 * Funnels ok, bytes and error into reply, where an atomic flag in the shared State lets one caller
 * through to the delivery function.
 */
#include "shell/invoke.hpp"

#include <atomic>

namespace shell {

struct Responder::State {
  Deliver deliver;
  std::atomic<bool> done{false};
  ~State() {
    // Runs when the last copy goes; the exchange keeps it silent after an earlier reply.
    if (!done.exchange(true) && deliver) deliver(ErrorText{"command ended without an answer"});
  }
};

Responder::Responder(Deliver deliver) : state_(std::make_shared<State>()) {
  state_->deliver = std::move(deliver);
}

void Responder::reply(Reply r) const {
  if (!state_ || state_->done.exchange(true)) return;
  if (state_->deliver) state_->deliver(std::move(r));
}

void Responder::ok(json value) const { reply(std::move(value)); }
void Responder::bytes(Bytes data) const { reply(std::move(data)); }
void Responder::error(std::string text) const { reply(ErrorText{std::move(text)}); }
bool Responder::answered() const { return state_ && state_->done.load(); }

}  // namespace shell
