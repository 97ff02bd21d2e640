/*
 * Queues work on the pool; asio::post never runs it inside the call.
 */
#include "shell/runtime.hpp"

#include <asio/post.hpp>

namespace shell {

void Runtime::post(std::function<void()> work) { asio::post(pool_, std::move(work)); }

}  // namespace shell
