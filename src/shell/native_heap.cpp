/*
 * Sets a glibc malloc tunable unless GLIBC_TUNABLES is already set.
 */
#include "shell/native_heap.hpp"

#include <cstdlib>

namespace shell {

void choose_native_heap_mode() { ::setenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072", 0); }

}  // namespace shell
