/*
 * Sends the training commands through dispatch_command as requests with JSON arguments and checks
 * both the replies and the files they leave. Every test works in its own temporary folder, where
 * an account's files lie under training/<account>, and several tests put a file there by hand
 * before asking for it. Requests go out one at a time through the fixture's call, which waits for
 * the reply, so a test can rely on the effects of the request before. Summary rebuilds run behind
 * the replies, and tests that depend on one poll until its result shows.
 */
#include "app/training_commands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dispatch.hpp"
#include "app/training_migration.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;
using shell::json;
using test_support::as_error;
using test_support::as_json;
using test_support::ReplyRecorder;

// GoogleTest builds a new fixture for each test, so the folder, the managed states and the reply
// count start afresh. Members are destroyed in reverse order, which keeps dir until the runtime
// and the recorder are gone.
class TrainingCommands : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  std::shared_ptr<shell::Runtime> runtime = std::make_shared<shell::Runtime>(2);
  std::shared_ptr<shell::StateRegistry> states = std::make_shared<shell::StateRegistry>();
  ReplyRecorder recorder;
  // Requests sent so far. The recorder gathers the replies of the whole test, so the wait in call
  // is for this total and not for one more reply.
  std::size_t sent = 0;

  // Builds a new handle for each request around the same runtime and state registry, so a state
  // that a test manages before a call is there for it, and what one command keeps in a state is
  // seen by the next.
  shell::AppHandle app() {
    shell::AppHandle a;
    a.data_dir = dir.path();
    a.log_dir = dir.path() / "logs";
    a.runtime = runtime;
    a.states = states;
    return a;
  }
  // Takes the last recorded reply as the answer to this request. That holds because no second
  // request is sent before the first is answered; sending from two threads, or past this helper,
  // would pair replies with the wrong requests.
  shell::Reply call(const std::string& name, json args) {
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and so
    // do not compile in a function that returns a Reply.
    EXPECT_TRUE(dispatch_command(recorder.request(name, std::move(args), app())));
    EXPECT_TRUE(recorder.wait_for(++sent));
    return recorder.answers().back().reply;
  }
  // Waits until the fixture holds the last reference to the runtime, so that work still holding a
  // handle ends before the temporary folder goes. The wait gives up after 5000 sleeps of 1 ms,
  // about five seconds, without failing the test.
  void TearDown() override {
    for (int i = 0; i < 5000 && runtime.use_count() > 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

TEST_F(TrainingCommands, AppendedSessionsAreReadBackInOrder) {
  for (const char* id : {"s-1", "s-2"}) {
    auto reply =
        call("append_training_session", {{"accountId", "acc"}, {"session", {{"id", id}, {"bpm", 60.5}}}});
    // The streamed message is evaluated when the assertion fails and not otherwise. That matters
    // because as_error gives a null pointer for a JSON reply, which must not be dereferenced.
    ASSERT_NE(as_json(reply), nullptr) << *as_error(reply);
    EXPECT_EQ((*as_json(reply))["verified"], true);
  }
  auto meta =
      call("write_training_meta", {{"accountId", "acc"}, {"meta", {{"participants", json::array()}}}});
  ASSERT_NE(as_json(meta), nullptr);
  auto read = call("read_training_account", {{"accountId", "acc"}});
  ASSERT_NE(as_json(read), nullptr);
  // The log grows at its end, but a read answers the newest session first: s-1 was appended before
  // s-2 and comes after it here.
  EXPECT_EQ((*as_json(read))["sessions"],
            json::parse(R"([{"id":"s-2","bpm":60.5},{"id":"s-1","bpm":60.5}])"));
  EXPECT_EQ((*as_json(read))["meta"], json::parse(R"({"participants":[]})"));
}

TEST_F(TrainingCommands, ALogIsReadInPagesThatContinueWhereTheLastEnded) {
  for (const char* id : {"s-1", "s-2"})
    ASSERT_NE(as_json(call("append_training_session", {{"accountId", "acc"}, {"session", {{"id", id}}}})),
              nullptr);
  // A page of one byte is shorter than any line, yet it still yields one whole record. That
  // guarantees progress and lets the test walk the log line by line.
  auto first = call("read_training_account", {{"accountId", "acc"}, {"pageBytes", 1}});
  ASSERT_NE(as_json(first), nullptr) << *as_error(first);
  EXPECT_EQ((*as_json(first))["sessions"], json::parse(R"([{"id":"s-1"}])"));
  EXPECT_EQ((*as_json(first))["nextLine"], 2);
  // The caller hands back both positions from the page before: the byte says where to read on, the
  // line number keeps the count going.
  auto second = call(
      "read_training_account",
      {{"accountId", "acc"}, {"pageBytes", 1}, {"fromByte", (*as_json(first))["nextByte"]}, {"fromLine", 2}});
  ASSERT_NE(as_json(second), nullptr) << *as_error(second);
  EXPECT_EQ((*as_json(second))["sessions"], json::parse(R"([{"id":"s-2"}])"));
  // Null marks the end of the log; a reader that loops over pages stops on it.
  EXPECT_TRUE((*as_json(second))["nextByte"].is_null());
  // Every page, the one read ahead too, tells the log's length.
  const auto log_bytes = fs::file_size(dir.path() / "training" / "acc" / kSessionLogName);
  EXPECT_EQ((*as_json(first))["logBytes"], log_bytes);
  EXPECT_EQ((*as_json(second))["logBytes"], log_bytes);
  auto negative = call("read_training_account", {{"accountId", "acc"}, {"pageBytes", 1}, {"fromByte", -1}});
  EXPECT_NE(as_error(negative), nullptr);
}

// The next page is read while the page before it is handled; whatever befalls
// the log between two pages, the pages answer what the log then holds.
TEST_F(TrainingCommands, PagesReadAheadAnswerWhatTheLogHoldsWhenAsked) {
  const fs::path log = dir.path() / "training" / "acc" / kSessionLogName;
  // Four lines of 13 bytes each, newline included, so 52 bytes. The third case swaps letters and
  // keeps 52 bytes, so the length alone cannot tell that the log was replaced.
  const std::string lines = "{\"id\":\"s-1\"}\n{\"id\":\"s-2\"}\n{\"id\":\"s-3\"}\n{\"id\":\"s-4\"}\n";
  struct Case {
    const char* name;
    // Runs between the first reply and the second request, when the second page may already have
    // been read. An ASSERT inside it leaves this function alone; the failure is recorded and the
    // paging loop goes on.
    std::function<void()> after_first_page;
    // The first id is s-1 in every case, since that page was answered before the change; the ids
    // after it are those of the changed log.
    std::vector<std::string> ids;  // oldest first, across every page
    bool set_aside;
  };
  const std::vector<Case> cases = {
      {"unchanged", [] {}, {"s-1", "s-2", "s-3", "s-4"}, false},
      {"appended to",
       [&] { ASSERT_TRUE(shell::replace_file_atomically(log, lines + "{\"id\":\"s-5\"}\n")); },
       {"s-1", "s-2", "s-3", "s-4", "s-5"},
       false},
      {"replaced by a log of the same length",
       [&] {
         ASSERT_TRUE(shell::replace_file_atomically(
             log, "{\"id\":\"s-1\"}\n{\"id\":\"t-2\"}\n{\"id\":\"t-3\"}\n{\"id\":\"t-4\"}\n"));
       },
       {"s-1", "t-2", "t-3", "t-4"},
       false},
      {"damaged further on",
       [&] {
         ASSERT_TRUE(shell::replace_file_atomically(
             log, "{\"id\":\"s-1\"}\n{\"id\":\"s-2\"}\n{\"id\":\"s-3\"\n{\"id\":\"s-4\"}\n"));
       },
       {"s-1", "s-2", "s-4"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(log.parent_path());
    // The cases share one account folder, so the log is put back to its four lines before each of
    // them.
    ASSERT_TRUE(shell::replace_file_atomically(log, lines));
    std::vector<std::string> ids;
    bool set_aside = false;
    // Without fromByte the first page starts at the beginning of the log; the loop adds the
    // position for the pages after it.
    json args = {{"accountId", "acc"}, {"pageBytes", 1}};
    // The longest case needs five pages of one line, so ten is enough and still ends the loop if
    // nextByte never became null.
    for (int page = 0; page < 10; ++page) {
      auto reply = call("read_training_account", args);
      ASSERT_NE(as_json(reply), nullptr) << *as_error(reply);
      const json& answer = *as_json(reply);
      // Sessions within a page come newest first while the pages run from old to new. Walking each
      // page backwards gives one list from oldest to newest.
      for (auto it = answer["sessions"].rbegin(); it != answer["sessions"].rend(); ++it)
        ids.push_back((*it)["id"]);
      // Kept once seen, because the page that sets the damaged line aside need not be the last
      // one.
      set_aside = set_aside || answer["setAside"].is_object();
      if (answer["nextByte"].is_null()) break;
      if (page == 0) c.after_first_page();
      args["fromByte"] = answer["nextByte"];
      args["fromLine"] = answer["nextLine"];
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(set_aside, c.set_aside);
  }
}

TEST_F(TrainingCommands, AccountIdsThatNameOtherFoldersAreRefused) {
  // From the training folder, "../neck-raw" would lead to a sibling of it, "a/b" to a nested
  // folder and ".." to the data folder itself.
  for (const char* id : {"../neck-raw", "a/b", ".."}) {
    auto reply = call("append_training_session", {{"accountId", id}, {"session", {{"id", "s"}}}});
    ASSERT_NE(as_error(reply), nullptr) << id;
    EXPECT_EQ(*as_error(reply), "训练数据账号标识无效");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "neck-raw"));
  // Not even the training folder exists, so the id is checked before any folder is created.
  EXPECT_FALSE(fs::exists(dir.path() / "training"));
}

TEST_F(TrainingCommands, RecordsSetAsideAndFailuresAreLoggedInTheHostsWords) {
  const fs::path folder = dir.path() / "training" / "acc";
  fs::create_directories(folder);
  // The second line is whole, with its newline, but is not JSON. Such a line is moved to another
  // file and the read still succeeds.
  ASSERT_TRUE(shell::replace_file_atomically(folder / kSessionLogName, "{\"id\":\"s-1\"}\nnot json\n"));
  auto read = call("read_training_account", {{"accountId", "acc"}});
  ASSERT_NE(as_json(read), nullptr) << *as_error(read);
  // The name of the file that took the damaged line is chosen by the store, so the test takes it
  // from the reply and looks for the same name in the log.
  const std::string file = (*as_json(read))["setAside"]["file"];

  // A meta file that does not parse, with no backup beside it, fails the whole read, unlike a
  // damaged line of the session log.
  ASSERT_TRUE(shell::replace_file_atomically(folder / kMetaName, "{"));
  auto failed = call("read_training_account", {{"accountId", "acc"}});
  ASSERT_NE(as_error(failed), nullptr);

  // A log file that is missing reads as empty text here, so the checks below fail with a message
  // instead of using an empty result.
  const std::string log = shell::read_whole_file(dir.path() / "logs" / kTrainingLog).value_or("");
  EXPECT_NE(log.find("账号 acc 的训练记录文件第 2 行已损坏，已移到 " + file), std::string::npos) << log;
  EXPECT_NE(log.find("read_training_account（账号 acc）失败：" + *as_error(failed)), std::string::npos)
      << log;
}

TEST_F(TrainingCommands, AStoreThatCouldNotBeMigratedIsReportedOnEveryRead) {
  // The state is managed before the first request. The message it holds becomes the error of the
  // read word for word, though the account's folder has nothing wrong with it.
  states->manage(std::make_shared<TrainingStoreState>(std::string("主数据文件已损坏，未迁移")));
  auto reply = call("read_training_account", {{"accountId", "acc"}});
  ASSERT_NE(as_error(reply), nullptr);
  EXPECT_EQ(*as_error(reply), "主数据文件已损坏，未迁移");
}

TEST_F(TrainingCommands, DamagedSingleUserDataIsToldOnce) {
  // No migration failure, but damaged single-user data. Such a state lets reads succeed and adds a
  // flag to the answer.
  states->manage(std::make_shared<TrainingStoreState>(std::nullopt, true));
  EXPECT_EQ((*as_json(call("read_training_account", {{"accountId", "a"}})))["legacyDamaged"], true);
  // A different account asks second and gets false, so the notice is used up for the whole state
  // and not once per account.
  EXPECT_EQ((*as_json(call("read_training_account", {{"accountId", "b"}})))["legacyDamaged"], false);
}

TEST_F(TrainingCommands, ALogWithoutItsSummaryIsSummarisedInTheBackground) {
  const fs::path folder = dir.path() / "training" / "acc";
  fs::create_directories(folder);
  const std::string round =
      R"({"id":"s-1","participantId":"p","task":"rhythm","trials":[{"timingErrorMs":-4.5,"correct":true}]})";
  // Written straight to disk and not through the append command, so the log has a record that no
  // summary covers.
  ASSERT_TRUE(shell::replace_file_atomically(folder / kSessionLogName, round + "\n"));
  auto first = call("read_training_summary", {{"accountId", "acc"}});
  ASSERT_NE(as_json(first), nullptr) << *as_error(first);
  EXPECT_EQ((*as_json(first))["current"], false);
  EXPECT_EQ((*as_json(first))["rebuilding"], true);
  EXPECT_EQ((*as_json(first))["rebuildsEnded"], 0);
  // The rebuild's end is seen by asking again, as the page does.
  json read;
  // Up to 6000 rounds of 10 ms, at least a minute in all before the assertion after the loop
  // fails. The loop normally leaves as soon as the summary is current.
  for (int attempt = 0; attempt < 6000; ++attempt) {
    read = *as_json(call("read_training_summary", {{"accountId", "acc"}}));
    if (read["current"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(read["current"], true);
  // One correct trial out of one gives an accuracy of 100. The timing error of -4.5 has the
  // absolute value 4.5, which is reported as 5, and its minus sign gives the tendency shown.
  EXPECT_EQ(read["figures"]["p"], json::parse(R"({"rounds":1,"accuracy":100,"tappedCount":1,
      "medianAbsoluteError":5,"tendency":"偏快"})"));
  // Appends keep it current from then on.
  ASSERT_NE(as_json(call("append_training_session", {{"accountId", "acc"}, {"session", json::parse(round)}})),
            nullptr);
  // The same round with the same id counts again, so rounds counts records and not distinct ids.
  // There is no polling here: the append itself has to bring the summary up to date.
  EXPECT_EQ((*as_json(call("read_training_summary", {{"accountId", "acc"}})))["figures"]["p"]["rounds"], 2);
}

// A torn last line is left to the page's read, which drops it: the rebuild
// covers the whole lines only, and its end says so to a page that waits.
TEST_F(TrainingCommands, ARebuildThatCannotMakeTheSummaryCurrentIsSeenToEnd) {
  const fs::path folder = dir.path() / "training" / "acc";
  fs::create_directories(folder);
  // The first record ends in a newline; the second stops inside its id and has none, which is what
  // makes it a torn line.
  ASSERT_TRUE(shell::replace_file_atomically(folder / kSessionLogName, R"({"id":"s-1","participantId":"p"})"
                                                                       "\n"
                                                                       R"({"id":"s-2)"));
  const json first = *as_json(call("read_training_summary", {{"accountId", "acc"}}));
  ASSERT_EQ(first["current"], false);
  ASSERT_EQ(first["rebuildsEnded"], 0);
  json read;
  for (int attempt = 0; attempt < 6000; ++attempt) {
    read = *as_json(call("read_training_summary", {{"accountId", "acc"}}));
    // Waits for the count of ended rebuilds, since current stays false for this log and waiting
    // for it would use up all the attempts.
    if (read["rebuildsEnded"] != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(read["current"], false);
  // At least one and not exactly one, because every question asked while the summary is not
  // current may start another rebuild.
  EXPECT_GE(read["rebuildsEnded"].get<int>(), 1);
}

TEST_F(TrainingCommands, AReplacedLogIsSummarisedWithoutBeingAsked) {
  const json round = json::parse(R"({"id":"s-1","participantId":"p","task":"rhythmDrum","trials":[]})");
  ASSERT_NE(as_json(call("append_training_session", {{"accountId", "acc"}, {"session", round}})), nullptr);
  // The replacement holds the same round twice, so a summary with one round would be that of the
  // log before it.
  ASSERT_NE(as_json(call(
                "replace_training_account",
                {{"accountId", "acc"}, {"sessions", json::array({round, round})}, {"meta", json::object()}})),
            nullptr);
  const fs::path summary = dir.path() / "training" / "acc" / kSummaryName;
  // Watches the disk instead of sending read_training_summary, because that request starts a
  // rebuild itself and would hide a replace that started none.
  for (int attempt = 0; attempt < 6000 && !fs::exists(summary); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const json read = *as_json(call("read_training_summary", {{"accountId", "acc"}}));
  ASSERT_EQ(read["current"], true);
  EXPECT_EQ(read["figures"]["p"]["rounds"], 2);
}

// The page reads what the answer's bytes hold and finds there every record
// that started at or after the instant it named.
TEST_F(TrainingCommands, TheLogIsReadFromTheFirstRecordThatMayHaveStartedSinceAnInstant) {
  // Starts are out of order on purpose: s-3 began on the 8th but lies in the log after s-2, which
  // began on the 14th.
  const char* starts[] = {"2026-12-07T10:00:00.000Z", "2026-12-14T10:00:00.000Z", "2026-12-08T10:00:00.000Z",
                          "2026-12-15T10:00:00.000Z"};
  int n = 0;
  for (const char* start : starts) {
    const json round = {{"id", "s-" + std::to_string(++n)}, {"participantId", "p"}, {"startedAt", start}};
    ASSERT_NE(as_json(call("append_training_session", {{"accountId", "acc"}, {"session", round}})), nullptr);
  }
  const double monday = 1797206400000;  // 2026-12-14T00:00:00.000Z
  const json where = *as_json(call("locate_training_since", {{"accountId", "acc"}, {"since", monday}}));
  // Current at the first question, without polling: an account whose log grew by appends alone has
  // a summary that kept up with it.
  ASSERT_EQ(where["current"], true);
  // Reads the stretch from fromByte to the end of the log. It begins at s-2, the first record
  // since that Monday, and so takes in the older s-3 behind it; s-1 lies before the stretch. The
  // caller has to filter by start time itself.
  const json page = *as_json(
      call("read_training_sessions",
           {{"accountId", "acc"}, {"beforeByte", where["logBytes"]}, {"afterByte", where["fromByte"]}}));
  std::vector<std::string> ids;
  for (const auto& s : page["sessions"]) ids.push_back(s["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"s-4", "s-3", "s-2"}));
  EXPECT_EQ(page["nextBefore"], nullptr);
  // One round looked up by its id there.
  const json round = *as_json(call("read_training_sessions",
                                   {{"accountId", "acc"}, {"afterByte", where["fromByte"]}, {"id", "s-2"}}));
  ASSERT_EQ(round["sessions"].size(), 1u);
  EXPECT_EQ(round["sessions"][0]["id"], "s-2");
  EXPECT_NE(as_error(call("read_training_sessions", {{"accountId", "acc"}, {"id", 2}})), nullptr);
  // Nothing since then: nothing to read.
  const json none = *as_json(call("locate_training_since", {{"accountId", "acc"}, {"since", monday * 2}}));
  EXPECT_EQ(none["fromByte"], none["logBytes"]);
  EXPECT_NE(as_error(call("locate_training_since", {{"accountId", "acc"}, {"since", "monday"}})), nullptr);
}

TEST_F(TrainingCommands, WithoutACurrentSummaryThePageIsToldSoAndItIsRebuilt) {
  const fs::path folder = dir.path() / "training" / "acc";
  fs::create_directories(folder);
  ASSERT_TRUE(shell::replace_file_atomically(
      folder / kSessionLogName, R"({"id":"s-1","participantId":"p","startedAt":"2026-12-14T10:00:00.000Z"})"
                                "\n"));
  // Since 0 means since 1970, so the one record qualifies and the position found must be byte 0.
  const json args = {{"accountId", "acc"}, {"since", 0}};
  // The first question cannot be answered from a summary, and asking it is what starts the rebuild
  // that the loop waits for.
  EXPECT_EQ((*as_json(call("locate_training_since", args)))["current"], false);
  json read;
  for (int attempt = 0; attempt < 6000; ++attempt) {
    read = *as_json(call("locate_training_since", args));
    if (read["current"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(read["current"], true);
  EXPECT_EQ(read["fromByte"], 0);
}

TEST_F(TrainingCommands, DigestsAreKeptBesideTheLogWhileTheyCoverIt) {
  const json d1 = {{"of", "s-1"}};
  const json d2 = {{"of", "s-2"}};
  ASSERT_NE(as_json(call("append_training_session", {{"accountId", "acc"}, {"session", {{"id", "s-1"}}}})),
            nullptr);
  const json read = *as_json(call("read_training_account", {{"accountId", "acc"}}));
  // Sent twice: now, while logBytes is the log's length, and again after the append, when it no
  // longer is. Inside the braces {d1} makes an array of one object.
  const json write = {
      {"accountId", "acc"}, {"version", "v1"}, {"logBytes", read["logBytes"]}, {"digests", {d1}}};
  EXPECT_EQ(*as_json(call("write_training_digests", write)), json({{"written", true}}));
  // The append answers the log's new length; its digest follows the session.
  auto appended =
      call("append_training_session",
           {{"accountId", "acc"}, {"session", {{"id", "s-2"}}}, {"digest", d2}, {"digestVersion", "v1"}});
  ASSERT_NE(as_json(appended), nullptr) << *as_error(appended);
  // A session takes its compact JSON plus one newline. Here that is 12 + 1 = 13 bytes, so the log
  // grows from 13 to 26.
  const auto grown = read["logBytes"].get<std::uint64_t>() + json({{"id", "s-2"}}).dump().size() + 1;
  EXPECT_EQ(*as_json(appended), json({{"verified", true}, {"tornLineDropped", false}, {"logBytes", grown}}));
  // With them, the log's length they cover.
  EXPECT_EQ(*as_json(call("read_training_digests", {{"accountId", "acc"}, {"version", "v1"}})),
            json({{"digests", {d1, d2}}, {"to", grown}}));
  // Digests of another version read as null, without a length, which tells the page to make them
  // anew. An empty array would mean that there is nothing to digest.
  EXPECT_EQ(*as_json(call("read_training_digests", {{"accountId", "acc"}, {"version", "v2"}})),
            json({{"digests", nullptr}}));
  // From a length the page counted up to: the digest it checks, then the rest.
  const auto from = [&](json at) {
    return *as_json(call("read_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"from", at}}));
  };
  EXPECT_EQ(from(read["logBytes"]), json({{"digests", {d1, d2}}, {"to", grown}}));
  EXPECT_EQ(from(grown), json({{"digests", {d2}}, {"to", grown}}));
  EXPECT_EQ(from(grown - 1), json({{"digests", nullptr}}));
  // A part at a time, each with the file's count.
  const auto part = [&](json skip, json count) {
    // A null argument is taken out of the request, so the calls with nullptr test a key that is
    // absent and not one that is null.
    json args = {{"accountId", "acc"}, {"version", "v1"}, {"skip", skip}, {"count", count}};
    if (skip.is_null()) args.erase("skip");
    if (count.is_null()) args.erase("count");
    return *as_json(call("read_training_digests", args));
  };
  EXPECT_EQ(part(0, 1), json({{"digests", {d1}}, {"to", grown}, {"total", 2}}));
  EXPECT_EQ(part(1, 5), json({{"digests", {d2}}, {"to", grown}, {"total", 2}}));
  // Skipping as many digests as there are gives an empty array and not null: the file is good and
  // the reader has reached its end.
  EXPECT_EQ(part(2, 1), json({{"digests", json::array()}, {"to", grown}, {"total", 2}}));
  // A missing skip starts at the first digest, and in the next check a missing count reads to the
  // last one.
  EXPECT_EQ(part(nullptr, 1), json({{"digests", {d1}}, {"to", grown}, {"total", 2}}));
  EXPECT_EQ(part(1, nullptr), json({{"digests", {d2}}, {"to", grown}, {"total", 2}}));
  // Made for the log as it was read, before the append: not written.
  EXPECT_EQ(*as_json(call("write_training_digests", write)), json({{"written", false}}));
  // The refused write left the file alone, so both digests are still there with the length of 26.
  EXPECT_EQ(*as_json(call("read_training_digests", {{"accountId", "acc"}, {"version", "v1"}})),
            json({{"digests", {d1, d2}}, {"to", grown}}));
}

TEST_F(TrainingCommands, ACheckpointIsKeptBesideTheLogWhileTheLogReachesIt) {
  const json value = {{"sessions", 1}};
  const json read = {{"accountId", "acc"}, {"version", "v1"}};
  // Asked before the account has any file: a missing checkpoint is an answer of null and not an
  // error.
  EXPECT_EQ(*as_json(call("read_training_checkpoint", read)), json({{"checkpoint", nullptr}}));
  auto appended = call("append_training_session", {{"accountId", "acc"}, {"session", {{"id", "s-1"}}}});
  ASSERT_NE(as_json(appended), nullptr) << *as_error(appended);
  const json log_bytes = (*as_json(appended))["logBytes"];
  json write = {{"accountId", "acc"}, {"version", "v1"}, {"logBytes", log_bytes}, {"value", value}};
  EXPECT_EQ(*as_json(call("write_training_checkpoint", write)), json({{"written", true}}));
  // The length comes back with the value, so the caller knows up to which byte of the log the
  // value counts.
  EXPECT_EQ(*as_json(call("read_training_checkpoint", read)),
            json({{"checkpoint", {{"to", log_bytes}, {"value", value}}}}));
  EXPECT_EQ(*as_json(call("read_training_checkpoint", {{"accountId", "acc"}, {"version", "v2"}})),
            json({{"checkpoint", nullptr}}));
  // One byte past the end of the log. A checkpoint cannot cover records that are not there, so it
  // is turned down with written false and not with an error.
  write["logBytes"] = log_bytes.get<std::uint64_t>() + 1;
  EXPECT_EQ(*as_json(call("write_training_checkpoint", write)), json({{"written", false}}));
}

TEST_F(TrainingCommands, DigestAndCheckpointArgumentsOfTheWrongShapeAreRefused) {
  // Valid for an account without a log, where the length is 0 and there is nothing to digest. A
  // row that changes one key of it is therefore refused for that key.
  const json write = {{"accountId", "acc"}, {"version", "v1"}, {"logBytes", 0}, {"digests", json::array()}};
  const json checkpoint = {
      {"accountId", "acc"}, {"version", "v1"}, {"logBytes", 0}, {"value", json::object()}};
  // Takes the arguments by value and returns the changed copy, so the base objects stay valid for
  // the other rows.
  const auto with = [](json args, const char* key, json value) {
    args[key] = std::move(value);
    return args;
  };
  const json session = {{"accountId", "acc"}, {"session", {{"id", "s-1"}}}};
  // Besides wrong types, negative numbers and missing keys, the rows hold two rules on pairs: from
  // and count cannot be combined, and a digest needs its digestVersion.
  const struct {
    const char* name;
    json args;
  } cases[] = {
      {"write_training_digests", with(write, "version", 1)},
      {"write_training_digests", with(write, "logBytes", -1)},
      {"write_training_digests", with(write, "logBytes", 0.5)},
      {"write_training_digests", with(write, "logBytes", "0")},
      {"write_training_digests", with(write, "digests", json::object())},
      {"write_training_digests", with(write, "digests", json::array({1}))},
      {"write_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"logBytes", 0}}},
      {"read_training_digests", {{"accountId", "acc"}, {"version", nullptr}}},
      {"read_training_digests", {{"accountId", "acc"}}},
      {"read_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"from", -1}}},
      {"read_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"from", "0"}}},
      {"read_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"skip", -1}}},
      {"read_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"count", 1.5}}},
      {"read_training_digests", {{"accountId", "acc"}, {"version", "v1"}, {"from", 0}, {"count", 1}}},
      {"write_training_checkpoint", with(checkpoint, "version", 1)},
      {"write_training_checkpoint", with(checkpoint, "logBytes", -1)},
      {"write_training_checkpoint", with(checkpoint, "logBytes", "0")},
      {"write_training_checkpoint", {{"accountId", "acc"}, {"version", "v1"}, {"value", json::object()}}},
      {"write_training_checkpoint", {{"accountId", "acc"}, {"version", "v1"}, {"logBytes", 0}}},
      {"read_training_checkpoint", {{"accountId", "acc"}}},
      {"read_training_checkpoint", {{"version", "v1"}}},
      {"append_training_session", with(with(session, "digestVersion", "v1"), "digest", json::array())},
      {"append_training_session", with(with(session, "digestVersion", "v1"), "digest", "s-1")},
      {"append_training_session", with(session, "digest", json::object())},
      {"append_training_session", with(with(session, "digestVersion", 1), "digest", json::object())},
  };
  for (const auto& c : cases) {
    EXPECT_NE(as_error(call(c.name, c.args)), nullptr) << c.name << " " << c.args.dump();
  }
  // The append rows carry a good session and a bad digest, so the missing folder also shows that
  // the digest is checked before the session is stored.
  EXPECT_FALSE(fs::exists(dir.path() / "training" / "acc"));
}

TEST_F(TrainingCommands, ADigestThatCannotBeWrittenIsLoggedAndTheSessionKept) {
  const fs::path folder = dir.path() / "training" / "acc";
  fs::create_directories(folder / kDigestsName);  // a file that cannot be opened for appending
  auto appended = call("append_training_session", {{"accountId", "acc"},
                                                   {"session", {{"id", "s-1"}}},
                                                   {"digest", {{"of", "s-1"}}},
                                                   {"digestVersion", "v1"}});
  // The reply reports success although the digest failed, since the session is already in the log
  // and an error would invite the caller to send it again.
  ASSERT_NE(as_json(appended), nullptr) << *as_error(appended);
  EXPECT_EQ((*as_json(call("read_training_account", {{"accountId", "acc"}})))["sessions"],
            json::parse(R"([{"id":"s-1"}])"));
  const std::string log = shell::read_whole_file(dir.path() / "logs" / kTrainingLog).value_or("");
  // Looks for the fixed beginning of the entry; the reason after the colon comes from the failed
  // write and is not compared.
  EXPECT_NE(log.find("账号 acc 的训练摘要未能写入："), std::string::npos) << log;
}

}  // namespace
}  // namespace app
