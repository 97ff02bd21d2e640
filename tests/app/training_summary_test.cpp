/*
 * Tests the summary kept beside an account's log, which answers for figures, level stars and start
 * marks without reading the whole history. Appends keep it current; a log changed in another way
 * makes it stale until a rebuild, which runs in two steps: summarise_account reads the log, then
 * complete_summary checks it against the log as it now stands and stores it. Expected figures come
 * from fixture files, so the results are held to the page's own arithmetic. The start mark cases
 * check the byte offsets from which a reader can begin when it wants rounds since some instant.
 */
#include "app/training_summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#include "app/damaged_log_lines.hpp"
#include "app/start_time.hpp"
#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "support/account_answer.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
using test_support::account_answer;
namespace fs = std::filesystem;
using shell::json;

const fs::path kFixtures = fs::path(TEMPOVIA_SOURCE_DIR) / "tests/app/fixtures/training_summary";
constexpr const char* kAccount = "acc";

std::string fixture_text(const std::string& name) {
  return shell::read_whole_file(kFixtures / (name + ".jsonl")).value_or("<missing fixture>");
}

// A line counts once its newline is there, so text after the last newline is dropped: "a\n\nb"
// gives "a" and an empty line, but no "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The records of a log, oldest first; damaged lines left out.
std::vector<json> records_of(const std::string& text) {
  std::vector<json> records;
  for (const auto& line : lines_of(text)) {
    json parsed = parse_stored_json(line);
    if (is_log_record(parsed)) records.push_back(std::move(parsed));
  }
  return records;
}

// What home shows of a participant the summary does not mention: nothing played.
const json kNoFigures = {
    {"rounds", 0}, {"accuracy", 0}, {"tappedCount", 0}, {"medianAbsoluteError", 0}, {"tendency", "暂无数据"}};

// The members are public because the functions in kWays and in the change list get the fixture by
// reference and work on it from outside the class.
class TrainingSummaryTest : public ::testing::Test {
 public:
  test_support::TempDir dir;
  TrainingFiles files{dir.path()};
  fs::path account_dir() const { return TrainingFiles::root_dir(dir.path()) / kAccount; }
  fs::path log_path() const { return account_dir() / kSessionLogName; }

  json summary() const {
    auto read = files.read_summary(kAccount);
    EXPECT_TRUE(read) << read.error();
    // A failed read is recorded as a failure and gives a null value, on which a later at() throws,
    // so the test cannot go on to pass.
    return read ? *read : json();
  }
  void rebuild() const {
    // The two steps are separate calls so that tests can change the log between them; here nothing
    // intervenes, so the summary must be accepted as complete.
    auto partial = files.summarise_account(kAccount);
    ASSERT_TRUE(partial) << partial.error();
    auto done = files.complete_summary(kAccount, std::move(*partial));
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(*done);
  }
  void write_log(const std::string& text) const {
    // Creates the folder itself, since the log is written here without going through
    // TrainingFiles, which leaves the account without a summary.
    fs::create_directories(account_dir());
    std::ofstream(log_path(), std::ios::binary) << text;
  }
  void append_raw(const std::string& text) const {
    // Adds bytes behind the store's back: the summary file is not touched and so no longer covers
    // the whole log.
    std::ofstream(log_path(), std::ios::binary | std::ios::app) << text;
  }
};

// How an account's log came to be: what the summary must follow in each case.
struct Way {
  const char* name;
  std::function<void(TrainingSummaryTest&, const std::string& log)> store;
};

// The position in this array is the test parameter and ends up in the test names. Each way has to
// leave a current summary behind, by appending or by a rebuild.
const Way kWays[] = {
    {"appended one by one",
     [](TrainingSummaryTest& t, const std::string& log) {
       // No rebuild follows, which shows that each append brings the summary up to date by itself.
       // Damaged fixture lines are not replayed, because records_of leaves them out.
       for (const auto& record : records_of(log)) ASSERT_TRUE(t.files.append_session(kAccount, record));
     }},
    {"written by an older version, then rebuilt",
     [](TrainingSummaryTest& t, const std::string& log) {
       t.write_log(log);
       if (!log.empty()) {
         // A log with lines but no summary must report itself stale, not answer with empty
         // figures.
         EXPECT_EQ(t.summary().at("current"), false);
       }
       t.rebuild();
     }},
    {"replaced whole (a legacy adoption), then rebuilt",
     [](TrainingSummaryTest& t, const std::string& log) {
       auto records = records_of(log);
       // Created as an array explicitly: a default json is null, and an empty history would then
       // be passed as null instead of [].
       json newest_first(json::value_t::array);
       // Turned around because replace_account takes sessions newest first, while records_of gives
       // them oldest first.
       for (auto it = records.rbegin(); it != records.rend(); ++it) newest_first.push_back(*it);
       ASSERT_TRUE(t.files.replace_account(kAccount, newest_first, json::object(), false));
       if (!records.empty()) {
         EXPECT_EQ(t.summary().at("current"), false);
       }
       t.rebuild();
     }},
};

class SummaryFigures : public TrainingSummaryTest,
                       public ::testing::WithParamInterface<std::tuple<std::string, std::size_t>> {
 public:
  // The fixture log stored the parameter's way: what the page's tests wrote
  // of it into `expected_file`, and the summary's answer.
  std::pair<json, json> stored(const char* expected_file) {
    const auto& [name, way] = GetParam();
    // If the file cannot be read, at(name) throws on the empty object, so the test fails instead
    // of comparing nothing.
    const json expected =
        json::parse(shell::read_whole_file(kFixtures / expected_file).value_or("{}")).at(name);
    kWays[way].store(*this, fixture_text(name));
    return {expected, summary()};
  }
};

// The page's own figures over the whole history (written by its tests beside
// the logs) come out of the summary to the last digit, however the log came
// to be. A participant whose timing the page reads as not-a-number is left to
// the page (null).
TEST_P(SummaryFigures, MatchThePagesFiguresOverTheWholeHistory) {
  const auto& [name, way] = GetParam();
  SCOPED_TRACE(kWays[way].name);
  const auto [expected, read] = stored("expected.json");
  ASSERT_EQ(read.at("current"), true);
  const json& figures = read.at("figures");
  for (const auto& [participant, want] : expected.items()) {
    // The default stands in for a participant who has no entry. An entry that is null stays null,
    // which keeps "nothing played" apart from "left to the page".
    const json got = figures.value(participant, kNoFigures);
    if (name == "unreadable-timing") {
      EXPECT_TRUE(got.is_null()) << participant;
    } else {
      EXPECT_EQ(got, want) << participant;
    }
  }
}

// The level map's stars and the count of rounds with a level (written by the
// page's tests beside the logs): for each game a participant played, the
// stars the summary gives, none where it names no level of that game; and no
// game or participant the page would not read.
TEST_P(SummaryFigures, GiveThePagesLevelFiguresOverTheWholeHistory) {
  SCOPED_TRACE(kWays[std::get<1>(GetParam())].name);
  const auto [expected, read] = stored("expected-levels.json");
  ASSERT_EQ(read.at("current"), true);
  const json& levels = read.at("levels");
  const json& level_rounds = read.at("levelRounds");
  // Ten zeros, the same shape as a row of stars, for a game about which the summary says nothing.
  const json none = std::vector<int>(10, 0);
  for (const auto& [participant, want] : expected.items()) {
    const json& games = want.at("stars");
    const json own = levels.value(participant, json::object());
    // Compared in both directions: this loop finds stars that are wrong or absent, the next one
    // finds games in the summary that the page does not have.
    for (const auto& [task, stars] : games.items())
      EXPECT_EQ(own.value(task, none), stars) << participant << " " << task;
    for (const auto& [task, stars] : own.items())
      EXPECT_TRUE(games.contains(task)) << participant << " " << task;
    EXPECT_EQ(level_rounds.value(participant, json(0)), want.at("levelRounds")) << participant;
  }
  // The loop above goes through the expected participants, so one who appears only in the summary
  // would go unnoticed without these two checks.
  for (const auto& [participant, games] : levels.items())
    EXPECT_TRUE(expected.contains(participant)) << participant;
  for (const auto& [participant, count] : level_rounds.items())
    EXPECT_TRUE(expected.contains(participant)) << participant;
}

// Each name is both a fixture log's file name and the key of its entry in the expected files, so a
// new log needs all of them.
const std::string kFixtureLogs[] = {
    "empty",         "one-round",         "mixed-tasks", "legacy-migrated", "damaged-line-set-aside",
    "many-sessions", "unreadable-timing", "level-rounds"};

// Eight logs stored in three ways make 24 runs of each test.
INSTANTIATE_TEST_SUITE_P(Accounts, SummaryFigures,
                         ::testing::Combine(::testing::ValuesIn(kFixtureLogs),
                                            ::testing::Range<std::size_t>(0, std::size(kWays))),
                         [](const auto& info) {
                           // Test names may not contain hyphens, so "one-round" stored the second
                           // way becomes "one_round_1". The index keeps the three runs of a log
                           // apart.
                           std::string name =
                               std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST_F(TrainingSummaryTest, AnAccountWithoutFilesHasNothingToCount) {
  const json read = summary();
  // With no log there is nothing a summary could have missed, so it counts as current without a
  // rebuild.
  EXPECT_EQ(read.at("current"), true);
  EXPECT_EQ(read.at("figures"), json::object());
  EXPECT_EQ(read.at("meta"), nullptr);
  ASSERT_TRUE(files.write_meta(kAccount, {{"participants", json::array()}}));
  EXPECT_EQ(summary().at("meta"), json::parse(R"({"participants":[]})"));
}

// Whatever changes the log behind the summary's back makes it stale, and a
// rebuild brings it back to the log as it is.
struct Change {
  const char* name;
  std::function<void(TrainingSummaryTest&)> apply;
};

// Each change starts from a summary known to be current, is expected to make it stale, and then
// goes through a read and a rebuild.
TEST_F(TrainingSummaryTest, AChangedLogMakesTheSummaryStaleUntilRebuilt) {
  const std::string log = fixture_text("one-round");
  const Change changes[] = {
      {"a line another writer appended", [&](TrainingSummaryTest& t) { t.append_raw(log); }},
      {"a torn last line", [](TrainingSummaryTest& t) { t.append_raw(R"({"id":"torn")"); }},
      {"a damaged line set aside by a read",
       [](TrainingSummaryTest& t) {
         // The broken line is rebuilt over first, so the summary is current with the damage in the
         // log. It is the read's removal of that line, and not the raw append, that makes it
         // stale.
         t.append_raw("{broken\n");
         t.rebuild();
         ASSERT_TRUE(account_answer(t.files, kAccount));
       }},
      {"the log replaced with the same records",
       [&](TrainingSummaryTest& t) {
         // Equal content is not enough: once the log has been rewritten, the summary has to be
         // rebuilt even though the figures would come out the same.
         ASSERT_TRUE(
             t.files.replace_account(kAccount, json::array({records_of(log).at(0)}), json::object(), false));
       }},
      {"the summary file damaged",
       [](TrainingSummaryTest& t) { std::ofstream(t.account_dir() / kSummaryName) << "{\"version\":1,"; }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    // Removes the log, the summary and any set-aside lines, so that one change leaves nothing for
    // the next.
    fs::remove_all(account_dir());
    for (const auto& record : records_of(log)) ASSERT_TRUE(files.append_session(kAccount, record));
    // Without this check a summary that was stale all along would pass the test below.
    ASSERT_EQ(summary().at("current"), true);
    change.apply(*this);
    EXPECT_EQ(summary().at("current"), false);
    // The page's read drops a torn line (a rebuild covers only whole lines).
    ASSERT_TRUE(account_answer(files, kAccount));
    rebuild();
    EXPECT_EQ(summary().at("current"), true);
  }
}

TEST_F(TrainingSummaryTest, ARebuildTakesInWhatWasAppendedWhileItRead) {
  const auto records = records_of(fixture_text("mixed-tasks"));
  // Written as `i + 3 < size` because sizes are unsigned and a subtraction could wrap. It stores
  // all but the last three records.
  for (std::size_t i = 0; i + 3 < records.size(); ++i)
    ASSERT_TRUE(files.append_session(kAccount, records[i]));
  // Without a stored summary, the result has to come from the partial one plus the records
  // appended below.
  fs::remove(account_dir() / kSummaryName);
  auto partial = files.summarise_account(kAccount);
  ASSERT_TRUE(partial);
  for (std::size_t i = records.size() - 3; i < records.size(); ++i)
    ASSERT_TRUE(files.append_session(kAccount, records[i]));
  auto done = files.complete_summary(kAccount, std::move(*partial));
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(*done);
  const json expected = json::parse(*shell::read_whole_file(kFixtures / "expected.json")).at("mixed-tasks");
  // Figures equal to those of the full history show that the last three records were counted, and
  // counted once.
  EXPECT_EQ(summary().at("figures"), expected);
}

TEST_F(TrainingSummaryTest, ARebuildOfALogRewrittenWhileItReadWritesNothing) {
  for (const auto& record : records_of(fixture_text("legacy-migrated")))
    ASSERT_TRUE(files.append_session(kAccount, record));
  auto partial = files.summarise_account(kAccount);
  ASSERT_TRUE(partial);
  // Comes between the two steps, so the partial summary describes a log that has since been
  // replaced by other content.
  ASSERT_TRUE(files.replace_account(kAccount, json::array({{{"id", "other"}}}), json::object(), false));
  auto done = files.complete_summary(kAccount, std::move(*partial));
  ASSERT_TRUE(done) << done.error();
  // A false value is a normal outcome, distinct from an error: the work was discarded because the
  // log had changed, and the account stays without a summary.
  EXPECT_FALSE(*done);
  EXPECT_FALSE(fs::exists(account_dir() / kSummaryName));
}

// Logs whose start marks are known: each line, and which lines start a mark.
struct MarksCase {
  const char* name;
  std::vector<std::string> lines;
  // Given by line index for easy reading; the test turns the index into the byte offset that a
  // real mark holds.
  std::vector<std::pair<std::int64_t, std::size_t>> marks;  // {ms, line}
};

// `started_at` is pasted in as raw JSON, so a string has to bring its own quotes. Passing
// 1797240600000 without them makes a number, which does not count as a readable start.
std::string round_at(const char* id, const std::string& started_at) {
  return std::string(R"({"id":")") + id + R"(","participantId":"p","task":"rhythm","startedAt":)" +
         started_at + "}";
}

constexpr std::int64_t kMonday = 1797240600000;  // 2026-12-14T09:30:00.000Z
const std::string kAtMonday = R"("2026-12-14T09:30:00.000Z")";
const std::string kAtTuesday = R"("2026-12-15T09:30:00.000Z")";
const std::string kAtTuesdayEast = R"("2026-12-15T17:30:00.000+08:00")";  // the same instant
const std::string kAtWednesday = R"("2026-12-16T09:30:00.000Z")";
constexpr std::int64_t kDay = 86400000;
static_assert(kStartMarkSpacingMs == kDay, "the cases below space their marks a day apart");

const MarksCase kMarksCases[] = {
    {"empty log", {}, {}},
    {"in order",
     {round_at("a", kAtMonday), round_at("b", kAtTuesday), round_at("c", kAtWednesday)},
     {{kMonday, 0}, {kMonday + kDay, 1}, {kMonday + 2 * kDay, 2}}},
    {"out of order",
     {round_at("a", kAtTuesday), round_at("b", kAtMonday), round_at("c", kAtWednesday),
      round_at("d", kAtTuesday)},
     {{kMonday + kDay, 0}, {kMonday + 2 * kDay, 2}}},
    {"equal times",
     {round_at("a", kAtMonday), round_at("b", kAtTuesday), round_at("c", kAtTuesdayEast),
      round_at("d", kAtWednesday)},
     {{kMonday, 0}, {kMonday + kDay, 1}, {kMonday + 2 * kDay, 3}}},
    {"start the host does not read",
     {round_at("a", kAtMonday), round_at("b", R"("2026-12-14T09:30:00")"), round_at("c", kAtWednesday),
      round_at("d", "1797240600000"), R"({"id":"e","participantId":"p","task":"rhythm"})"},
     {{kMonday, 0}, {kUnknownStart, 1}}},
    {"no start at all, then starts",
     {R"({"id":"a","task":"rhythm"})", round_at("b", kAtMonday)},
     {{kUnknownStart, 0}}},
    {"damaged line",
     {round_at("a", kAtMonday), "{broken", round_at("c", kAtTuesday), "[1,2]", round_at("e", kAtWednesday)},
     {{kMonday, 0}, {kMonday + kDay, 2}, {kMonday + 2 * kDay, 4}}},
    {"several a day, some out of order",
     {round_at("a", kAtMonday), round_at("b", R"("2026-12-14T12:00:00.000Z")"),
      round_at("c", R"("2026-12-15T09:29:59.999Z")"), round_at("d", R"("2026-12-14T08:00:00.000Z")"),
      round_at("e", kAtTuesday), round_at("f", R"("2026-12-15T12:00:00.000Z")"),
      round_at("g", R"("2026-12-16T09:00:00.000Z")"), round_at("h", R"("2026-12-15T10:00:00.000Z")"),
      round_at("i", kAtWednesday), round_at("j", R"("2026-12-15T11:00:00.000Z")")},
     {{kMonday, 0}, {kMonday + kDay, 4}, {kMonday + 2 * kDay, 8}}},
};

// Gives one offset more than there are lines; the extra 1 per line is its newline. Lines of 2 and
// 1 bytes give 0, 3 and 5.
std::vector<std::uint64_t> line_offsets(const std::vector<std::string>& lines) {
  std::vector<std::uint64_t> offsets;
  std::uint64_t at = 0;
  for (const auto& line : lines) {
    offsets.push_back(at);
    at += line.size() + 1;
  }
  offsets.push_back(at);  // the log's end
  return offsets;
}

// Reads the stored file directly, since the marks are checked here as stored and not through the
// answer of read_summary.
TrainingSummary summary_file(const fs::path& dir) {
  auto text = shell::read_whole_file(dir / kSummaryName);
  EXPECT_TRUE(text);
  // An unreadable file is parsed as null, so it ends as a failed check and not as a parse
  // exception.
  auto summary = TrainingSummary::from_json(json::parse(text.value_or("null")));
  EXPECT_TRUE(summary);
  return summary.value_or(TrainingSummary{});
}

// The records read from a mark on are every record that may have started at
// or after the instant asked for, whether the summary was kept by appends or
// rebuilt from the log; and the appended one is the rebuilt one.
TEST_F(TrainingSummaryTest, StartMarksFindTheFirstRecordThatMayHaveStartedSinceAnInstant) {
  for (const auto& c : kMarksCases) {
    SCOPED_TRACE(c.name);
    std::string log;
    for (const auto& line : c.lines) log += line + "\n";
    const auto offsets = line_offsets(c.lines);
    std::vector<StartMark> expected;
    for (const auto& [ms, line] : c.marks) expected.push_back({ms, offsets[line]});

    fs::remove_all(account_dir());
    write_log(log);
    rebuild();
    const TrainingSummary rebuilt = summary_file(account_dir());
    EXPECT_EQ(rebuilt.start_marks, expected);

    const auto records = records_of(log);
    // Skips logs with damaged lines, which appending cannot reproduce, and the empty log, for
    // which nothing would be appended and so no summary file written.
    if (records.size() == c.lines.size() && !records.empty()) {
      fs::remove_all(account_dir());
      for (const auto& record : records) ASSERT_TRUE(files.append_session(kAccount, record));
      // The marks hold byte offsets, so equality also needs the appended records to take up the
      // same bytes as the raw lines.
      EXPECT_EQ(summary_file(account_dir()).to_json(), rebuilt.to_json());
    }

    // Each line's start as the host reads it (none: unknown), damaged lines aside.
    std::vector<std::pair<std::size_t, std::optional<std::int64_t>>> starts;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      json record = parse_stored_json(c.lines[i]);
      if (!is_log_record(record)) continue;
      // An absent field, a value that is not a string and a time that cannot be read all become
      // "unknown".
      starts.emplace_back(i, record.contains("startedAt") && record["startedAt"].is_string()
                                 ? iso_time_ms(record["startedAt"].get<std::string>())
                                 : std::nullopt);
    }
    // Against every line: those before the answer started before the instant,
    // the one at it less than the spacing before it, and the answer is the
    // log's end when every record started before the instant.
    std::vector<double> instants{-1e15, 1e15};
    // Steps of half an hour from a day before Monday to three days after, each also tried one
    // millisecond earlier and later, because mistakes would show at the exact boundaries.
    for (std::int64_t at = kMonday - kDay; at <= kMonday + 3 * kDay; at += kDay / 48)
      for (std::int64_t nudge : {-1, 0, 1}) instants.push_back(static_cast<double>(at + nudge));
    for (double since : instants) {
      const std::uint64_t from = rebuilt.first_byte_since(since);
      bool any_since = false;
      for (const auto& [i, start] : starts) {
        // An unknown start may lie after any instant, so such a record counts as one that must not
        // be skipped.
        any_since = any_since || !start || static_cast<double>(*start) >= since;
        // A record before the answer will not be read, so its start has to be known and earlier
        // than the instant.
        if (offsets[i] < from) {
          EXPECT_TRUE(start && static_cast<double>(*start) < since) << "line " << i << " since " << since;
        } else if (offsets[i] == from) {
          EXPECT_TRUE(!start || static_cast<double>(*start + kStartMarkSpacingMs) > since)
              << "line " << i << " since " << since;
        }
      }
      if (!any_since) {
        EXPECT_EQ(from, offsets.back()) << since;
      }
      // The answer must be a line's first byte or the end of the log, since a reader starting
      // inside a line would get a broken record.
      EXPECT_TRUE(std::find(offsets.begin(), offsets.end(), from) != offsets.end()) << since;
    }
  }
}

TEST_F(TrainingSummaryTest, ASummaryOfTheEarlierVersionIsRebuilt) {
  for (const auto& record : records_of(fixture_text("one-round")))
    ASSERT_TRUE(files.append_session(kAccount, record));
  const json current = summary_file(account_dir()).to_json();
  // Each earlier version and the fields it did not write yet.
  const std::pair<int, std::vector<const char*>> earlier[] = {
      {1, {"startMarks", "latestStart"}}, {2, {"latestStart"}}, {3, {}}};
  // For version 3 no field is removed, so the version number alone has to make the summary stale.
  for (const auto& [version, missing] : earlier) {
    SCOPED_TRACE(version);
    json older = current;
    older["version"] = version;
    for (const char* key : missing) older.erase(key);
    ASSERT_TRUE(shell::replace_file_atomically(account_dir() / kSummaryName, older.dump()));
    EXPECT_EQ(summary().at("current"), false);
  }
}

// Halves go towards positive infinity, so -1.5 gives -1, where std::round would give -2. The first
// and last values rule out floor(x + 0.5): adding 0.5 to 0.49999999999999994 rounds to 1.0 in a
// double, and 4503599627370497 would come out one too high. The -0.5 case accepts negative zero,
// which compares equal to 0.
TEST(JsRound, RoundsHalvesUpAsTheBrowserDoes) {
  const std::pair<double, double> cases[] = {{0.49999999999999994, 0},
                                             {0.5, 1},
                                             {1.5, 2},
                                             {2.5, 3},
                                             {-0.5, 0},
                                             {-1.5, -1},
                                             {-2.6, -3},
                                             {10.499, 10},
                                             {4503599627370497.0, 4503599627370497.0}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(js_round(value), rounded) << value;
}

}  // namespace
}  // namespace app
