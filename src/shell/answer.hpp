#pragma once
#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// Answers a request with a body's result: the JSON value or its error text.
inline void answer(const Responder& responder, Result<json> result) {
  if (result) {
    responder.ok(std::move(*result));
  } else {
    responder.error(std::move(result.error()));
  }
}

}  // namespace shell
