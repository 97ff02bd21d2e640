/*
 * Tests a store that keeps an account's rounds as JSON lines in a log, with a meta file beside it.
 * The cases write through TrainingFiles, or put raw bytes straight into the log to imitate a crash
 * or damage, then read back through account_answer and compare both the answer and what is left on
 * disk. A read can change the disk: it cuts off a torn tail and moves damaged lines to another
 * file, so the order of appends, raw writes and reads matters. The log runs oldest first, while
 * answers list sessions newest first.
 */
#include "app/training_store.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "app/damaged_log_lines.hpp"
#include "shell/file_io.hpp"
#include "support/account_answer.hpp"
#include "support/full_disk.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
using test_support::account_answer;
namespace fs = std::filesystem;
using shell::json;

// The paging cases depend on the size of this record: with a three-character id it dumps to 62
// bytes, so it takes 63 in the log with its newline. Changing a field here means changing their
// byte limits too.
json session(const std::string& id) {
  return json{{"id", id}, {"task", "rhythm"}, {"trials", json::array({{{"timingErrorMs", 1.25}}})}};
}

// An unreadable file gives an empty string, so a comparison with expected text fails instead of
// throwing.
std::string read_text(const fs::path& p) { return shell::read_whole_file(p).value_or(""); }

std::vector<std::string> ids_of(const json& account) {
  std::vector<std::string> ids;
  for (const auto& s : account.at("sessions")) ids.push_back(s.at("id").get<std::string>());
  return ids;
}

mode_t mode_of(const fs::path& p) {
  // Zeroed first, so when stat fails the result is mode 0, which matches neither 0600 nor 0700.
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Masks out the file type bits, which st_mode carries along with the permissions; a private
  // regular file then compares equal to plain 0600.
  return st.st_mode & 07777;
}

// Runs `attempt` on a full disk (holds_on_a_full_disk); true when it failed
// with an error `expected` accepts.
bool fails_on_a_full_disk(rlim_t max_bytes, const std::function<shell::Result<json>()>& attempt,
                          const std::function<bool(const std::string&)>& expected) {
  // The attempt has to run inside the callback, while the size limit holds. `!result` is tested
  // first, so the error is read from a failed attempt and a success simply gives false.
  return test_support::holds_on_a_full_disk(max_bytes, [&] {
    auto result = attempt();
    return !result && expected(result.error());
  });
}

class TrainingStoreTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  // Has to stay below `dir`: members are initialised in declaration order, and this one needs the
  // folder's path.
  TrainingFiles files{dir.path()};
  fs::path log_of(const std::string& id) {
    return TrainingFiles::root_dir(dir.path()) / id / kSessionLogName;
  }
};

// Absence is a successful answer with `exists` false, not an error, so callers can tell a new
// account from a failed read.
TEST_F(TrainingStoreTest, AnAccountWithoutFilesReadsAsAbsent) {
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->at("exists").get<bool>());
  EXPECT_TRUE(read->at("sessions").empty());
  EXPECT_TRUE(read->at("meta").is_null());
}

TEST_F(TrainingStoreTest, AppendedSessionsReadBackNewestFirstInPrivateFiles) {
  for (const char* id : {"s-1", "s-2", "s-3"}) {
    auto appended = files.append_session("acc", session(id));
    // ASSERT leaves the test on failure, which keeps the next line from reading a value out of a
    // failed result.
    ASSERT_TRUE(appended) << appended.error();
    EXPECT_TRUE(appended->at("verified").get<bool>());
  }
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(ids_of(*read), (std::vector<std::string>{"s-3", "s-2", "s-1"}));
  EXPECT_EQ(read->at("sessions")[0], session("s-3"));  // doubles and key order survive
  EXPECT_EQ(mode_of(log_of("acc")), 0600u);
  EXPECT_EQ(mode_of(log_of("acc").parent_path()), 0700u);
  const std::string log = read_text(log_of("acc"));
  // Three records give three newlines, the last one included. That closing newline is what tells a
  // whole last line from a torn one.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
}

TEST_F(TrainingStoreTest, AccountIdsThatCouldLeaveTheFolderAreRefused) {
  // The explicit length 3 keeps the NUL inside the id; built from the literal alone, the string
  // would end at "a".
  const std::string bad[] = {
      "", "..", ".", "a/b", "../x", std::string("a\0b", 3), "a b", "ä", std::string(129, 'a')};
  // Appending, reading, writing meta and replacing are each tried, since each of them turns the id
  // into a path.
  for (const auto& id : bad) {
    EXPECT_FALSE(files.append_session(id, session("s"))) << id;
    EXPECT_FALSE(account_answer(files, id)) << id;
    EXPECT_FALSE(files.write_meta(id, json::object())) << id;
    EXPECT_FALSE(files.replace_account(id, json::array(), json::object(), false)) << id;
  }
  // Where an unchecked id would have landed: "../x" climbs out of the training folder to `dir`/x,
  // and "a/b" would create training/a.
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "training" / "a"));
}

TEST_F(TrainingStoreTest, ATornLastLineIsDroppedAndLaterSavesWork) {
  ASSERT_TRUE(files.append_session("acc", session("s-1")));
  {
    // The inner block closes the stream, so the half line is on disk before the read below.
    std::ofstream out(log_of("acc"), std::ios::app);
    // Written without a newline, as if the process had died in the middle of a save. With a
    // newline the same text would count as a damaged whole line and be set aside instead.
    out << R"({"id":"s-torn","tri)";
  }
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->at("tornLineDropped").get<bool>());
  EXPECT_EQ(ids_of(*read), std::vector<std::string>{"s-1"});
  // Checks the file and not the answer: the read also cut the torn bytes off the log, back to the
  // end of s-1.
  EXPECT_EQ(read_text(log_of("acc")).back(), '\n');

  // Torn again, then appended to without a read in between.
  { std::ofstream(log_of("acc"), std::ios::app) << "{\"id\":"; }
  // The append has to drop the tail itself. Written straight after `{"id":`, the new record would
  // share a line with the fragment and be unreadable.
  auto appended = files.append_session("acc", session("s-2"));
  ASSERT_TRUE(appended) << appended.error();
  EXPECT_TRUE(appended->at("tornLineDropped").get<bool>());
  EXPECT_EQ(ids_of(*account_answer(files, "acc")), (std::vector<std::string>{"s-2", "s-1"}));
}

// What the files beside the log that hold set-aside lines hold, together.
std::string set_aside_text(const fs::path& folder) {
  std::vector<fs::path> files;  // named by time, so in name order
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(kDamagedLinesPrefix)) files.push_back(entry.path());
  }
  // directory_iterator gives entries in no particular order, so without the sort the joined text
  // could differ between runs.
  std::sort(files.begin(), files.end());
  std::string all;
  for (const auto& file : files) all += read_text(file);
  return all;
}

struct DamageCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores but no spaces
  // or hyphens.
  const char* name;
  std::vector<std::string> lines;   // the log, oldest first; "s-N" a record, anything else as written
  std::vector<std::string> stored;  // the ids read back, newest first
  json set_aside;                   // the lines set aside: [{line, startedAt}]
};

class TrainingStoreDamage : public TrainingStoreTest, public ::testing::WithParamInterface<DamageCase> {};

// A whole line that holds no record was acknowledged once: it is kept in a
// file beside the log, and the rest of the account reads and takes new rounds.
TEST_P(TrainingStoreDamage, AWholeDamagedLineIsSetAsideAndTheRestReads) {
  std::string log;
  std::string damaged;
  for (const auto& line : GetParam().lines) {
    // The "s-" prefix decides: such an entry is expanded to a full session record, and other text
    // goes into the log unchanged.
    const bool record = line.starts_with("s-");
    log += (record ? session(line).dump() : line) + "\n";
    // Blank lines are left out of the expected text, since they count as no damage. They still
    // count when lines are numbered.
    if (!record && !line.empty()) damaged += line + "\n";
  }
  fs::create_directories(log_of("acc").parent_path());
  // Written past append_session, because that takes records and could not produce a damaged line.
  ASSERT_TRUE(shell::replace_file_atomically(log_of("acc"), log));

  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(ids_of(*read), GetParam().stored);
  EXPECT_FALSE(read->at("tornLineDropped").get<bool>());
  ASSERT_TRUE(read->at("setAside").is_object()) << read->dump();
  EXPECT_EQ(read->at("setAside").at("lines"), GetParam().set_aside);
  const fs::path aside = read->at("setAside").at("file").get<std::string>();
  EXPECT_EQ(aside.parent_path(), log_of("acc").parent_path());
  EXPECT_TRUE(aside.filename().string().starts_with(kDamagedLinesPrefix)) << aside;
  // The set-aside file holds the original bytes with their newlines, in log order, so nothing of
  // what was once acknowledged is altered.
  EXPECT_EQ(read_text(aside), damaged);
  EXPECT_EQ(mode_of(aside), 0600u);

  // The log is whole again: the next read sets nothing aside, appends go on.
  ASSERT_TRUE(files.append_session("acc", session("s-new")));
  auto again = account_answer(files, "acc");
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->at("setAside").is_null());
  EXPECT_EQ(ids_of(*again).front(), "s-new");
  EXPECT_EQ(ids_of(*again).size(), GetParam().stored.size() + 1);

  // A later damage is kept as well; nothing set aside before is lost.
  { std::ofstream(log_of("acc"), std::ios::app) << "{\"later\n"; }
  ASSERT_TRUE(files.append_session("acc", session("s-last")));
  ASSERT_TRUE(account_answer(files, "acc"));
  // The joined text has the older damage first, so the second read added to what was kept and did
  // not overwrite it.
  EXPECT_EQ(set_aside_text(log_of("acc").parent_path()), damaged + "{\"later\n");
}

INSTANTIATE_TEST_SUITE_P(
    Logs, TrainingStoreDamage,
    ::testing::Values(
        DamageCase{"InTheMiddle",
                   {"s-1", "not json", "s-2"},
                   {"s-2", "s-1"},
                   json::parse(R"([{"line":2,"startedAt":null}])")},
        DamageCase{"TheLastWholeLine",
                   {"s-1", R"({"id":"s-2","startedAt":"2024-05-01T08:05:00.000Z","tri)"},
                   {"s-1"},
                   json::parse(R"([{"line":2,"startedAt":"2024-05-01T08:05:00.000Z"}])")},
        DamageCase{"NotAnObject", {"[1,2]", "s-1"}, {"s-1"}, json::parse(R"([{"line":1,"startedAt":null}])")},
        DamageCase{"SeveralWithBlankLines",
                   {"s-1", "", "{\"startedAt\": \"2024-01-02\"", "s-2", "\x01\xff", "s-3"},
                   {"s-3", "s-2", "s-1"},
                   json::parse(R"([{"line":3,"startedAt":"2024-01-02"},{"line":5,"startedAt":null}])")}),
    [](const auto& info) { return std::string(info.param.name); });

// Without room for the set-aside file the line stays where it is and the
// read fails, naming it.
TEST_F(TrainingStoreTest, ADamagedLineThatCannotBeSetAsideStaysAndFailsTheRead) {
  ASSERT_TRUE(files.append_session("acc", session("s-1")));
  { std::ofstream(log_of("acc"), std::ios::app) << "not json\n"; }
  ASSERT_TRUE(files.append_session("acc", session("s-2")));
  const std::string before = read_text(log_of("acc"));
  EXPECT_TRUE(fails_on_a_full_disk(
      4, [&] { return account_answer(files, "acc"); },
      [](const std::string& error) { return error.find("第 2 行") != std::string::npos; }));
  // The log must be unchanged to the byte: removing the line before its copy is stored would lose
  // it.
  EXPECT_EQ(read_text(log_of("acc")), before);
}

// Reads the account page by page, as the page's loader does; the pages' sessions newest first.
struct PagedRead {
  std::vector<std::string> ids;
  // In the order they were read, so the oldest records are in the first page, the opposite of
  // `ids`.
  std::vector<json> pages;
  bool torn = false;
};

shell::Result<PagedRead> read_in_pages(const TrainingFiles& files, const std::string& id,
                                       std::uint64_t max_bytes) {
  PagedRead out;
  // Bytes count from 0 and lines from 1, so this is the very start of the log.
  TrainingFiles::LogPage page{0, 1, max_bytes};
  std::vector<std::vector<std::string>> oldest_page_first;
  // The bound ends the loop even if a page hands back its own start as the next one.
  for (int guard = 0; guard < 1000; ++guard) {
    auto read = account_answer(files, id, page);
    if (!read) return shell::fail(read.error());
    out.torn = out.torn || read->at("tornLineDropped").get<bool>();
    oldest_page_first.push_back(ids_of(*read));
    out.pages.push_back(*read);
    if (read->at("nextByte").is_null()) break;
    // Byte and line have to move together: the byte says where to read on, and the line keeps the
    // numbers given for damaged lines counted from the start of the log.
    page.from_byte = read->at("nextByte").get<std::uint64_t>();
    page.from_line = read->at("nextLine").get<std::uint64_t>();
  }
  // Pages run oldest to newest but list their own sessions newest first, so they are joined from
  // the last page back. Pages [s-2, s-1], [s-4, s-3], [s-5] give s-5, s-4, s-3, s-2, s-1.
  for (auto it = oldest_page_first.rbegin(); it != oldest_page_first.rend(); ++it)
    out.ids.insert(out.ids.end(), it->begin(), it->end());
  return out;
}

struct PagingCase {
  const char* name;
  // The limit is soft: a line longer than this still comes back whole, alone in its page, or the
  // reader could not get past it.
  std::uint64_t max_bytes;
  bool torn_tail;
};

class TrainingStorePaging : public TrainingStoreTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(TrainingStorePaging, PagesAssembleTheWholeLogInBoundedPieces) {
  const std::vector<std::string> newest_first{"s-5", "s-4", "s-3", "s-2", "s-1"};
  for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it)
    ASSERT_TRUE(files.append_session("acc", session(*it)));
  ASSERT_TRUE(files.write_meta("acc", {{"participants", json::array()}}));
  if (GetParam().torn_tail) std::ofstream(log_of("acc"), std::ios::app) << R"({"id":"s-torn")";
  // 62 bytes of JSON and the newline, 63 in all; the other ids are as long, so one figure serves
  // for the five lines.
  const auto line_bytes = session("s-1").dump().size() + 1;

  auto paged = read_in_pages(files, "acc", GetParam().max_bytes);
  ASSERT_TRUE(paged) << paged.error();
  EXPECT_EQ(paged->ids, newest_first);
  EXPECT_EQ(paged->torn, GetParam().torn_tail);
  EXPECT_EQ(read_text(log_of("acc")).back(), '\n');
  // Whole lines only; a page over the bound holds a single line.
  for (const auto& page : paged->pages) {
    const auto lines = page.at("sessions").size();
    // With a limit of 130 a page may hold two lines (126 bytes) but not three (189). With 1 or 62
    // the right side becomes 63, which allows a single line.
    EXPECT_TRUE(lines * line_bytes <= std::max<std::uint64_t>(GetParam().max_bytes, line_bytes))
        << page.dump();
  }
  // Meta comes with the first page only.
  EXPECT_EQ(paged->pages.front().at("meta"), json::parse(R"({"participants":[]})"));
  for (std::size_t i = 1; i < paged->pages.size(); ++i) EXPECT_TRUE(paged->pages[i].at("meta").is_null());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TrainingStorePaging,
    ::testing::Values(PagingCase{"SmallerThanALine", 1, false}, PagingCase{"ALineLessAByte", 62, false},
                      PagingCase{"ExactlyALine", 63, false}, PagingCase{"TwoLinesAndABit", 130, false},
                      PagingCase{"AllAtOnce", 1 << 20, false}, PagingCase{"SmallerThanALineTorn", 1, true},
                      PagingCase{"TwoLinesAndABitTorn", 130, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer sent as text, its session lines as the log holds them, is the
// value the parsed read gives, whatever the lines hold and wherever a page starts.
TEST_F(TrainingStoreTest, TheTextAnswerHoldsWhatTheParsedReadGives) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    // Without a value the whole log is read at once. With 20, a line of 13 bytes fits but two (26)
    // do not, so pages start at bytes 0, 13 and 26.
    std::optional<std::uint64_t> page_bytes;
  } cases[] = {
      {"no log", {}, std::nullopt},
      {"plain records", {R"({"id":"s-1","bpm":60})", R"({"id":"s-2","bpm":60.5})"}, std::nullopt},
      {"non-ASCII, escapes and spaces",
       {R"({"id":"s-1","note":"小红 \u00e9\ud83d\ude00 \"q\" \n"})",
        R"( { "id" : "s-2" , "a" : [ 1 , { } ] } )"},
       std::nullopt},
      {"numbers written in other ways",
       {R"({"id":"s-1","n":[1.0,-0,1e2,1E-2,12345678901234567890,0.1]})"},
       std::nullopt},
      {"a repeated key", {R"({"id":"s-1","id":"s-2"})"}, std::nullopt},
      {"blank lines", {R"({"id":"s-1"})", "", R"({"id":"s-2"})", ""}, std::nullopt},
      {"a page inside the log", {R"({"id":"s-1"})", R"({"id":"s-2"})", R"({"id":"s-3"})"}, 20},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so no log is carried over from the one before.
    const test_support::TempDir here;
    const TrainingFiles local{here.path()};
    if (!c.lines.empty()) {
      const fs::path log = TrainingFiles::root_dir(here.path()) / "acc" / kSessionLogName;
      fs::create_directories(log.parent_path());
      std::ofstream out(log);
      for (const auto& line : c.lines) out << line << '\n';
    }
    for (std::uint64_t from = 0, line = 1;;) {
      const TrainingFiles::LogPage page{from, line, c.page_bytes};
      auto lines = local.read_account_lines("acc", page);
      ASSERT_TRUE(lines) << c.what << ": " << lines.error();
      auto parsed = account_answer(local, "acc", page);
      ASSERT_TRUE(parsed) << c.what << ": " << parsed.error();
      // Both sides are compared as parsed values, so spacing and escapes may differ in the text,
      // while a repeated key or an unusual number must come out the same.
      EXPECT_EQ(json::parse(encode_account_lines(*lines)), *parsed) << c.what;
      // An unpaged answer may lack the key altogether, while a paged one carries null at the end
      // of the log; both stop the loop.
      if (!parsed->contains("nextByte") || parsed->at("nextByte").is_null()) break;
      from = parsed->at("nextByte").get<std::uint64_t>();
      line = parsed->at("nextLine").get<std::uint64_t>();
    }
  }
}

TEST_F(TrainingStoreTest, PagedReadsOfAnEmptyOrMissingLogEndAtOnce) {
  auto missing = account_answer(files, "acc", {0, 1, 64});
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_FALSE(missing->at("exists").get<bool>());
  EXPECT_TRUE(missing->at("nextByte").is_null());

  fs::create_directories(log_of("acc").parent_path());
  // Opening and closing creates a file of zero bytes, which makes the account exist although it
  // has no sessions.
  std::ofstream(log_of("acc")).close();
  auto empty = account_answer(files, "acc", {0, 1, 64});
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->at("exists").get<bool>());
  EXPECT_TRUE(empty->at("sessions").empty());
  EXPECT_TRUE(empty->at("nextByte").is_null());
}

TEST_F(TrainingStoreTest, PagedReadsSetDamageAsideByItsLineAndRefuseAStartInsideALine) {
  ASSERT_TRUE(files.append_session("acc", session("s-1")));
  { std::ofstream(log_of("acc"), std::ios::app) << "not json\n"; }
  ASSERT_TRUE(files.append_session("acc", session("s-2")));
  ASSERT_TRUE(files.append_session("acc", session("s-3")));
  // A limit of 1 puts each line in a page of its own, so the damaged one is met in the middle of a
  // paged read.
  auto paged = read_in_pages(files, "acc", 1);
  ASSERT_TRUE(paged) << paged.error();
  EXPECT_EQ(paged->ids, (std::vector<std::string>{"s-3", "s-2", "s-1"}));
  json set_aside = json::array();
  for (const auto& page : paged->pages) {
    if (!page.at("setAside").is_null()) set_aside.push_back(page.at("setAside").at("lines"));
  }
  // The outer array has one entry per page that reported damage. A single entry shows that the
  // line was set aside once, under its number in the whole log.
  EXPECT_EQ(set_aside, json::parse(R"([[{"line":2,"startedAt":null}]])"));
  EXPECT_EQ(set_aside_text(log_of("acc").parent_path()), "not json\n");

  // Byte 5 is inside the first 63-byte line and 100000 is past the end. Neither is a line start,
  // so the read is refused with a message saying the log has changed, instead of returning part of
  // a record.
  for (std::uint64_t from : {std::uint64_t{5}, std::uint64_t{100000}}) {
    auto read = account_answer(files, "acc", {from, 1, 64});
    ASSERT_FALSE(read) << from;
    EXPECT_NE(read.error().find("已改变"), std::string::npos) << read.error();
  }
}

TEST_F(TrainingStoreTest, MetaIsReplacedWholeWithThePreviousVersionKept) {
  const json v1 = {{"participants", json::array({{{"id", "p-1"}}})}};
  const json v2 = {{"participants", json::array()}};
  ASSERT_TRUE(files.write_meta("acc", v1));
  ASSERT_TRUE(files.write_meta("acc", v2));
  const fs::path folder = log_of("acc").parent_path();
  EXPECT_EQ(json::parse(read_text(folder / kMetaName)), v2);
  EXPECT_EQ(json::parse(read_text(folder / kMetaBackupName)), v1);
  auto read = account_answer(files, "acc");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->at("exists").get<bool>());
  EXPECT_EQ(read->at("meta"), v2);
  // Meta has to be an object; an array is refused.
  EXPECT_FALSE(files.write_meta("acc", json::array()));
}

TEST_F(TrainingStoreTest, LegacyDataGoesToOneAccountOnly) {
  const fs::path root = TrainingFiles::root_dir(dir.path());
  fs::create_directories(root);
  // The old format nests its data under "primary", and that inner object is what an account is
  // offered.
  const json legacy = {
      {"primary", {{"participants", json::array()}, {"sessions", json::array({session("old")})}}}};
  ASSERT_TRUE(shell::replace_file_atomically(root / kLegacyName, legacy.dump()));

  auto first = account_answer(files, "acc-1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->at("legacy"), legacy.at("primary"));
  // The last argument claims the legacy data for this account. From then on acc-2 is offered
  // nothing, and its own claim fails.
  ASSERT_TRUE(files.replace_account("acc-1", json::array({session("old")}), json::object(), true));
  EXPECT_TRUE(account_answer(files, "acc-2")->at("legacy").is_null());
  EXPECT_FALSE(files.replace_account("acc-2", json::array(), json::object(), true));
  // The owner may claim again (a crash after the claim and before its files).
  EXPECT_TRUE(files.replace_account("acc-1", json::array({session("old")}), json::object(), true));
  EXPECT_EQ(ids_of(*account_answer(files, "acc-1")), std::vector<std::string>{"old"});
}

TEST_F(TrainingStoreTest, ReplacingTheAccountRewritesTheLog) {
  ASSERT_TRUE(files.append_session("acc", session("s-1")));
  ASSERT_TRUE(files.append_session("acc", session("s-2")));
  // The sessions are passed newest first, as answers list them, and read back in that order. s-2
  // is not in the array, so it is gone: this replaces and does not merge.
  ASSERT_TRUE(
      files.replace_account("acc", json::array({session("s-3"), session("s-1")}), json::object(), false));
  EXPECT_EQ(ids_of(*account_answer(files, "acc")), (std::vector<std::string>{"s-3", "s-1"}));
  EXPECT_FALSE(files.replace_account("acc", json::array({1}), json::object(), false));
}

// A full disk: the file may not grow. The failing save reports failure and
// leaves no partial line; the next save works once there is room again.
TEST_F(TrainingStoreTest, AFullDiskFailsTheSaveAndLeavesTheLogWhole) {
  ASSERT_TRUE(files.append_session("acc", session("s-1")));
  const auto before = read_text(log_of("acc"));
  // The log holds 63 bytes and may grow by 10, so the next 63-byte record breaks off partway.
  // Those bytes have to be taken back for the log to equal `before`.
  EXPECT_TRUE(fails_on_a_full_disk(
      before.size() + 10, [&] { return files.append_session("acc", session("s-2")); },
      [](const std::string& error) { return error.starts_with("训练记录写入失败"); }));
  EXPECT_EQ(read_text(log_of("acc")), before);
  ASSERT_TRUE(files.append_session("acc", session("s-3")));
  EXPECT_EQ(ids_of(*account_answer(files, "acc")), (std::vector<std::string>{"s-3", "s-1"}));
}

}  // namespace
}  // namespace app
