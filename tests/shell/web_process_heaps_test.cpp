#include <gtest/gtest.h>

#include <string>

#include "shell/native_heap.hpp"
#include "shell/script_heap.hpp"
#include "support/scoped_env.hpp"

namespace shell {
namespace {

// Each heap setting the web processes start with: the variable it sets, the
// value it chooses, and a choice of the user's that it must keep.
struct HeapChoice {
  const char* name;
  void (*choose)();
  const char* variable;
  const char* chosen;
  const char* own;
};

const HeapChoice kChoices[] = {
    {"ScriptHeap", choose_script_heap_mode, "JSC_useGenerationalGC", "false", "true"},
    {"NativeHeap", choose_native_heap_mode, "GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072",
     "glibc.malloc.arena_max=2"},
};

class WebProcessHeaps : public testing::TestWithParam<HeapChoice> {};

TEST_P(WebProcessHeaps, ChoosesItsValueWhenTheEnvironmentHasNone) {
  const test_support::ScopedEnv variable(GetParam().variable);
  GetParam().choose();
  EXPECT_EQ(variable.value(), GetParam().chosen);
}

TEST_P(WebProcessHeaps, KeepsAChoiceAlreadyInTheEnvironment) {
  const test_support::ScopedEnv variable(GetParam().variable);
  variable.set(GetParam().own);
  GetParam().choose();
  EXPECT_EQ(variable.value(), GetParam().own);
}

INSTANTIATE_TEST_SUITE_P(Choices, WebProcessHeaps, testing::ValuesIn(kChoices),
                         [](const testing::TestParamInfo<HeapChoice>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace shell
