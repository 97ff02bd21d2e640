#pragma once

namespace shell {

// The C allocator settings the web processes start with; must run before the
// first web view exists (they read them from the environment they start with).
// Under software GL the rasteriser, the compositor and the libraries below
// WebKit allocate through the C allocator, and by default it keeps freed
// memory: once a large block was freed, later ones come from its heaps, and
// a heap is given back only from its top. A fixed threshold (which also keeps
// the trimming threshold at its low default) maps every large block on its
// own, so freed memory goes back as it goes: about 40 MB lower after a round,
// with the same frame rates. A choice already made in the environment is kept.
void choose_native_heap_mode();

}  // namespace shell
