/*
 * Checks that choose_script_heap_mode sets JSC_useGenerationalGC to "false" when the variable is
 * absent, which turns off JavaScriptCore's generational collection, and that an existing value
 * stays.
 */
#include "shell/script_heap.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace shell {
namespace {

TEST(ScriptHeap, CollectsTheWholeHeapByDefault) {
  const test_support::ScopedEnv variable("JSC_useGenerationalGC");
  choose_script_heap_mode();
  EXPECT_EQ(variable.value(), "false");
}

TEST(ScriptHeap, KeepsAChoiceAlreadyInTheEnvironment) {
  const test_support::ScopedEnv variable("JSC_useGenerationalGC");
  variable.set("true");
  choose_script_heap_mode();
  EXPECT_EQ(variable.value(), "true");
}

}  // namespace
}  // namespace shell
