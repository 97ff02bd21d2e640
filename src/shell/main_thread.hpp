#pragma once
#include <functional>

namespace shell {

// Runs work on the GTK main thread (the default main context's loop),
// strictly in the order it was posted, from any thread including the main
// thread itself; never runs it on the calling thread's stack.
void post_to_main(std::function<void()> work);

}  // namespace shell
