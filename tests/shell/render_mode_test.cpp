/*
 * Tests how the drawing path is picked from a folder of device nodes and from the environment.
 * choose_render_mode turns on CPU painting through a variable when the folder has no render node,
 * and draws_in_software also heeds LIBGL_ALWAYS_SOFTWARE. Temporary folders with plain files stand
 * in for the device folder, so detection has to work from entry names and not from the file type.
 */
#include "shell/render_mode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace shell {
namespace {

constexpr const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

struct NodeCase {
  // Becomes the suffix of the test's name, so it must be unique in its suite and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> entries;
  bool render_node;
};

class RenderNodeTest : public testing::TestWithParam<NodeCase> {};

TEST_P(RenderNodeTest, FindsARenderNodeOnlyWhereOneIs) {
  test_support::TempDir dri;
  // The unnamed stream creates an empty file and closes it within the statement.
  for (const auto& entry : GetParam().entries) std::ofstream(dri.path() / entry);
  EXPECT_EQ(has_render_node(dri.path()), GetParam().render_node);
}

INSTANTIATE_TEST_SUITE_P(Folders, RenderNodeTest,
                         testing::Values(NodeCase{"empty", {}, false},
                                         NodeCase{"card_only", {"card0"}, false},
                                         NodeCase{"render_node", {"card0", "renderD128"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that does not exist gives false like an empty folder, and no exception may escape.
TEST(RenderNode, AMissingFolderHasNone) { EXPECT_FALSE(has_render_node("/nonexistent/dri")); }

class RenderModeTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so this guard is made before the test body and
  // destroyed after it.
  const test_support::ScopedEnv variable_{kVariable};
  std::string current() const { return variable_.value(); }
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
  // With a render node the variable stays absent; not even a "0" is written.
  EXPECT_EQ(current(), "(unset)");
}

TEST_F(RenderModeTest, KeepsAChoiceAlreadyInTheEnvironment) {
  test_support::TempDir dri;
  variable_.set("0");
  choose_render_mode(dri.path());
  EXPECT_EQ(current(), "0");
}

struct SoftwareCase {
  const char* name;
  const char* forced;  // LIBGL_ALWAYS_SOFTWARE, or null for unset
  bool render_node;
  bool software;
};

class DrawsInSoftwareTest : public testing::TestWithParam<SoftwareCase> {
 protected:
  const test_support::ScopedEnv forced_{"LIBGL_ALWAYS_SOFTWARE"};
};

TEST_P(DrawsInSoftwareTest, FollowsTheRenderNodeAndMesasSwitch) {
  const auto& c = GetParam();
  test_support::TempDir dri;
  if (c.render_node) std::ofstream(dri.path() / "renderD128");
  if (c.forced) forced_.set(c.forced);
  EXPECT_EQ(draws_in_software(dri.path()), c.software);
  // The script has text only for software drawing; what it says is not checked here.
  EXPECT_EQ(software_gl_script(c.software).empty(), !c.software);
}

// Either reason is enough. "1" or "true" forces software drawing despite a render node, "0" or
// "false" does not, and without a node the result is true even with the switch off.
INSTANTIATE_TEST_SUITE_P(Machines, DrawsInSoftwareTest,
                         testing::Values(SoftwareCase{"gpu", nullptr, true, false},
                                         SoftwareCase{"no_gpu", nullptr, false, true},
                                         SoftwareCase{"gpu_forced_soft", "1", true, true},
                                         SoftwareCase{"gpu_forced_true", "true", true, true},
                                         SoftwareCase{"gpu_switch_off", "0", true, false},
                                         SoftwareCase{"gpu_switch_false", "false", true, false},
                                         SoftwareCase{"no_gpu_switch_off", "0", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell
