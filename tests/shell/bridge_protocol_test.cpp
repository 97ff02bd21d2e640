/*
 * Checks the text that crosses between the page and the host in both directions. Request text goes
 * through parse_bridge_request and comes out as a name, a body and headers, or as nothing when it
 * is malformed. A Reply goes through encode_bridge_reply and comes out as a JSON object whose key
 * is ok, bytes or error. Events and channel messages become script calls with the payload quoted
 * as a string. The tests share no state and can run in any order.
 */
#include "shell/bridge_protocol.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using shell::json;

TEST(BridgeRequest, ParsesJsonAndRawBodies) {
  auto plain = shell::parse_bridge_request(R"({"cmd":"audio_clock_now","args":{"a":1.5},"headers":{}})");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->name, "audio_clock_now");
  EXPECT_EQ(std::get<json>(plain->body), json({{"a", 1.5}}));

  // A bytes member holds base64 and makes the body Bytes instead of json: "AAEC" gives 0, 1, 2 and
  // "/w==" gives 255.
  auto raw = shell::parse_bridge_request(
      R"({"cmd":"plugin:fs|write_file","bytes":"AAEC/w==","headers":{"path":"/tmp/a.png","n":3}})");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(std::get<shell::Bytes>(raw->body), (shell::Bytes{0, 1, 2, 255}));
  EXPECT_EQ(raw->headers.at("path"), "/tmp/a.png");
  EXPECT_EQ(raw->headers.count("n"), 0u);  // only text headers pass

  // A request needs no more than cmd: without args the body is an empty object, not null, and
  // absent headers are no error.
  auto bare = shell::parse_bridge_request(R"({"cmd":"x"})");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(std::get<json>(bare->body), json::object());
}

TEST(BridgeRequest, RefusesMalformedRequests) {
  // In turn: no text, no JSON, a top level that is no object, cmd missing, empty or not a string,
  // then bytes that are no base64 or not a string.
  const char* cases[] = {"",
                         "not json",
                         "[]",
                         R"({"args":{}})",
                         R"({"cmd":""})",
                         R"({"cmd":7})",
                         R"({"cmd":"x","bytes":"@@@@"})",
                         R"({"cmd":"x","bytes":5})"};
  for (const char* c : cases) EXPECT_FALSE(shell::parse_bridge_request(c).has_value()) << c;
}

TEST(BridgeReply, EncodesEachKindOfAnswer) {
  // The keys come back as b, a: the order of insertion is kept, not sorted.
  EXPECT_EQ(shell::encode_bridge_reply(shell::Reply{json{{"b", 2}, {"a", 1}}}), R"({"ok":{"b":2,"a":1}})");
  EXPECT_EQ(shell::encode_bridge_reply(shell::Reply{json(nullptr)}), R"({"ok":null})");
  EXPECT_EQ(shell::encode_bridge_reply(shell::Reply{shell::Bytes{'h', 'i'}}), R"({"bytes":"aGk="})");
  EXPECT_EQ(shell::encode_bridge_reply(shell::Reply{shell::ErrorText{"请先选择腕部传感器"}}),
            R"({"error":"\u8bf7\u5148\u9009\u62e9\u8155\u90e8\u4f20\u611f\u5668"})");
}

// JSON text goes out unparsed, with each non-ASCII character escaped: the
// page reads the same value from a string of one byte a character.
TEST(BridgeReply, SendsJsonTextAsTheSameValueInAscii) {
  struct Case {
    const char* what;
    std::string text;
    std::string sent;
  };
  const Case cases[] = {
      {"ASCII as it is", R"({"sessions":[{"t":1.50}],"n":null,"e":"\u00e9"})",
       R"({"sessions":[{"t":1.50}],"n":null,"e":"\u00e9"})"},
      {"keys and values in Chinese", R"({"名":"小红"})", R"({"\u540d":"\u5c0f\u7ea2"})"},
      {"two and three bytes", "{\"a\":\"\xc3\xa9\xe2\x80\xa8\"}", R"({"a":"\u00e9\u2028"})"},
      {"beyond the first plane", "{\"a\":\"\xf0\x9f\x98\x80!\"}", R"({"a":"\ud83d\ude00!"})"},
      {"a byte that is no UTF-8", "{\"a\":\"\xff\"}", R"({"a":"\ufffd"})"},
      {"a sequence cut short", "{\"a\":\"\xe5\xb0\"}", R"({"a":"\ufffd\ufffd"})"},
  };
  for (const auto& c : cases) {
    const auto reply = shell::encode_bridge_reply(shell::Reply{shell::JsonText{c.text}});
    EXPECT_EQ(reply, R"({"ok":)" + c.sent + "}") << c.what;
    EXPECT_TRUE(std::all_of(reply.begin(), reply.end(), [](char ch) {
      return static_cast<unsigned char>(ch) < 0x80;
    })) << c.what;
  }
  const std::string chinese = R"({"sessions":[{"名":"小红","t":1.50}],"n":null})";
  // The escapes make the sent text differ from the source, so the parsed values are compared.
  EXPECT_EQ(json::parse(shell::encode_bridge_reply(shell::Reply{shell::JsonText{chinese}}))["ok"],
            json::parse(chinese));
}

TEST(BridgeReply, DoublesRoundTripExactly) {
  const double values[] = {0.1, 1.0 / 3.0, 1e-300, 1734567890123.4567};
  for (double v : values) {
    const auto text = shell::encode_bridge_reply(shell::Reply{json(v)});
    // EXPECT_EQ is deliberate: EXPECT_DOUBLE_EQ would let a difference of a few last-place units
    // through.
    EXPECT_EQ(json::parse(text)["ok"].get<double>(), v);
  }
}

// The script must be a call with two string literals whatever the payload
// holds; decoding the literals gives back the exact event and payload.
TEST(EventScript, PayloadOnlyEverInsideStringLiterals) {
  // The text tries to close the literal and the call, holds U+2028, which JavaScript treats as a
  // line terminator, and ends with a closing script tag.
  const json payload = {{"text", "\");alert(1);//\u2028</script>"}, {"n", 1}, {"bad", std::string("\xff")}};
  const std::string script = shell::event_script("motion-tap", payload);
  const std::string prefix = "window.__HOST_EVENT__(";
  ASSERT_TRUE(script.starts_with(prefix));
  ASSERT_TRUE(script.ends_with(");"));
  // Cuts off the prefix and the two characters of ");", leaving the bare argument list.
  const std::string inner = script.substr(prefix.size(), script.size() - prefix.size() - 2);
  // Both arguments are JSON string literals; as JSON text they form an array.
  const json args = json::parse("[" + inner + "]");
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "motion-tap");
  // The second argument is a string that itself holds JSON, so it takes a second parse to reach
  // the payload.
  const json back = json::parse(args[1].get<std::string>());
  EXPECT_EQ(back["text"], payload["text"]);
  EXPECT_EQ(back["n"], 1);
  EXPECT_EQ(back["bad"], "\xef\xbf\xbd");  // invalid UTF-8 is replaced, never passed on
  for (unsigned char c : script) EXPECT_LT(c, 0x80);
}

TEST(ChannelScript, NamesTheChannelAndQuotesTheMessage) {
  // The channel id is written as a plain number; the message is quoted like an event payload.
  EXPECT_EQ(shell::channel_script(7, json{{"event", "Progress"}}),
            R"(window.__HOST_CHANNEL__(7,"{\"event\":\"Progress\"}");)");
}

}  // namespace
