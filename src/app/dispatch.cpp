#include "app/dispatch.hpp"

#include <chrono>

namespace app {

bool dispatch_command(shell::Invoke invoke) {
  if (invoke.name == "audio_clock_now") {
    using namespace std::chrono;
    const auto now = duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
    invoke.responder.ok(now);
    return true;
  }
  return false;
}

}  // namespace app
