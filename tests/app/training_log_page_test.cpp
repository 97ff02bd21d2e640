/*
 * Checks reading a log of JSON lines from its end to its start, a page at a time. Table cases
 * write a log into a temporary folder and call read_newest_first in a loop, feeding each page's
 * nextBefore back as before_byte until it is null, then compare the joined records with the wanted
 * list. The small query builders nest, so a case states a limit and wraps it in further
 * conditions. The last tests go through TrainingFiles, which finds the log by account and can add
 * the content of the meta file to the answer.
 */
#include "app/training_log_page.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/training_store.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;
using shell::json;

struct Round {
  std::string id;
  std::string participant;
  std::string task;
  std::size_t padding = 0;  // a long note makes a line longer than a read chunk
};

// dump() without an indent writes no raw line breaks, so a record is one line and the added '\n'
// ends it. The size of the result is therefore the exact number of bytes the line takes in the
// log, which the offset arithmetic below relies on.
std::string line_of(const Round& r) {
  return json{{"id", r.id}, {"participantId", r.participant}, {"task", r.task}, {"note", std::string(r.padding, 'x')}}
             .dump() +
         '\n';
}

struct PageCase {
  const char* name;
  std::vector<std::string> log;  // lines, oldest first, as written (damage and all)
  NewestFirstQuery query;
  std::vector<std::string> expected;  // ids, newest first, over all pages
};

// at() throws when a page lacks "sessions" or a record lacks "id", which fails the running test.
std::vector<std::string> ids_of(const json& page) {
  std::vector<std::string> ids;
  for (const auto& s : page.at("sessions")) ids.push_back(s.at("id").get<std::string>());
  return ids;
}

class NewestFirstPages : public ::testing::TestWithParam<PageCase> {
 protected:
  test_support::TempDir dir;
};

TEST_P(NewestFirstPages, PagesFollowedToTheStartGiveTheWantedRecordsNewestFirst) {
  const auto& c = GetParam();
  const fs::path log = dir.path() / "sessions.jsonl";
  {
    // Binary mode keeps '\n' one byte on Windows too, so offsets in the file match the summed line
    // sizes. The inner block closes the stream, which flushes it before the size is taken and the
    // log is read.
    std::ofstream out(log, std::ios::binary);
    for (const auto& line : c.log) out << line;
  }
  const auto size_before = fs::file_size(log);
  std::vector<std::string> ids;
  NewestFirstQuery query = c.query;
  int pages = 0;
  // The loop ends on a null cursor and not on an empty page, since a page may find no match and
  // still have older lines left to scan. The bound stops a cursor that would go on forever.
  for (; pages < 1000; ++pages) {
    auto page = read_newest_first(log, query);
    ASSERT_TRUE(page) << page.error();
    EXPECT_LE(page->at("sessions").size(), std::max<std::uint64_t>(query.limit, 1));
    for (auto& id : ids_of(*page)) ids.push_back(id);
    if (page->at("nextBefore").is_null()) break;
    const auto next = page->at("nextBefore").get<std::uint64_t>();
    // Without a cursor the first page is measured against size + 1, so its nextBefore may be at
    // most the file size. Later ones must shrink strictly: after before_byte 80 the next may be 79
    // at most. An equal value would fetch the same page again.
    ASSERT_LT(next, query.before_byte.value_or(size_before + 1)) << "a page must move towards the start";
    query.before_byte = next;
  }
  // Comparing the whole joined list catches a record that is repeated or dropped where two pages
  // meet.
  EXPECT_EQ(ids, c.expected);
  EXPECT_EQ(fs::file_size(log), size_before) << "a page read never writes";
}

const Round a1{"a1", "p1", "rhythm"}, b1{"b1", "p2", "rhythmDrum"}, a2{"a2", "p1", "rhythmDrum"},
    b2{"b2", "p2", "rhythm"}, a3{"a3", "p1", "rhythm"};
// Objects at namespace scope in one file are initialised from top to bottom, so the rounds must
// stay above this list. The participants alternate, so a filter on one of them has to step over
// lines between its matches.
const std::vector<std::string> mixed{line_of(a1), line_of(b1), line_of(a2), line_of(b2), line_of(a3)};

// The default scan bound is 8 << 20 = 8388608 bytes, far more than the largest log here (about
// 270000 bytes), so it does not limit a case that leaves it alone.
NewestFirstQuery query(std::uint64_t limit, std::optional<std::string> participant = std::nullopt,
                       std::optional<std::string> task = std::nullopt, std::uint64_t scan = 8u << 20) {
  NewestFirstQuery q;
  q.limit = limit;
  q.participant_id = std::move(participant);
  q.task = std::move(task);
  q.max_scan_bytes = scan;
  return q;
}

// Takes the query by value and returns the changed copy, so that calls can be nested, as in
// with_id(query(1, "p2"), "b1").
NewestFirstQuery with_id(NewestFirstQuery q, std::string id) {
  q.id = std::move(id);
  return q;
}

NewestFirstQuery level_rounds(NewestFirstQuery q) {
  q.level_rounds = true;
  return q;
}

// The query, reading only the lines from the `line`th (0-based) of `log` on.
NewestFirstQuery after_line(NewestFirstQuery q, const std::vector<std::string>& log, std::size_t line) {
  for (std::size_t i = 0; i < line; ++i) q.after_byte += log[i].size();
  return q;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, NewestFirstPages,
    ::testing::Values(
        PageCase{"Empty", {}, query(10), {}},
        PageCase{"AllInOnePage", mixed, query(10), {"a3", "b2", "a2", "b1", "a1"}},
        PageCase{"OneRecordAPage", mixed, query(1), {"a3", "b2", "a2", "b1", "a1"}},
        PageCase{"TwoAPage", mixed, query(2), {"a3", "b2", "a2", "b1", "a1"}},
        PageCase{"OneParticipant", mixed, query(2, "p1"), {"a3", "a2", "a1"}},
        PageCase{"OneParticipantAndTask", mixed, query(5, "p1", "rhythm"), {"a3", "a1"}},
        PageCase{"NobodyMatches", mixed, query(5, "p9"), {}},
        PageCase{"OneRound", mixed, with_id(query(1, "p2"), "b1"), {"b1"}},
        PageCase{"ARoundOfAnotherParticipant", mixed, with_id(query(5, "p1"), "b1"), {}},
        PageCase{"ARoundWhoseIdIsEscaped",
                 {R"({"id":"r\u0031","participantId":"p1"})" "\n", R"({"id":"r2","note":"r1"})" "\n", line_of(a1)},
                 with_id(query(5), "r1"),
                 {"r1"}},
        PageCase{"FromALineOn", mixed, after_line(query(1), mixed, 2), {"a3", "b2", "a2"}},
        PageCase{"FromALineOnOneParticipant", mixed, after_line(query(5, "p2"), mixed, 2), {"b2"}},
        PageCase{"FromTheLastLine", mixed, after_line(query(5), mixed, 4), {"a3"}},
        PageCase{"FromTheLogsEnd", mixed, after_line(query(5), mixed, 5), {}},
        PageCase{"LevelRoundsOnly",
                 {R"({"id":"l1","rhythmLevel":3})" "\n", R"({"id":"l0","rhythmLevel":0})" "\n",
                  R"({"id":"ls","rhythmLevel":"3"})" "\n", line_of(a1), R"({"id":"lf","rhythmLevel":2.5})" "\n",
                  R"({"id":"ln","rhythmLevel":null})" "\n"},
                 level_rounds(query(1)),
                 {"lf", "l1"}},
        PageCase{"FiltersReadEscapedTexts",
                 {R"({"id":"e1","participantId":"p\u0031","rhythm\u004cevel":3})" "\n",
                  R"({"id":"e2","participantId":"p1","trials":[{"rhythmLevel":3}]})" "\n",
                  R"({"id":"e3","participantId":"p\"1","rhythmLevel":3})" "\n"},
                 level_rounds(query(5, "p1")),
                 {"e1"}},
        PageCase{"AParticipantWhoseIdIsEscaped",
                 {R"({"id":"e3","participantId":"p\"1","rhythmLevel":3})" "\n", line_of(a1)},
                 query(5, "p\"1"),
                 {"e3"}},
        PageCase{"ScanBoundSmallerThanALine", mixed, query(5, "p2", std::nullopt, 1), {"b2", "b1"}},
        PageCase{"DamagedAndEmptyLinesSkipped",
                 {line_of(a1), "{not json\n", "\n", "[1,2]\n", line_of(a2)},
                 query(10),
                 {"a2", "a1"}},
        PageCase{"TornLastLineLeftOut", {line_of(a1), line_of(a2), R"({"id":"torn")"}, query(1), {"a2", "a1"}},
        PageCase{"LinesLongerThanAChunk",
                 {line_of({"l1", "p1", "rhythm", 200000}), line_of(a2), line_of({"l3", "p1", "rhythm", 70000})},
                 query(1),
                 {"l3", "a2", "l1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewestFirstPage, AMissingLogReadsEmptyAndACursorInsideALineIsRefused) {
  test_support::TempDir dir;
  const fs::path log = dir.path() / "sessions.jsonl";
  auto missing = read_newest_first(log, query(5));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_TRUE(missing->at("sessions").empty());
  EXPECT_TRUE(missing->at("nextBefore").is_null());

  // The temporary stream is closed at the end of this statement, so both lines are in the file
  // before the next read.
  std::ofstream(log, std::ios::binary) << line_of(a1) << line_of(a2);
  auto inside = query(5);
  // A cursor has to sit on a line boundary; byte 3 lies inside the first record. One past the file
  // size, tried next, is refused as well.
  inside.before_byte = 3;
  EXPECT_FALSE(read_newest_first(log, inside));
  auto past = query(5);
  past.before_byte = fs::file_size(log) + 1;
  EXPECT_FALSE(read_newest_first(log, past));
  auto at_line = query(5);
  // This is the offset where a2 begins. The cursor is exclusive, so the page holds what lies
  // before it, which is a1 alone.
  at_line.before_byte = line_of(a1).size();
  auto first = read_newest_first(log, at_line);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(ids_of(*first), std::vector<std::string>{"a1"});
}

struct FieldsCase {
  const char* name;
  std::vector<std::string> fields;
  std::optional<std::string> participant;
  json expected;  // every page's records, newest first
};

class OnlyFields : public ::testing::TestWithParam<FieldsCase> {};

// An index of the log: each record cut down to the asked fields it has.
TEST_P(OnlyFields, EachRecordKeepsOnlyTheAskedFieldsItHas) {
  const auto& c = GetParam();
  test_support::TempDir dir;
  const fs::path log = dir.path() / "sessions.jsonl";
  {
    std::ofstream out(log, std::ios::binary);
    for (const auto& line : mixed) out << line;
    // The null startedAt checks that a field holding null counts as present, and trials that a
    // field nobody asked for is cut away.
    out << R"({"id":"n1","participantId":"p1","trials":[{"t":1}],"startedAt":null})" << '\n';
  }
  auto q = query(2, c.participant);
  // An empty list still counts as a choice: NoFields expects bare {} records, while the queries
  // above that leave fields alone get their ids back.
  q.fields = c.fields;
  json records = json::array();
  for (int pages = 0; pages < 100; ++pages) {
    auto page = read_newest_first(log, q);
    ASSERT_TRUE(page) << page.error();
    for (const auto& r : page->at("sessions")) records.push_back(r);
    if (page->at("nextBefore").is_null()) break;
    q.before_byte = page->at("nextBefore").get<std::uint64_t>();
  }
  EXPECT_EQ(records, c.expected);
}

// The participant filter sees the full record before it is cut, so it works although participantId
// is not among the asked fields. A record with none of the fields stays in the page as {}: p2 has
// b1 and b2, hence two of them. A field that is missing, like recordKind, is left out and not
// filled with null.
INSTANTIATE_TEST_SUITE_P(
    Logs, OnlyFields,
    ::testing::Values(
        FieldsCase{"Ids",
                   {"id"},
                   std::nullopt,
                   json::parse(R"([{"id":"n1"},{"id":"a3"},{"id":"b2"},{"id":"a2"},{"id":"b1"},{"id":"a1"}])")},
        FieldsCase{"OneParticipantSeveralFields",
                   {"id", "task", "startedAt", "recordKind"},
                   "p1",
                   json::parse(R"([{"id":"n1","startedAt":null},{"id":"a3","task":"rhythm"},
                                   {"id":"a2","task":"rhythmDrum"},{"id":"a1","task":"rhythm"}])")},
        FieldsCase{"NoneOfThem", {"missing"}, "p2", json::parse(R"([{},{}])")},
        FieldsCase{"NoFields", {}, "p2", json::parse(R"([{},{}])")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewestFirstPage, TheAccountsPageComesFromItsOwnFolder) {
  test_support::TempDir dir;
  TrainingFiles files(dir.path());
  for (const auto& r : {a1, b1, a2}) {
    ASSERT_TRUE(files.append_session("acc", json::parse(line_of(r))));
  }
  // The limit counts matches and not lines read: b1 lies between the two p1 rounds, yet both fit
  // into a page of 2.
  auto page = files.read_newest_first("acc", query(2, "p1"));
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(ids_of(*page), (std::vector<std::string>{"a2", "a1"}));
  // An id that would climb out of the folder is an error, whereas an unknown but valid account
  // reads as an empty page.
  EXPECT_FALSE(files.read_newest_first("../acc", query(2)));
  auto none = files.read_newest_first("other", query(2));
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->at("sessions").empty());
}

TEST(NewestFirstPage, AsksForTheMetaFileBesideTheLog) {
  struct Case {
    const char* name;
    bool with_meta;
    std::optional<json> meta;  // written to the folder when set
    bool has_log;
    // Keeps a missing key apart from a JSON null: null means that the meta file was asked for but
    // does not exist.
    std::optional<json> expected;  // the answer's "meta"; none: no such key
  };
  const json people = {{"participants", json::array({{{"id", "p1"}}})}};
  const Case cases[] = {
      {"not asked", false, people, true, std::nullopt},
      {"asked", true, people, true, people},
      {"asked, no meta file", true, std::nullopt, true, json(nullptr)},
      {"asked, no log", true, people, false, people},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no log or meta file is left over from the one before.
    test_support::TempDir dir;
    TrainingFiles files(dir.path());
    if (c.has_log) {
      ASSERT_TRUE(files.append_session("acc", json::parse(line_of(a1))));
    }
    if (c.meta) {
      ASSERT_TRUE(files.write_meta("acc", *c.meta));
    }
    auto q = query(5);
    q.with_meta = c.with_meta;
    auto page = files.read_newest_first("acc", q);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->contains("meta"), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(page->at("meta"), *c.expected);
    }
    EXPECT_EQ(ids_of(*page), c.has_log ? std::vector<std::string>{"a1"} : std::vector<std::string>{});
  }
}

TEST(NewestFirstPage, AnUnreadableMetaFileFailsTheAnswer) {
  test_support::TempDir dir;
  TrainingFiles files(dir.path());
  ASSERT_TRUE(files.append_session("acc", json::parse(line_of(a1))));
  ASSERT_TRUE(files.write_meta("acc", json::object()));
  // Written directly because write_meta takes a json value and could not produce broken text. The
  // calls above have already created the account's folder.
  std::ofstream(TrainingFiles::root_dir(dir.path()) / "acc" / kMetaName, std::ios::binary | std::ios::trunc) << "{broken";
  auto q = query(5);
  q.with_meta = true;
  EXPECT_FALSE(files.read_newest_first("acc", q));
  // The same folder answers again once the meta file is not asked for, so its damage does not
  // block the rounds.
  q.with_meta = false;
  EXPECT_TRUE(files.read_newest_first("acc", q));
}

}  // namespace
}  // namespace app
