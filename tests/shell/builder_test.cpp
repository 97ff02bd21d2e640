/*
 * Registers names in sequence on one Builder, so the order of the cases matters: the second
 * "dialog" is refused because the first was accepted, the last four because they are reserved.
 */
#include <gtest/gtest.h>

#include "shell/application.hpp"

namespace {

TEST(Builder, RefusesReservedAndRepeatedPluginNames) {
  shell::Builder builder;
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {{"dialog", true},  {"fs", true},     {"store", true}, {"dialog", false},
                        {"window", false}, {"event", false}, {"app", false},  {"core", false}};
  for (const auto& c : cases) EXPECT_EQ(builder.plugin(c.name).has_value(), c.ok) << c.name;
}

}  // namespace
