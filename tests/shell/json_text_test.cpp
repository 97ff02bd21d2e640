#include "shell/json_text.hpp"

#include <gtest/gtest.h>

namespace {

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJson, AcceptsNestingUpToTheLimit) {
  auto at_limit = shell::parse_json(nested_arrays(shell::kMaxJsonDepth));
  ASSERT_TRUE(at_limit) << at_limit.error();
  EXPECT_EQ(at_limit->dump(), nested_arrays(shell::kMaxJsonDepth));
  auto mixed = shell::parse_json(R"({"a":[{"b":[1,2.5,"x",null,true]}],"c":{}})");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->dump(), R"({"a":[{"b":[1,2.5,"x",null,true]}],"c":{}})");  // key order kept
}

TEST(ParseJson, RefusesDeeperNestingAndBrokenText) {
  const struct {
    const char* what;
    std::string text;
    const char* error_part;
  } cases[] = {
      {"one past the limit", nested_arrays(shell::kMaxJsonDepth + 1), "nested deeper than 256"},
      {"objects past the limit",
       std::string(300 * 5, ' ')
           .replace(0, 0,
                    [] {
                      std::string s;
                      for (int i = 0; i < 300; ++i) s += R"({"k":)";
                      return s;
                    }()),
       "nested deeper than 256"},
      {"a million open brackets", std::string(1000000, '['), "nested deeper than 256"},
      {"empty", "", "parse_error"},
      {"truncated", R"({"a":)", "parse_error"},
      {"invalid UTF-8", "\"\xc3\x28\"", "parse_error"},
      {"number overflow", "1e400", "out_of_range"},
      {"trailing text", "{} x", "parse_error"},
  };
  for (const auto& c : cases) {
    auto parsed = shell::parse_json(c.text);
    ASSERT_FALSE(parsed) << c.what;
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << c.what << ": " << parsed.error();
  }
}

}  // namespace
