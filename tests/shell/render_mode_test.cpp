#include "shell/render_mode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace shell {
namespace {

constexpr const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

struct NodeCase {
  const char* name;
  std::vector<std::string> entries;
  bool render_node;
};

class RenderNodeTest : public testing::TestWithParam<NodeCase> {};

TEST_P(RenderNodeTest, FindsARenderNodeOnlyWhereOneIs) {
  test_support::TempDir dri;
  for (const auto& entry : GetParam().entries) std::ofstream(dri.path() / entry);
  EXPECT_EQ(has_render_node(dri.path()), GetParam().render_node);
}

INSTANTIATE_TEST_SUITE_P(Folders, RenderNodeTest,
                         testing::Values(NodeCase{"empty", {}, false},
                                         NodeCase{"card_only", {"card0"}, false},
                                         NodeCase{"render_node", {"card0", "renderD128"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderNode, AMissingFolderHasNone) { EXPECT_FALSE(has_render_node("/nonexistent/dri")); }

class RenderModeTest : public testing::Test {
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

TEST_F(RenderModeTest, PaintsOnTheCpuWithoutARenderNode) {
  test_support::TempDir dri;
  choose_render_mode(dri.path());
  EXPECT_EQ(current(), "1");
}

TEST_F(RenderModeTest, LeavesWebKitsDefaultWithARenderNode) {
  test_support::TempDir dri;
  std::ofstream(dri.path() / "renderD128");
  choose_render_mode(dri.path());
  EXPECT_EQ(current(), "(unset)");
}

TEST_F(RenderModeTest, KeepsAChoiceAlreadyInTheEnvironment) {
  test_support::TempDir dri;
  ::setenv(kVariable, "0", 1);
  choose_render_mode(dri.path());
  EXPECT_EQ(current(), "0");
}

}  // namespace
}  // namespace shell
