/*
 * Drives the command table directly and through the handler in front of it, with a recorder
 * collecting the answers. Inline commands must have answered by the time dispatch returns, while
 * tasks answer later from a runtime worker, so tests wait for those before looking at them. The
 * return value says whether a name was known; an unknown name leaves its responder untouched. The
 * fixture gives handles a temporary data folder and a shared runtime, which has to be released by
 * every task before the fixture goes away.
 */
#include "app/dispatch.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/handle_invoke.hpp"
#include "shell/monotonic_clock.hpp"
#include "shell/process_launcher.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"

namespace {
using shell::json;
using test_support::as_error;
using test_support::as_json;
using test_support::ReplyRecorder;

// Names match exactly: these near misses cover stray spaces, changed case, a shortened or extended
// name, the empty string and plugin prefixes.
TEST(DispatchCommand, UnknownNamesAreLeftUnanswered) {
  const char* names[] = {
      "audio_clock_now ",
      " audio_clock_now",
      "Audio_clock_now",
      "AUDIO_CLOCK_NOW",
      "audio_clock",
      "audio_clock_now_",
      "",
      "plugin:store|get",
      "plugin:dialog|save",
      "plugin:audio_clock_now",
  };
  ReplyRecorder recorder;
  for (const char* name : names) {
    auto invoke = recorder.request(name);
    // The call is moved into dispatch, so a copy of the responder is kept first; copies share the
    // answered state, which makes the copy a valid witness afterwards.
    const shell::Responder kept = invoke.responder;
    EXPECT_FALSE(app::dispatch_command(std::move(invoke))) << '"' << name << '"';
    EXPECT_FALSE(kept.answered()) << '"' << name << '"';
  }
}

// One call and how it is expected to run: task is true when the answer comes from a runtime worker
// and false when it is given before dispatch returns.
struct KnownCase {
  const char* name;
  json body;
  bool task;
};

// Supplies app handles for commands that need a data folder, a runtime or registered state, and
// waits for tasks to finish before teardown.
class KnownCommands : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  // Each call builds a fresh state registry but shares the folder and the runtime. State
  // registered on one handle is therefore not visible through the next one.
  shell::AppHandle app() {
    shell::AppHandle a;
    a.data_dir = dir.path();
    a.runtime = runtime;
    a.states = std::make_shared<shell::StateRegistry>();
    return a;
  }
  // Finished tasks drop their copy of the handle on a worker thread; the
  // runtime must not be destroyed from there.
  void TearDown() override {
    // A count of 1 means only the fixture still holds the runtime. The wait is bounded at 5000
    // sleeps of 1 ms, so a stuck task delays teardown by some five seconds instead of hanging it.
    for (int i = 0; i < 5000 && runtime.use_count() > 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Declared after the temporary folder, so the fixture lets go of the runtime before the folder
  // object is destroyed.
  std::shared_ptr<shell::Runtime> runtime = std::make_shared<shell::Runtime>(2);
};

// Every table entry answers exactly once, inline ones before dispatch returns.
TEST_F(KnownCommands, EachIsAnsweredExactlyOnce) {
  // Rows need not succeed, only be answered. A missing sessionId, the account "../a" and an ftp
  // address are here to show that failures also settle once; a repeated name covers another set of
  // arguments.
  const KnownCase cases[] = {
      {"audio_clock_now", json::object(), false},
      {"motion_clock_now", json::object(), false},
      {"audio_output_latency_ms", {{"extra", 1}}, false},
      {"default_audio_output_name", json::object(), true},
      {"has_audio_output", json::object(), true},
      {"start_output_onsets", json::object(), false},
      {"stop_output_onsets", json::object(), false},
      {"save_neck_raw_session", {{"accountId", "a"}, {"sessionId", "s"}, {"samples", json::array()}}, false},
      {"save_neck_raw_session", {{"accountId", "a"}}, false},
      {"read_neck_raw_sessions", {{"accountIds", {"a"}}}, false},
      {"restore_neck_raw_sessions", {{"sessions", {{"a", {{"t", {1}}}}}}}, false},
      {"read_training_account", {{"accountId", "a"}}, true},
      {"read_training_sessions", {{"accountId", "a"}, {"limit", 3}}, true},
      {"append_training_session", {{"accountId", "a"}, {"session", {{"id", "s"}}}}, true},
      {"read_training_digests", {{"accountId", "a"}, {"version", "v"}}, true},
      {"read_training_digests", {{"accountId", "a"}, {"version", "v"}, {"from", 0}}, true},
      {"read_training_checkpoint", {{"accountId", "a"}, {"version", "v"}}, true},
      {"write_training_checkpoint",
       {{"accountId", "a"}, {"version", "v"}, {"logBytes", 0}, {"value", json::object()}},
       true},
      {"write_training_digests",
       {{"accountId", "a"}, {"version", "v"}, {"logBytes", 0}, {"digests", json::array()}},
       true},
      {"write_training_meta", {{"accountId", "a"}, {"meta", json::object()}}, true},
      {"replace_training_account",
       {{"accountId", "a"}, {"sessions", json::array()}, {"meta", json::object()}},
       true},
      {"read_training_summary", {{"accountId", "a"}}, true},
      {"locate_training_since", {{"accountId", "a"}, {"since", 0}}, true},
      {"read_training_account", {{"accountId", "../a"}}, true},
      {"post_training_records", {{"url", "ftp://x.example/api/records/upload"}, {"body", "{}"}}, true},
  };
  ReplyRecorder recorder;
  int request = 0;
  for (const auto& c : cases) {
    const int id = request++;
    EXPECT_TRUE(app::dispatch_command(recorder.request(c.name, c.body, app()))) << c.name;
    // Only inline rows can be counted here without waiting. A task may or may not have answered
    // yet, so checking it now would depend on timing.
    if (!c.task) {
      EXPECT_EQ(recorder.count_for(id), 1u) << c.name;
    }
  }
  ASSERT_TRUE(recorder.wait_for(std::size(cases)));
  TearDown();  // every task has let go of its request: a late answer would show now
  // Request ids follow the table order, so an id doubles as the index of its row.
  for (int id = 0; id < request; ++id) EXPECT_EQ(recorder.count_for(id), 1u) << cases[id].name;
}

// Also shows that these queries ignore their body: raw bytes, an empty object and null are all
// accepted.
TEST_F(KnownCommands, QueriesAnswerTheirFixedValues) {
  ReplyRecorder recorder;
  app::dispatch_command(recorder.request("audio_output_latency_ms", shell::Bytes{1, 2}, app()));
  app::dispatch_command(recorder.request("default_audio_output_name", json::object(), app()));
  app::dispatch_command(recorder.request("audio_clock_now", nullptr, app()));
  ASSERT_TRUE(recorder.wait_for(3));
  for (const auto& a : recorder.answers()) {
    ASSERT_NE(as_json(a.reply), nullptr);
    const json& value = *as_json(a.reply);
    // One of the three is a task, so answers may arrive in another order than the requests; the
    // request id picks the expectation, not the position.
    switch (a.request) {
      case 0:
        EXPECT_EQ(value, 0);
        break;
      case 1:
        EXPECT_TRUE(value.is_null());
        break;
      default:
        // A millisecond count started at boot would need about fifty years to pass 1.6e12, so this
        // bound tells an epoch-based clock from a monotonic one.
        EXPECT_GT(value.get<double>(), 1.6e12);
    }
  }
}

// The page maps wrist-tap stamps through this answer: it must be the very
// clock the taps are stamped with, read inline.
TEST_F(KnownCommands, MotionClockAnswersTheTapStampClock) {
  ReplyRecorder recorder;
  // Reading the clock before and after brackets the answer: a value from a clock with another
  // origin would fall outside the two readings.
  const double before = shell::monotonic_clock_ms();
  EXPECT_TRUE(app::dispatch_command(recorder.request("motion_clock_now", json::object(), app())));
  const double after = shell::monotonic_clock_ms();
  // Checked without waiting, which proves the answer was given inline.
  ASSERT_EQ(recorder.count_for(0), 1u);
  const auto answers = recorder.answers();
  const json value = *as_json(answers[0].reply);
  EXPECT_GE(value.get<double>(), before);
  EXPECT_LE(value.get<double>(), after);
}

TEST_F(KnownCommands, ASlowTaskDoesNotDelayAnInlineCommand) {
  // Must come before the app() calls, since each handle copies the pointer it finds at that
  // moment. With a single worker, one blocked job holds up all later tasks.
  runtime = std::make_shared<shell::Runtime>(1);
  std::promise<void> release;
  // Sharing the future keeps the lambda copyable; capturing a plain std::future would make it
  // move-only.
  runtime->post([gate = release.get_future().share()] { gate.wait(); });  // occupies the only worker

  ReplyRecorder recorder;
  EXPECT_TRUE(app::dispatch_command(recorder.request("default_audio_output_name", json::object(), app())));
  EXPECT_TRUE(app::dispatch_command(recorder.request("audio_clock_now", json::object(), app())));
  // The task is queued behind the blocked job and cannot have answered, while the inline command
  // dispatched after it already has.
  EXPECT_EQ(recorder.count_for(0), 0u);
  EXPECT_EQ(recorder.count_for(1), 1u);

  release.set_value();
  ASSERT_TRUE(recorder.wait_for(2));
  EXPECT_EQ(recorder.count_for(0), 1u);
}

// A call with a bad body and the exact error text it must be answered with. The body may be JSON
// or raw bytes.
struct ArgCase {
  const char* name;
  shell::Body body;
  const char* error;
};

// Inputs are read in order; the first failure is answered and nothing is written.
TEST_F(KnownCommands, ArgumentFailuresAreAnsweredWithTheShellTexts) {
  // The order of reading shows where two things are wrong: with accountId 5 and sessionId 6, only
  // accountId is reported. An array as the body counts as one without the key, not as a type
  // error.
  const ArgCase cases[] = {
      {"save_neck_raw_session", json::object(),
       "command save_neck_raw_session missing required key accountId"},
      {"save_neck_raw_session", json{{"accountId", 5}, {"sessionId", 6}},
       "invalid args `accountId` for command `save_neck_raw_session`: type must be string, but is number"},
      {"save_neck_raw_session", json{{"accountId", "a"}, {"sessionId", true}, {"samples", json::array()}},
       "invalid args `sessionId` for command `save_neck_raw_session`: type must be string, but is boolean"},
      {"save_neck_raw_session", json{{"accountId", "a"}, {"sessionId", "s"}},
       "command save_neck_raw_session missing required key samples"},
      {"save_neck_raw_session", shell::Bytes{'[', ']'},
       "command save_neck_raw_session expected a JSON body but received raw bytes"},
      {"save_neck_raw_session", json::array(),
       "command save_neck_raw_session missing required key accountId"},
      {"read_neck_raw_sessions", json{{"accountIds", "a"}},
       "invalid args `accountIds` for command `read_neck_raw_sessions`: "
       "type must be array, but is string"},
      {"read_neck_raw_sessions", json{{"accountIds", {"a", 1}}},
       "invalid args `accountIds` for command `read_neck_raw_sessions`: "
       "type must be string, but is number"},
      {"read_neck_raw_sessions", json{{"accountIds", nullptr}},
       "invalid args `accountIds` for command `read_neck_raw_sessions`: "
       "type must be array, but is null"},
      {"restore_neck_raw_sessions", json{{"sessions", json::array()}},
       "invalid args `sessions` for command `restore_neck_raw_sessions`: expected an object of session "
       "objects"},
      {"restore_neck_raw_sessions", json{{"sessions", {{"a", {{"s", {1}}}}, {"b", json::array()}}}},
       "invalid args `sessions` for command `restore_neck_raw_sessions`: expected an object of session "
       "objects"},
  };
  ReplyRecorder recorder;
  int id = 0;
  for (const auto& c : cases) {
    app::dispatch_command(recorder.request(c.name, c.body, app()));
    // Read without waiting, so each failure must be answered inline. The local copy also keeps the
    // reply alive for the error pointer taken from it below.
    const auto answers = recorder.answers();
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(id + 1));
    const auto* error = as_error(answers.back().reply);
    ASSERT_NE(error, nullptr) << c.name << " case " << id;
    EXPECT_EQ(*error, c.error) << c.name << " case " << id;
    ++id;
  }
  // The last row holds a well-formed account "a" before the bad "b". No folder may appear even
  // then, so the whole sessions argument is checked before anything is written.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "neck-raw"));
}

// Stands in for the real launcher: it records each argument list and reports success without
// starting a program.
class RecordingLauncher : public shell::ProcessLauncher {
 public:
  std::vector<std::vector<std::string>> started;
  shell::Result<void> launch(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    return {};
  }
};

// The settings shortcut starts programs through the launcher the app registers.
TEST_F(KnownCommands, MicrophoneSettingsUseTheRegisteredLauncher) {
  // The handle is kept in a variable because a second app() call would carry an empty registry,
  // without the launcher registered below.
  auto handle = app();
  auto launcher = std::make_shared<RecordingLauncher>();
  // Registered under the base type, as the type named here is the one a lookup has to ask for.
  handle.states->manage<shell::ProcessLauncher>(launcher);
  ReplyRecorder recorder;
  EXPECT_TRUE(
      app::dispatch_command(recorder.request("open_microphone_settings", json{{"ignored", 1}}, handle)));
  ASSERT_EQ(recorder.answers().size(), 1u);
  EXPECT_EQ(*as_json(recorder.answers()[0].reply), nullptr);
  // Only the number of launches is checked; the argument list depends on the platform's settings
  // program and is left open.
  EXPECT_EQ(launcher->started.size(), 1u);
}

// The handler must return what dispatch returns: true with an answer for a known name, false with
// an unanswered responder for one with a trailing space.
TEST_F(KnownCommands, HandleInvokePassesTheCallOn) {
  ReplyRecorder recorder;
  EXPECT_TRUE(app::handle_invoke(recorder.request("audio_output_latency_ms", json::object(), app())));
  auto unknown = recorder.request("audio_output_latency_ms ", json::object(), app());
  const shell::Responder kept = unknown.responder;
  EXPECT_FALSE(app::handle_invoke(std::move(unknown)));
  EXPECT_FALSE(kept.answered());
}

}  // namespace
