/*
 * Table test of the check that decides from the settings JSON whether an updater key is present: a
 * string under `updater.pubkey` counts once it holds something besides white space.
 */
#include "app_update/pubkey_config.hpp"

#include <gtest/gtest.h>

namespace {

TEST(UpdaterPubkeyConfigured, NeedsANonBlankTextKeyInAnUpdaterObject) {
  using shell::json;
  struct Case {
    json settings;
    bool expected;
  };
  // The key's content is not judged, so `  x  ` passes. The row built without parse holds just
  // U+3000, U+00A0 and U+2003, which count as blank like ASCII spaces.
  const Case cases[] = {
      {json::parse(R"({"updater":{"pubkey":"dW50cnVzdGVk"}})"), true},
      {json::parse(R"({"updater":{"pubkey":"  x  ","windows":{"installMode":"passive"}}})"), true},
      {json::parse(R"({})"), false},
      {json::parse(R"({"updater":"dW50cnVzdGVk"})"), false},
      {json::parse(R"({"updater":{}})"), false},
      {json::parse(R"({"updater":{"pubkey":42}})"), false},
      {json::parse(R"({"updater":{"pubkey":null}})"), false},
      {json::parse(R"({"updater":{"pubkey":""}})"), false},
      {json::parse(R"({"updater":{"pubkey":" \t\n"}})"), false},
      {json{{"updater", {{"pubkey", "\u3000\u00a0\u2003"}}}}, false},
      {json(nullptr), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_update::updater_pubkey_configured(c.settings), c.expected) << c.settings.dump();
  }
}

}  // namespace
