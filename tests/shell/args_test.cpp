/*
 * Checks how typed arguments are taken out of a command's body, and the exact texts of the errors.
 * required_arg fails when the key is missing or null, while optional_arg then succeeds with
 * nothing in it. A value of the wrong kind is an error for both.
 */
#include "shell/args.hpp"

#include <gtest/gtest.h>

namespace {
using shell::json;

shell::Invoke call(json body) {
  shell::Invoke invoke;
  invoke.name = "cmd";
  invoke.body = std::move(body);
  return invoke;
}

// Values of the wrong JSON kind are refused, never converted.
TEST(Args, RefusesValuesOfTheWrongKind) {
  const struct {
    json value;
    // An integer is judged by value, not spelling: 2.0 passes as int, 1.5 does not, and 1e300 is a
    // double too large for one.
    bool as_bool, as_double, as_int, as_string;
  } cases[] = {
      {true, true, false, false, false},
      {1, false, true, true, false},
      {1.5, false, true, false, false},
      {2.0, false, true, true, false},
      {-3, false, true, true, false},
      {"1", false, false, false, true},
      {json::array(), false, false, false, false},
      {1e300, false, true, false, false},
  };
  for (const auto& c : cases) {
    // The inner pair starts with a string, so the braces build the object {"k": value}, not an
    // array.
    auto invoke = call({{"k", c.value}});
    EXPECT_EQ(shell::required_arg<bool>(invoke, "k").has_value(), c.as_bool) << c.value;
    EXPECT_EQ(shell::required_arg<double>(invoke, "k").has_value(), c.as_double) << c.value;
    EXPECT_EQ(shell::required_arg<int>(invoke, "k").has_value(), c.as_int) << c.value;
    EXPECT_EQ(shell::required_arg<std::string>(invoke, "k").has_value(), c.as_string) << c.value;
  }
  // Range counts as well as kind: -1 has no unsigned value, and 2147483648 is one past the 32-bit
  // maximum accepted below.
  EXPECT_FALSE(shell::required_arg<unsigned>(call({{"k", -1}}), "k"));
  EXPECT_FALSE(shell::required_arg<std::int32_t>(call({{"k", 2147483648LL}}), "k"));
  EXPECT_EQ(shell::required_arg<std::int32_t>(call({{"k", 2147483647}}), "k").value(), 2147483647);
}

TEST(Args, ErrorTexts) {
  // Raw bytes are an error even for an optional argument, but a JSON body that is no object, such
  // as "text", counts as one without the key.
  const struct {
    shell::Body body;
    const char* required_error;
    const char* optional_error;  // nullptr: absent, no error
  } cases[] = {
      {json::object(), "command cmd missing required key k", nullptr},
      {json{{"k", nullptr}}, "invalid args `k` for command `cmd`: type must be boolean, but is null",
       nullptr},
      {json{{"k", 1}}, "invalid args `k` for command `cmd`: type must be boolean, but is number",
       "invalid args `k` for command `cmd`: type must be boolean, but is number"},
      {shell::Bytes{1}, "command cmd expected a JSON body but received raw bytes",
       "command cmd expected a JSON body but received raw bytes"},
      {json("text"), "command cmd missing required key k", nullptr},
  };
  for (const auto& c : cases) {
    shell::Invoke invoke;
    invoke.name = "cmd";
    invoke.body = c.body;
    auto required = shell::required_arg<bool>(invoke, "k");
    ASSERT_FALSE(required);
    EXPECT_EQ(required.error(), c.required_error);
    auto optional = shell::optional_arg<bool>(invoke, "k");
    if (c.optional_error) {
      ASSERT_FALSE(optional);
      EXPECT_EQ(optional.error(), c.optional_error);
    } else {
      ASSERT_TRUE(optional);
      // Two layers: the call succeeded, and the optional inside it is empty.
      EXPECT_FALSE(optional->has_value());
    }
  }
}

}  // namespace
