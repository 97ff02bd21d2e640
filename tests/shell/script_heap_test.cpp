#include "shell/script_heap.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace shell {
namespace {

constexpr const char* kVariable = "JSC_useGenerationalGC";

class ScriptHeapTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv(kVariable)) saved_ = value;
    ::unsetenv(kVariable);
  }
  void TearDown() override {
    if (saved_)
      ::setenv(kVariable, saved_->c_str(), 1);
    else
      ::unsetenv(kVariable);
  }
  static std::string current() {
    const char* value = std::getenv(kVariable);
    return value ? value : "(unset)";
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(ScriptHeapTest, CollectsTheWholeHeapByDefault) {
  choose_script_heap_mode();
  EXPECT_EQ(current(), "false");
}

TEST_F(ScriptHeapTest, KeepsAChoiceAlreadyInTheEnvironment) {
  ::setenv(kVariable, "true", 1);
  choose_script_heap_mode();
  EXPECT_EQ(current(), "true");
}

}  // namespace
}  // namespace shell
