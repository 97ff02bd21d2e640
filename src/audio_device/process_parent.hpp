#pragma once
#include <functional>

namespace audio_device {

// The parent of a process, or 0 when it cannot be read. The page's sound is
// played by the web process, a child of the program.
using ParentOf = std::function<int(int pid)>;
int parent_process_of(int pid);

}  // namespace audio_device
