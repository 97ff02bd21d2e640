#pragma once

namespace shell {

// Has the page's script engine collect its whole heap each time it collects;
// must run before the first web view exists (the web processes read it from
// the environment they start with). The page's live heap is small (about
// 15 MB), but with young-generation collections alone a round's old objects,
// and the buffers they hold, stayed until some later full collection: the
// heap grew by 2-3 MB a round and the process by more. A choice already made
// in the environment is kept.
void choose_script_heap_mode();

}  // namespace shell
