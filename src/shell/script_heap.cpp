/*
 * Turns off JavaScriptCore's generational collection unless the environment already sets it.
 */
#include "shell/script_heap.hpp"

#include <cstdlib>

namespace shell {

void choose_script_heap_mode() { ::setenv("JSC_useGenerationalGC", "false", 0); }

}  // namespace shell
