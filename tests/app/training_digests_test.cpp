/*
 * Exercises the file of digests kept beside an account's session log: one header line with a
 * version and a log length, then one line per digest with the length it belongs to. The tests
 * build an Account, append sessions or raw bytes, write digests, sometimes overwrite the digests
 * file by hand, and read it back. The rule behind them is that digests are given out while they
 * cover the log to its exact end and otherwise read as none. Each session line here is 29 bytes,
 * so two sessions make a log of 58 bytes and three one of 87.
 */
#include "app/training_digests.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "support/account_answer.hpp"
#include "support/full_disk.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
namespace fs = std::filesystem;
using shell::json;
using test_support::account_answer;

json session(const std::string& id) { return {{"id", id}, {"task", "rhythm"}}; }
// The accuracy is the same for all, so the id alone tells two digests apart.
json digest(const std::string& id) { return {{"of", id}, {"accuracy", 87.5}}; }

// Gives empty text for a missing file too, so a test that must tell the two apart checks for
// existence as well.
std::string read_text(const fs::path& p) { return shell::read_whole_file(p).value_or(""); }

// One account's folder in a folder of its own, so each case starts afresh.
struct Account {
  // Has to stay ahead of files, which is built from this folder's path; members are initialised in
  // the order they are declared.
  test_support::TempDir dir;
  TrainingFiles files{dir.path()};
  // Messages from appends whose digest could not be written. A digest that is left out because the
  // file does not cover the log adds none.
  std::vector<std::string> digest_failures;

  fs::path folder() const { return TrainingFiles::root_dir(dir.path()) / "acc"; }
  fs::path log() const { return folder() / kSessionLogName; }
  fs::path digests() const { return folder() / kDigestsName; }
  // Gives 0 for an account without a log, which is why write({}) works before anything was
  // appended.
  std::uint64_t log_bytes() const { return log_length(log()).value(); }

  // Appends a session, with a digest of `version` when one is given; the append itself must work.
  void append(const std::string& id, const json& with = nullptr, const std::string& version = "v1") {
    // The digest goes along with the session in one call, so the store can compare the digests
    // file with the log as it was before this append.
    auto appended = files.append_session(
        "acc", session(id),
        with.is_null() ? std::nullopt : std::optional<SessionDigest>(SessionDigest{version, with}),
        [&](const std::string& failure) { digest_failures.push_back(failure); });
    ASSERT_TRUE(appended) << appended.error();
  }
  // Goes past the store to plant torn or damaged lines. The stream is a temporary, so the bytes
  // are flushed and the file is closed at the end of the statement.
  void append_raw(const std::string& bytes) const { std::ofstream(log(), std::ios::app) << bytes; }
  // Digests of the named sessions, for the log as it is now.
  void write(const std::vector<std::string>& ids) const {
    json all = json::array();
    for (const auto& id : ids) all.push_back(digest(id));
    auto written = files.write_digests("acc", "v1", log_bytes(), all);
    // Two layers: the outer result tells whether the call worked, the inner bool whether the
    // digests were written, which is false when the length is not the log's.
    ASSERT_TRUE(written) << written.error();
    ASSERT_TRUE(*written);
  }
  // Digests that cannot be used come back as JSON null. A failed call gives a string instead, so
  // no test that expects null can pass because of an error.
  json read(const std::string& version = "v1", std::optional<std::uint64_t> from = std::nullopt) const {
    auto read = files.read_digests("acc", version, from);
    EXPECT_TRUE(read) << read.error();
    return read ? json::parse(read->text) : json("read failed");
  }
};

json digests_of(const std::vector<std::string>& ids) {
  json all = json::array();
  for (const auto& id : ids) all.push_back(digest(id));
  return all;
}

TEST(TrainingDigests, WrittenDigestsReadBackInOrderWhileTheyCoverTheLog) {
  Account empty;
  empty.write({});
  // An empty log still gets a header, for length 0. That makes "nothing to digest" an empty array,
  // distinct from the null of a missing file.
  EXPECT_EQ(read_text(empty.digests()), "{\"version\":\"v1\",\"to\":0}\n");
  EXPECT_EQ(empty.read(), json::array());

  Account account;
  account.append("s-1");
  account.append("s-2");
  // Handed over in the opposite order to the log, to show that the file keeps the order it was
  // given.
  account.write({"s-2", "s-1"});
  const std::string to = std::to_string(account.log_bytes());
  // Digests written together all carry the full length, 58 here, and not the end of their own
  // session. Appended ones carry the length after their append.
  EXPECT_EQ(read_text(account.digests()), "{\"version\":\"v1\",\"to\":" + to + "}\n{\"to\":" + to +
                                              ",\"digest\":" + digest("s-2").dump() + "}\n{\"to\":" + to +
                                              ",\"digest\":" + digest("s-1").dump() + "}\n");
  EXPECT_EQ(account.read(), digests_of({"s-2", "s-1"}));
}

// Lines written otherwise than this program writes them (keys in another
// order, spaces) read as what they hold.
TEST(TrainingDigests, DigestLinesOfAnotherShapeReadAsWhatTheyHold) {
  Account account;
  account.append("s-1");
  const auto to = std::to_string(account.log_bytes());
  ASSERT_TRUE(shell::replace_file_atomically(
      account.digests(), "{\"version\":\"v1\",\"to\":" + to + "}\n{\"digest\": " + digest("s-1").dump() +
                             ", \"to\": " + to + "}\n{ \"to\":" + to + ",\"digest\":{\"of\":\"s-9\"} }\n"));
  // The key order and the spaces make these lines differ from the written form byte for byte, so
  // they pass only if they are parsed as JSON when the quick comparison of shape fails.
  EXPECT_EQ(account.read(), json::parse(R"([)" + digest("s-1").dump() + R"(,{"of":"s-9"}])"));
}

// A file that does not hold what the log holds now reads as none, never as an error.
TEST(TrainingDigests, AFileThatIsStaleOrDamagedReadsAsNone) {
  // Each change starts from a good file for 58 bytes of log and spoils one thing. The version is
  // what the read asks for, which lets the second case leave the file untouched.
  const struct {
    const char* what;
    std::function<void(Account&)> change;
    const char* version;
  } cases[] = {
      {"missing", [](Account& a) { fs::remove(a.digests()); }, "v1"},
      {"of another version", [](Account&) {}, "v2"},
      {"behind the log", [](Account& a) { a.append("s-3"); }, "v1"},
      {"a line that is not JSON",
       [](Account& a) {
         // Cuts the two closing braces and the newline and puts the newline back: the line ends
         // properly but its JSON is incomplete.
         const std::string text = read_text(a.digests());
         ASSERT_TRUE(shell::replace_file_atomically(a.digests(), text.substr(0, text.size() - 3) + "\n"));
       },
       "v1"},
      {"a last line without its newline",
       [](Account& a) {
         // Takes off the newline alone. The JSON is still complete, but a line without its newline
         // counts as cut short.
         const std::string text = read_text(a.digests());
         ASSERT_TRUE(shell::replace_file_atomically(a.digests(), text.substr(0, text.size() - 1)));
       },
       "v1"},
      {"a digest that is not an object",
       [](Account& a) {
         const auto to = std::to_string(a.log_bytes());
         ASSERT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + to + "}\n{\"to\":" + to + ",\"digest\":[1]}\n"));
       },
       "v1"},
      {"a digest cut short inside a line of the written shape",
       [](Account& a) {
         // Begins and ends just like a written line, so looking at its frame is not enough; the
         // digest inside has to be parsed to find the missing value.
         const auto to = std::to_string(a.log_bytes());
         ASSERT_TRUE(shell::replace_file_atomically(
             a.digests(),
             "{\"version\":\"v1\",\"to\":" + to + "}\n{\"to\":" + to + ",\"digest\":{\"of\":}}\n"));
       },
       "v1"},
      {"a header without its version",
       [](Account& a) {
         ASSERT_TRUE(
             shell::replace_file_atomically(a.digests(), "{\"to\":" + std::to_string(a.log_bytes()) + "}\n"));
       },
       "v1"},
      {"lines whose lengths go back",
       [](Account& a) {
         // The lengths run 58, 1, 58. The last one fits the log, so the damage shows in the order
         // alone.
         const auto to = std::to_string(a.log_bytes());
         ASSERT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + to + "}\n{\"to\":1,\"digest\":{}}\n{\"to\":" + to +
                              ",\"digest\":{}}\n"));
       },
       "v1"},
      {"ahead of the log",
       [](Account& a) {
         // With a log of 58 bytes the header claims 68, as if the log had lost records since.
         ASSERT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + std::to_string(a.log_bytes() + 10) + "}\n"));
       },
       "v1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    account.append("s-1");
    account.append("s-2");
    account.write({"s-2", "s-1"});
    c.change(account);
    EXPECT_EQ(account.read(c.version), nullptr);
  }
}

// A long history's page reads the digests a part at a time: the parts make up
// the whole list, each answer tells the file's count and what it covers, and
// only the lines asked for (and the last) are checked.
TEST(TrainingDigests, APartOfTheDigestsIsReadAndCheckedAlone) {
  Account account;
  for (const char* id : {"s-1", "s-2", "s-3"}) account.append(id);
  account.write({"s-1", "s-2", "s-3"});
  // These two lines carry 116 and 145, while the first three all carry 87.
  for (const char* id : {"s-4", "s-5"}) account.append(id, digest(id));
  const auto part = [&](std::uint64_t skip, std::uint64_t count) {
    return account.files.read_digests("acc", "v1", std::nullopt, DigestsWindow{skip, count}).value();
  };
  json parts = json::array();
  // Starts at 0, 2 and 4. The last window asks for two digests and gets the one that is left.
  for (std::uint64_t skip = 0; skip < 5; skip += 2) {
    const auto read = part(skip, 2);
    EXPECT_EQ(read.total, 5U);
    EXPECT_EQ(read.to, account.log_bytes());
    for (const auto& d : json::parse(read.text)) parts.push_back(d);
  }
  EXPECT_EQ(parts, digests_of({"s-1", "s-2", "s-3", "s-4", "s-5"}));
  // Starting at the end of the list is no error and gives an empty array, which a reader can take
  // as the end.
  EXPECT_EQ(json::parse(part(5, 2).text), json::array());

  // A damaged second line: the parts without it still read, the one with it does not.
  std::string text = read_text(account.digests());
  // Finds the first mention of s-2, which is in the second digest line, since the header names no
  // session.
  const auto second = text.find("s-2");
  // The additional quote breaks that line's JSON and lengthens it by a byte; the other lines keep
  // their text.
  text.replace(second, 3, "s-2\"");
  ASSERT_TRUE(shell::replace_file_atomically(account.digests(), text));
  EXPECT_EQ(json::parse(part(2, 3).text), digests_of({"s-3", "s-4", "s-5"}));
  // The window holds a good and a damaged digest and gives neither, so a caller does not take half
  // a part for the whole.
  EXPECT_EQ(part(0, 2).text, "null");
  // Behind the log, no part reads.
  account.append("s-6");
  // This append brought no digest, so the file ends at 145 while the log is at 174. The window's
  // own lines are intact and still do not count.
  EXPECT_EQ(part(2, 3).text, "null");
}

// A page that counted the digests up to a length of the log asks for the rest
// from the last line of that length: the digest it checks, then the new ones.
TEST(TrainingDigests, DigestsFromALengthStartAtTheLastLineOfThatLength) {
  // Two lengths of the log to ask from: 58 and 87 for the sessions used here.
  struct Lengths {
    std::uint64_t whole;     // s-1 and s-2, their digests written whole
    std::uint64_t appended;  // then s-3, its digest appended
  };
  const struct {
    const char* what;
    // Gets the account so that a case can rewrite its files, and returns the length that the read
    // is then asked to start from.
    std::function<std::uint64_t(Account&, const Lengths&)> from;  // may change the files first
    json expected;
    // Most rows leave this out and get the version the file was written with.
    const char* version = "v1";
  } cases[] = {
      {"the length the file was written for", [](Account&, const Lengths& l) { return l.whole; },
       digests_of({"s-2", "s-3"})},
      {"an appended line's length", [](Account&, const Lengths& l) { return l.appended; },
       digests_of({"s-3"})},
      {"the length of a file written whole",
       [](Account& a, const Lengths& l) {
         // Once the file is rewritten at 87 bytes all three digests carry that length, so asking
         // from 87 gives the last of them, s-3, and not all three.
         a.write({"s-1", "s-2", "s-3"});
         return l.appended;
       },
       digests_of({"s-3"})},
      {"lines of another shape",
       [](Account& a, const Lengths& l) {
         const auto whole = std::to_string(l.whole);
         const auto appended = std::to_string(l.appended);
         EXPECT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + whole + "}\n{\"digest\": " + digest("s-2").dump() +
                              ", \"to\": " + whole + "}\n{ \"to\":" + appended +
                              ",\"digest\":" + digest("s-3").dump() + " }\n"));
         return l.whole;
       },
       digests_of({"s-2", "s-3"})},
      {"a length no line was written for", [](Account&, const Lengths& l) { return l.whole - 1; }, nullptr},
      {"a length past the log", [](Account&, const Lengths& l) { return l.appended + 1; }, nullptr},
      {"another version", [](Account&, const Lengths& l) { return l.whole; }, nullptr, "v2"},
      {"a file behind the log",
       [](Account& a, const Lengths& l) {
         // Adds a session without a digest: the file still ends at 87 but the log is longer, so
         // even a length that is in the file gets nothing.
         a.append("s-4");
         return l.whole;
       },
       nullptr},
      // Counted already when the page asks from past it: only the lines since are read.
      {"a damaged line before the one asked from",
       [](Account& a, const Lengths& l) {
         // The spoiled line belongs to 58 and the question starts at 87, so it is never looked at
         // and the good line after it is returned.
         const auto whole = std::to_string(l.whole);
         EXPECT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + whole + "}\n{\"to\":" + whole +
                              ",\"digest\":[1]}\n{\"to\":" + std::to_string(l.appended) +
                              ",\"digest\":" + digest("s-3").dump() + "}\n"));
         return l.appended;
       },
       digests_of({"s-3"})},
      {"a damaged line since",
       [](Account& a, const Lengths& l) {
         // The same damage placed on the later line: asked from 58, the read has to pass over it
         // and gives none.
         const auto whole = std::to_string(l.whole);
         EXPECT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + whole + "}\n{\"to\":" + whole + ",\"digest\":" +
                              digest("s-2").dump() + "}\n{\"to\":" + std::to_string(l.appended) + ",\"digest\":[1]}\n"));
         return l.whole;
       },
       nullptr},
      {"lengths that shrink down the file",
       [](Account& a, const Lengths& l) {
         const auto line = [](std::uint64_t to, const char* id) {
           return "{\"to\":" + std::to_string(to) + ",\"digest\":" + digest(id).dump() + "}\n";
         };
         // The lengths run 58, 92, 87. Both the starting length and the final one are right, so
         // this is caught by comparing neighbouring lines.
         EXPECT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + std::to_string(l.whole) + "}\n" + line(l.whole, "s-2") +
                              line(l.appended + 5, "s-3") + line(l.appended, "s-4")));
         return l.whole;
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    account.append("s-1");
    account.append("s-2");
    account.write({"s-1", "s-2"});
    // The first length is taken before s-3 is appended; the second is filled in after it.
    Lengths lengths{account.log_bytes(), 0};
    account.append("s-3", digest("s-3"));
    lengths.appended = account.log_bytes();
    // Called before the read because it may rewrite the files. Inside the EXPECT the order of the
    // two calls would be harder to see.
    const auto from = c.from(account, lengths);
    EXPECT_EQ(account.read(c.version, from), c.expected);
  }
}

TEST(TrainingDigests, AnAppendWithADigestExtendsAFileThatCoveredTheLog) {
  Account account;
  // Writes the header for length 0. Without it the first append would find no file to extend, and
  // its digest would be left out.
  account.write({});  // an account without a log yet
  account.append("s-1", digest("s-1"));
  account.append("s-2", digest("s-2"));
  EXPECT_EQ(account.read(), digests_of({"s-1", "s-2"}));
  const std::string text = read_text(account.digests());
  EXPECT_TRUE(text.ends_with("{\"to\":" + std::to_string(account.log_bytes()) +
                             ",\"digest\":" + digest("s-2").dump() + "}\n"))
      << text;
  // A digest made by other code than the file's is not added: the file is stale then.
  const std::string before = read_text(account.digests());
  // The file stays at 58 bytes while the log goes to 87. It now reads as none for v1, which it no
  // longer covers, and for v2, which its header does not name.
  account.append("s-3", digest("s-3"), "v2");
  EXPECT_EQ(read_text(account.digests()), before);
  EXPECT_EQ(account.read(), nullptr);
  EXPECT_EQ(account.read("v2"), nullptr);
  // Leaving out a digest of another version is an expected outcome, so the failure callback stays
  // silent.
  EXPECT_TRUE(account.digest_failures.empty());
}

TEST(TrainingDigests, AnAppendWithADigestLeavesAFileThatDidNotCoverTheLog) {
  const struct {
    const char* what;
    std::function<void(Account&)> arrange;  // after s-1 was appended
  } cases[] = {
      {"no file", [](Account&) {}},
      {"behind the log",
       [](Account& a) {
         // The digests end at 29 and the log at 58. Adding the next digest would hide that s-2 has
         // none.
         a.write({"s-1"});
         a.append("s-2");
       }},
      {"a torn line that the append drops",
       [](Account& a) {
         // Adds 11 bytes without a newline. The digests cover 29 bytes but the log is at 40 when
         // the append begins, so the file does not match it.
         a.write({"s-1"});
         a.append_raw(R"({"id":"s-to)");
       }},
      {"a torn line that the digests covered",
       [](Account& a) {
         // Here the digests were written for all 40 bytes. The append drops the torn line, so the
         // log that they covered no longer exists.
         a.append_raw(R"({"id":"s-to)");
         a.write({"s-1"});
       }},
      {"a damaged last line",
       [](Account& a) {
         // The header matches the log's length, but the last line breaks off after its key. The
         // append must look at the last line and not trust the header.
         ASSERT_TRUE(shell::replace_file_atomically(
             a.digests(), "{\"version\":\"v1\",\"to\":" + std::to_string(a.log_bytes()) + "}\n{\"to\":\n"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    account.append("s-1");
    c.arrange(account);
    // Existence is compared apart from the text, because a missing file and an empty one both read
    // as empty text.
    const bool existed = fs::exists(account.digests());
    const std::string before = read_text(account.digests());
    account.append("s-new", digest("s-new"));
    EXPECT_EQ(fs::exists(account.digests()), existed);
    EXPECT_EQ(read_text(account.digests()), before);
    EXPECT_EQ(account.read(), nullptr);
    EXPECT_TRUE(account.digest_failures.empty());
    // Whatever became of the digest, the session itself is stored and comes first as the newest.
    EXPECT_EQ(account_answer(account.files, "acc")->at("sessions").front(), session("s-new"));
  }
}

// The log is what counts: a digest that cannot be written leaves the append
// done and the digests file as it was.
TEST(TrainingDigests, ADigestThatCannotBeWrittenLeavesTheAppendDoneAndTheFileWhole) {
  Account account;
  account.append("s-1");
  // The padding makes the digests file far larger than the log. A limit of its size plus 10 bytes
  // therefore stops the next digest line and leaves room for the log's 58 bytes.
  auto written = account.files.write_digests("acc", "v1", account.log_bytes(),
                                             json::array({{{"padding", std::string(2000, 'x')}}}));
  ASSERT_TRUE(written && *written);
  const std::string before = read_text(account.digests());
  // The callback appends under that limit and holds if just one failure was reported, so the
  // append went through and its digest did not.
  EXPECT_TRUE(test_support::holds_on_a_full_disk(before.size() + 10, [&] {
    account.append("s-2", digest("s-2"));
    return account.digest_failures.size() == 1;
  }));
  // Up to 10 bytes of the new line could still fit, so this also shows that no piece of it is left
  // at the end of the file.
  EXPECT_EQ(read_text(account.digests()), before);
  EXPECT_EQ(account_answer(account.files, "acc")->at("sessions").size(), 2u);

  // Nor does a digests file that cannot be opened fail the append.
  fs::remove(account.digests());
  // A folder under the file's name makes opening it fail, a different failure from a write that
  // runs out of room.
  fs::create_directory(account.digests());
  account.append("s-3", digest("s-3"));
  // One and not two, although the callback saw a failure as well: what it changes in memory does
  // not reach this object, while the files it wrote do.
  EXPECT_EQ(account.digest_failures.size(), 1u);
  EXPECT_EQ(account.read(), nullptr);
}

TEST(TrainingDigests, DigestsForALogOfAnotherLengthAreNotWritten) {
  Account account;
  account.append("s-1");
  account.write({"s-1"});
  const std::string before = read_text(account.digests());
  account.append("s-2");
  // With the log at 58 bytes these are 0, 57 and 59: far off, one too short and one too long. The
  // length has to match exactly.
  for (const std::uint64_t stale : {std::uint64_t{0}, account.log_bytes() - 1, account.log_bytes() + 1}) {
    auto written = account.files.write_digests("acc", "v1", stale, digests_of({"s-9"}));
    ASSERT_TRUE(written) << written.error();
    EXPECT_FALSE(*written) << stale;
    EXPECT_EQ(read_text(account.digests()), before) << stale;
  }

  // An account without files gets no folder from it either.
  Account none;
  // There is no log, so its length is 0 and a claim of 5 bytes cannot match.
  auto written = none.files.write_digests("acc", "v1", 5, json::array());
  ASSERT_TRUE(written) << written.error();
  EXPECT_FALSE(*written);
  EXPECT_FALSE(fs::exists(none.folder()));
}

TEST(TrainingDigests, DigestsThatAreNotAnArrayOfObjectsAreRefused) {
  Account account;
  // An object, an array holding a number, an array where one element of two is null, and a string
  // that merely looks like an array.
  for (const json& digests :
       {json::object(), json::array({1}), json::array({json::object(), nullptr}), json("[]")}) {
    // Tests the outer result, so the call itself fails here. The length 0 is right for this
    // account, which leaves the shape as the reason.
    EXPECT_FALSE(account.files.write_digests("acc", "v1", 0, digests)) << digests.dump();
  }
  EXPECT_FALSE(fs::exists(account.digests()));
  for (const json& bad : {json::array(), json(1)}) {
    EXPECT_FALSE(account.files.append_session("acc", session("s-1"), SessionDigest{"v1", bad})) << bad.dump();
  }
  // A bad digest fails the append before the session is stored, unlike a good digest that cannot
  // be written, which leaves the session in place.
  EXPECT_FALSE(fs::exists(account.log()));
}

// A rewritten log may grow back to the length the digests and the checkpoint
// counted from them covered: they go first.
TEST(TrainingDigests, RewritingTheLogRemovesTheFileAndTheCheckpoint) {
  // The arrange step runs before the digests are written, so they cover what it adds; the rewrite
  // step then has to make them go.
  const struct {
    const char* what;
    std::function<void(Account&)> arrange;  // after s-1 and s-2 were appended
    std::function<void(Account&)> rewrite;  // once the digests covered the log
  } cases[] = {
      {"replacing the account", [](Account&) {},
       [](Account& a) {
         // A log of the same length, other records.
         ASSERT_TRUE(a.files.replace_account("acc", json::array({session("s-4"), session("s-3")}),
                                             json::object(), false));
       }},
      {"setting damaged lines aside",
       [](Account& a) {
         // The damaged line lies between good ones. With 9 bytes for it the log is 58 + 9 + 29 =
         // 96 bytes long when the digests are written.
         a.append_raw("not json\n");
         a.append("s-3");
       },
       [](Account& a) {
         // Reading is what rewrites the log here: the damaged line is moved out, so even a read
         // can end the life of the digests.
         auto read = account_answer(a.files, "acc");
         ASSERT_TRUE(read) << read.error();
         ASSERT_TRUE(read->at("setAside").is_object());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    account.append("s-1");
    account.append("s-2");
    c.arrange(account);
    account.write({"s-1", "s-2"});
    // Written for the same length as the digests, so that both files exist before the rewrite and
    // their absence afterwards means something.
    auto checkpoint = account.files.write_checkpoint("acc", "v1", account.log_bytes(), json::object());
    ASSERT_TRUE(checkpoint && *checkpoint);
    c.rewrite(account);
    EXPECT_FALSE(fs::exists(account.digests()));
    EXPECT_EQ(account.read(), nullptr);
    EXPECT_FALSE(fs::exists(account.folder() / kRecordsCheckpointName));
    // Reading the removed checkpoint gives null and no error, so the caller simply starts counting
    // from the beginning.
    EXPECT_EQ(account.files.read_checkpoint("acc", "v1"), json(nullptr));
  }
}

// The page takes the last page's logBytes as what its whole read covered.
TEST(TrainingDigests, EveryPageOfAReadTellsTheLogsLengthAfterItsRepairs) {
  const struct {
    const char* what;
    std::function<void(Account&)> arrange;
    // Without a value the log is read in one go; 1 gives pages of a single line.
    std::optional<std::uint64_t> page_bytes;
  } cases[] = {
      {"no log", [](Account&) {}, std::nullopt},
      {"no log, paged", [](Account&) {}, 1},
      {"a whole read",
       [](Account& a) {
         a.append("s-1");
         a.append("s-2");
       },
       std::nullopt},
      {"pages of a line",
       [](Account& a) {
         for (const char* id : {"s-1", "s-2", "s-3"}) a.append(id);
       },
       1},
      {"a torn line dropped",
       [](Account& a) {
         a.append("s-1");
         a.append_raw(R"({"id":"s-2)");
       },
       1},
      {"a damaged line set aside",
       [](Account& a) {
         a.append("s-1");
         a.append_raw("not json\n");
         a.append("s-2");
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    c.arrange(account);
    TrainingFiles::LogPage page{0, 1, c.page_bytes};
    for (int pages = 0; pages < 10; ++pages) {
      auto read = account_answer(account.files, "acc", page);
      ASSERT_TRUE(read) << read.error();
      // The file is measured after the page was read, so repairs count. A torn line of 10 bytes
      // after one session makes 39 bytes on disk, and once it is dropped the answer has to say 29.
      EXPECT_EQ(read->at("logBytes"), account.log_bytes());
      // The answer may lack nextByte or hold null in it; either way there is no further page.
      if (!read->contains("nextByte") || read->at("nextByte").is_null()) break;
      page.from_byte = read->at("nextByte").get<std::uint64_t>();
      page.from_line = read->at("nextLine").get<std::uint64_t>();
    }
  }
}

}  // namespace
}  // namespace app
