/*
 * Checks the JSON parser's nesting limit and error texts, and the quick test for whether a text is
 * a JSON object. Both functions are given broken, deep and very long input. The last test runs the
 * same table through parse_json and is_json_object_text, so the two cannot drift apart unnoticed.
 */
#include "shell/json_text.hpp"

#include <gtest/gtest.h>

namespace {

// Gives depth opening brackets and as many closing ones, so 3 gives "[[[]]]".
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
  // Several of these texts are also unfinished, yet the nesting error must win, which means the
  // depth is checked on the way in and not after a full parse. The number 1e400 is valid JSON but
  // too large for a double, so it gives another error than broken text does.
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
                      // Opens 300 objects and closes none; they are inserted before 1500 spaces,
                      // so the text continues after the last brace.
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

// The quick check must say exactly what parsing and looking at the value says.
TEST(IsJsonObjectText, AgreesWithParsingTheText) {
  // Builds exactly kMaxJsonDepth objects around the number 1; one row of the table wraps it once
  // more to pass the limit.
  std::string deep_object;
  for (int i = 0; i < shell::kMaxJsonDepth; ++i) deep_object += R"({"k":)";
  deep_object += "1" + std::string(shell::kMaxJsonDepth, '}');
  // The outer object counts as a level, so kMaxJsonDepth - 1 arrays inside it just fit and one
  // more does not. In the row with escaped backslashes, the "\\" is a complete escape and the
  // "ud800" after it plain text, so no lone surrogate arises. An integer past 64 bits is accepted,
  // whereas 1e400 is refused.
  const struct {
    const char* what;
    std::string text;
    bool object;
  } cases[] = {
      {"an object", R"({"a":[{"b":[1,2.5,"x",null,true]}],"c":{}})", true},
      {"an empty object", "{}", true},
      {"an object in spaces", " \t{\"a\":1}\r\n", true},
      {"a byte-order mark first", "\xEF\xBB\xBF{\"a\":1}", true},
      {"non-ASCII and escapes", "{\"名\":\"小红\",\"e\":\"\\u00e9\\ud83d\\ude00\\n\"}", true},
      {"objects nested to the limit", deep_object, true},
      {"objects nested past the limit", R"({"k":)" + deep_object + "}", false},
      {"an array", R"([{"a":1}])", false},
      {"a string", R"("{}")", false},
      {"a number", "5", false},
      {"null", "null", false},
      {"empty", "", false},
      {"truncated", R"({"a":)", false},
      {"trailing text", "{} x", false},
      {"two objects", "{}{}", false},
      {"invalid UTF-8", "{\"a\":\"\xc3\x28\"}", false},
      {"a lone surrogate escape", R"({"a":"\ud800"})", false},
      {"number overflow", R"({"a":1e400})", false},
      {"a raw control character", "{\"a\":\"\x01\"}", false},
      {"a lone low surrogate escape", R"({"a":"x\udc00"})", false},
      {"an escaped backslash before a u", R"({"a\\u":"\\ud800"})", true},
      {"an integer past 64 bits", R"({"a":123456789012345678901234567890})", true},
      {"a long object", "{\"a\":\"" + std::string(2 << 20, 'x') + "\"}", true},
      {"a long object cut short", "{\"a\":\"" + std::string(2 << 20, 'x'), false},
      {"arrays nested to the limit",
       "{\"a\":" + std::string(shell::kMaxJsonDepth - 1, '[') + std::string(shell::kMaxJsonDepth - 1, ']') +
           "}",
       true},
      {"arrays nested past the limit",
       "{\"a\":" + std::string(shell::kMaxJsonDepth, '[') + std::string(shell::kMaxJsonDepth, ']') + "}",
       false},
  };
  for (const auto& c : cases) {
    auto parsed = shell::parse_json(c.text);
    // Checks the table against the full parser first, so a wrong expectation shows up here and not
    // as a fault of the quick check.
    EXPECT_EQ(parsed && parsed->is_object(), c.object) << c.what;
    EXPECT_EQ(shell::is_json_object_text(c.text), c.object) << c.what;
  }
}

}  // namespace
