/*
 * Checks that choose_native_heap_mode fills GLIBC_TUNABLES with an mmap threshold of 131072 bytes
 * (128 KiB) when nothing has set it, and leaves a value already there untouched, without appending
 * to it.
 */
#include "shell/native_heap.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace shell {
namespace {

TEST(NativeHeap, HandsFreedMemoryBackByDefault) {
  const test_support::ScopedEnv variable("GLIBC_TUNABLES");
  choose_native_heap_mode();
  EXPECT_EQ(variable.value(), "glibc.malloc.mmap_threshold=131072");
}

TEST(NativeHeap, KeepsAChoiceAlreadyInTheEnvironment) {
  const test_support::ScopedEnv variable("GLIBC_TUNABLES");
  variable.set("glibc.malloc.arena_max=2");
  choose_native_heap_mode();
  EXPECT_EQ(variable.value(), "glibc.malloc.arena_max=2");
}

}  // namespace
}  // namespace shell
