// Hostile text posted to the bridge, for every command the host answers: each
// call settles with an error and the host goes on answering.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/handle_invoke.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/json_text.hpp"
#include "shell/router.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"

namespace {
using shell::json;
using test_support::as_error;
using test_support::as_json;
using test_support::ReplyRecorder;

// Used by the test of malformed requests, where the name should make no difference because the
// text is refused before any command runs.
constexpr const char* kCommands[] = {
    "audio_clock_now",
    "has_audio_input",
    "has_audio_output",
    "audio_output_latency_ms",
    "start_mic_capture",
    "stop_mic_capture",
    "write_calibration_debug",
    "default_audio_output_name",
    "open_microphone_settings",
    "connect_motion_device",
    "scan_bluetooth_motion_devices",
    "select_bluetooth_motion_device",
    "select_bluetooth_motion_devices",
    "disconnect_bluetooth_motion_devices",
    "bluetooth_motion_status",
    "app_update_check",
    "app_update_install",
    "app_update_cancel",
    "post_training_records",
    "save_neck_raw_session",
    "read_neck_raw_sessions",
    "restore_neck_raw_sessions",
};

// Commands that read named arguments, with a valid set of them: a value of
// the wrong shape in any of these keys is refused before the body runs.
struct ArgCommand {
  const char* name;
  json args;
};
// Each set is valid as it stands, so when a test replaces one value, that value alone explains the
// refusal.
const ArgCommand kArgCommands[] = {
    {"write_calibration_debug", {{"contents", "x"}}},
    {"save_neck_raw_session", {{"accountId", "a"}, {"sessionId", "s"}, {"samples", json::array()}}},
    {"read_neck_raw_sessions", {{"accountIds", json::array({"a"})}}},
    {"restore_neck_raw_sessions", {{"sessions", json::object()}}},
    {"app_update_check", {{"server", "http://127.0.0.1:9"}, {"slug", "x"}, {"timeoutMs", 1}}},
};

// Repeats the opening text depth times, then the closing text: "[" and "]" with depth 2 give
// "[[]]". Building the text directly avoids creating a deep JSON value in the test itself.
std::string nested(const std::string& open, const std::string& close, int depth) {
  std::string out;
  out.reserve(depth * (open.size() + close.size()));
  for (int i = 0; i < depth; ++i) out += open;
  for (int i = 0; i < depth; ++i) out += close;
  return out;
}

// The name is quoted as JSON, but the arguments are pasted in verbatim, which lets a caller put
// broken text there.
std::string request(const std::string& name, const std::string& args_text) {
  return R"({"cmd":)" + json(name).dump() + R"(,"args":)" + args_text + "}";
}

// Runs texts through parsing, routing and the command handler against a temporary data folder and
// a two-worker runtime.
class HostileInput : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  std::shared_ptr<shell::Runtime> runtime = std::make_shared<shell::Runtime>(2);

  void TearDown() override {
    // Waits until only the fixture holds the runtime, for at most 5000 sleeps of 1 ms, so that its
    // last reference is not dropped on a worker thread.
    for (int i = 0; i < 5000 && runtime.use_count() > 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Makes a new state registry for each call, so consecutive posts share nothing but the runtime
  // and the files on disk.
  shell::AppHandle app() {
    shell::AppHandle a;
    a.data_dir = dir.path() / "data";
    a.log_dir = dir.path() / "logs";
    a.runtime = runtime;
    a.states = std::make_shared<shell::StateRegistry>();
    return a;
  }

  // Posts `text` as the page's bridge does and waits for its one answer.
  shell::Reply post(const std::string& text) {
    ReplyRecorder recorder;
    // Starts from an unnamed call that already has a responder and an app handle. The parsed name,
    // body and headers are filled in below, or the parse error is answered through the same
    // responder.
    auto invoke = recorder.request("", json::object(), app());
    auto parsed = shell::parse_bridge_request(text);
    if (!parsed) {
      invoke.responder.error(parsed.error());
    } else {
      invoke.name = parsed->name;
      invoke.body = std::move(parsed->body);
      invoke.headers = std::move(parsed->headers);
      shell::route_invoke(std::move(invoke), app::handle_invoke);
    }
    EXPECT_TRUE(recorder.wait_for(1)) << text.substr(0, 200);
    auto answers = recorder.answers();
    // A missing answer has already failed the wait above; the placeholder error only gives callers
    // a reply to inspect instead of reading from an empty list.
    return answers.empty() ? shell::Reply{shell::ErrorText{"no answer"}} : answers.front().reply;
  }

  // Run after the bad input to show that the host still dispatches: the audio clock must come back
  // as a number above 1.6e12.
  void expect_still_answering() {
    const auto reply = post(request("audio_clock_now", "{}"));
    ASSERT_NE(as_json(reply), nullptr);
    EXPECT_GT(as_json(reply)->get<double>(), 1.6e12);
  }
};

// Text that no command may ever see: refused while the request is read.
TEST_F(HostileInput, MalformedRequestsAreRefusedForEveryCommand) {
  const std::string too_deep_array = nested("[", "]", 30000);
  const std::string too_deep_object = nested(R"({"a":)", "}", 30000);
  // Already one level past the limit by itself, before the objects around it are counted.
  const std::string just_too_deep = nested("[", "]", shell::kMaxJsonDepth + 1);
  for (const char* name : kCommands) {
    const std::string quoted = json(name).dump();
    // Built anew for each command, since the texts contain its name.
    const struct {
      const char* what;
      std::string text;
    } cases[] = {
        {"array 30,000 deep as the arguments", request(name, too_deep_array)},
        {"object 30,000 deep as the arguments", request(name, too_deep_object)},
        {"nesting one past the limit in an argument", request(name, R"({"samples":)" + just_too_deep + "}")},
        {"nesting far past the limit after the name",
         request(name, "{}").insert(1, R"("x":)" + too_deep_array + ",")},
        {"unclosed nesting", request(name, std::string(100000, '['))},
        {"truncated text", request(name, R"({"accountId":"a")").substr(0, 30)},
        {"invalid UTF-8", request(name, "{\"contents\":\"\xff\xfe\"}")},
        {"control character in a string", request(name, std::string("{\"contents\":\"a\x01") + "\"}")},
        {"number beyond a double", request(name, R"({"timeoutMs":1e400})")},
        {"raw body that is not Base64", "{\"cmd\":" + quoted + ",\"bytes\":\"%%%%\"}"},
        {"raw body of the wrong type", "{\"cmd\":" + quoted + ",\"bytes\":[1,2]}"},
        {"name of the wrong type", R"({"cmd":["audio_clock_now"]})"},
        {"trailing garbage", request(name, "{}") + "}"},
    };
    for (const auto& c : cases) {
      const auto reply = post(c.text);
      EXPECT_NE(as_error(reply), nullptr) << name << ": " << c.what;
    }
  }
  expect_still_answering();
}

// Well-formed requests whose arguments have the wrong shape or size.
TEST_F(HostileInput, ArgumentsOfTheWrongShapeAreRefused) {
  // 16 << 20 is 16,777,216 characters, so size is tested together with the wrong type.
  const std::string big(16 << 20, 'x');
  for (const auto& command : kArgCommands) {
    const json wrong_values[] = {nullptr,       7, -1.5, true, "text", big, json::array({json::array({1})}),
                                 json::object()};
    for (const auto& [key, good] : command.args.items()) {
      for (const auto& wrong : wrong_values) {
        // A value of the right type would be valid and is skipped. accountIds is the exception:
        // the array [[1]] has the right outer type, but its element is not a string, so it must
        // still be refused. The enum tells integers from floats, so -1.5 counts as wrong for
        // timeoutMs while 7 is skipped.
        if (wrong.type() == good.type() && !(key == "accountIds")) continue;
        // Starts again from the valid set, so exactly one key is wrong in each request.
        json args = command.args;
        args[key] = wrong;
        const auto reply = post(request(command.name, args.dump()));
        EXPECT_NE(as_error(reply), nullptr)
            << command.name << " " << key << " = " << wrong.dump().substr(0, 40);
      }
    }
    for (const std::string& body : {std::string("7"), std::string("\"x\""), std::string("[1]"), big}) {
      // The short bodies are already JSON text, but the big one is bare characters and has to be
      // quoted first; otherwise it would fail as malformed text instead of as a wrong shape.
      const std::string text =
          body == big ? request(command.name, json(big).dump()) : request(command.name, body);
      EXPECT_NE(as_error(post(text)), nullptr) << command.name << " body " << body.substr(0, 20);
    }
    // A valid Base64 body where named arguments are read.
    const auto raw = post(R"({"cmd":")" + std::string(command.name) + R"(","bytes":"AAEC"})");
    EXPECT_NE(as_error(raw), nullptr) << command.name << " raw body";
  }
  expect_still_answering();
}

// The limit leaves room for any real data: samples nested close to it are
// stored and read back.
TEST_F(HostileInput, NestingWithinTheLimitIsKept) {
  // Two levels are left for the request object and the arguments object around the samples, which
  // brings the whole text to exactly kMaxJsonDepth.
  const std::string samples = nested("[", "]", shell::kMaxJsonDepth - 2);
  const auto saved = post(
      request("save_neck_raw_session", R"({"accountId":"a","sessionId":"s","samples":)" + samples + "}"));
  ASSERT_NE(as_json(saved), nullptr) << *as_error(saved);
  const auto read = post(request("read_neck_raw_sessions", R"({"accountIds":["a"]})"));
  ASSERT_NE(as_json(read), nullptr) << *as_error(read);
  // The second post uses a fresh registry, so the samples come back from disk. Text is compared
  // because the brackets are already in the compact form that dump() writes.
  EXPECT_EQ((*as_json(read))["a"]["s"].dump(), samples);
}

}  // namespace
