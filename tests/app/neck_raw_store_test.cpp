/*
 * Exercises the store that keeps each session as a JSON file under
 * neck-raw/<account>/<session>.json. Saving checks the samples, then the identifiers, writes a
 * staged file and renames it over the old one; reading collects whole accounts and fails as a
 * whole on a bad name or broken file. Restoring adds to what is stored and replaces only sessions
 * it names. Tests look at the files directly, so they pin the layout on disk as well as the
 * returned values.
 */
#include "app/neck_raw_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/file_io.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;
using shell::json;

constexpr const char* kInvalidId = "颈部训练原始数据标识无效";

class NeckRawStore : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  // Mirrors the store's folder layout, so a change to that layout has to be made here too.
  fs::path account_dir(const std::string& account) const { return dir.path() / "neck-raw" / account; }
  // A file that cannot be read gives "<missing>", so a comparison fails with a readable text
  // instead of stopping the test.
  std::string file_text(const fs::path& p) const { return shell::read_whole_file(p).value_or("<missing>"); }
  // Writes past the store, which allows names and contents that saving would refuse.
  void put(const fs::path& p, const std::string& text) const {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
};

// Both identifiers are bad here as well, so getting the format error proves that the samples are
// checked first.
TEST_F(NeckRawStore, SamplesThatAreNotAnArrayAreRefusedBeforeTheIds) {
  for (const json& samples : {json::object(), json("x"), json(nullptr), json(3)}) {
    auto r = app::save_neck_raw_session(dir.path(), "bad id", "..", samples);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "颈部训练原始数据格式无效");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "neck-raw"));
}

// Keys come out sorted at every depth, without spaces and with non-ASCII text unescaped. A second
// save leaves only the new value and returns the same relative path.
TEST_F(NeckRawStore, SavesCompactSortedJsonAndReplacesItWhole) {
  const json samples = json::parse(R"([{"b":1,"a":{"d":2.5,"c":[3,"中"]}},0.1,-7])");
  auto first = app::save_neck_raw_session(dir.path(), "acc-1", "s_1", samples);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, "neck-raw/acc-1/s_1.json");
  EXPECT_EQ(file_text(account_dir("acc-1") / "s_1.json"), R"([{"a":{"c":[3,"中"],"d":2.5},"b":1},0.1,-7])");

  auto second = app::save_neck_raw_session(dir.path(), "acc-1", "s_1", json::array());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(file_text(account_dir("acc-1") / "s_1.json"), "[]");
  // The rename consumes the staged file, so none is left behind after a successful save.
  EXPECT_FALSE(fs::exists(account_dir("acc-1") / "s_1.json.staged"));
}

// ASCII letters, digits, "-" and "_" are accepted; empty text, dots, separators, blanks and
// non-ASCII letters are not. The same rule is tried for the account and for the session.
TEST_F(NeckRawStore, IdentifierRule) {
  const struct {
    const char* id;
    bool valid;
  } cases[] = {
      {"aZ09-_", true}, {"x", true},     {"", false},   {"a.b", false}, {"a/b", false},  {"a\\b", false},
      {"a b", false},   {"训练", false}, {"..", false}, {".", false},   {"a\tb", false}, {"é", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::validate_neck_raw_id(c.id).has_value(), c.valid) << c.id;
    auto as_account = app::save_neck_raw_session(dir.path(), c.id, "s", json::array());
    auto as_session = app::save_neck_raw_session(dir.path(), "a", c.id, json::array());
    EXPECT_EQ(as_account.has_value(), c.valid) << c.id;
    EXPECT_EQ(as_session.has_value(), c.valid) << c.id;
    if (!c.valid) {
      EXPECT_EQ(as_account.error(), kInvalidId);
      EXPECT_EQ(as_session.error(), kInvalidId);
    }
  }
  // Where an unchecked account would have landed: ".." leads out to the data folder itself, and
  // "." or an empty name to the store root.
  EXPECT_FALSE(fs::exists(dir.path() / "s.json"));
  EXPECT_FALSE(fs::exists(dir.path() / "neck-raw" / "s.json"));
}

// Only names with the exact extension .json count as sessions. A file called just ".json" has no
// extension in std::filesystem terms, and "UPPER.JSON" differs in case.
TEST_F(NeckRawStore, ReadsRequestedAccountsAndSkipsOtherFiles) {
  ASSERT_TRUE(app::save_neck_raw_session(dir.path(), "a", "one", json::parse("[1,2]")));
  put(account_dir("a") / "two.json", R"({"not":"an array"})");
  put(account_dir("a") / "three.json.staged", "[9]");
  put(account_dir("a") / "notes.txt", "hello");
  put(account_dir("a") / "UPPER.JSON", "[8]");
  put(account_dir("a") / ".json", "[7]");
  put(account_dir("a") / "noext", "[6]");

  // Asking for "a" twice still gives one entry, and an account without a folder gives an empty
  // object, hence the size of 2.
  auto r = app::read_neck_raw_sessions(dir.path(), {"a", "never", "a"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)["a"].size(), 2u);
  EXPECT_EQ((*r)["a"]["one"], json::parse("[1,2]"));
  // Reading checks that the text is JSON but not that it is an array, unlike saving and restoring.
  EXPECT_EQ((*r)["a"]["two"], json::parse(R"({"not":"an array"})"));
  EXPECT_EQ((*r)["never"], json::object());

  auto empty = app::read_neck_raw_sessions(dir.path(), {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, json::object());
}

// One bad item fails the whole read instead of being left out. The file a.b.json gives the session
// name "a.b", which breaks the identifier rule; "[1," is not complete JSON.
TEST_F(NeckRawStore, ReadFailsWholeOnBadNamesAndBrokenFiles) {
  put(account_dir("dots") / "a.b.json", "[]");
  put(account_dir("broken") / "s.json", "[1,");
  struct Case {
    std::vector<std::string> accounts;
    std::string error_prefix;
  };
  const Case cases[] = {
      {{"dots"}, kInvalidId},
      {{"broken"}, "颈部训练原始数据已损坏：[json.exception.parse_error"},
      {{"ok", "bad/id"}, kInvalidId},
      {{"..", "ok"}, kInvalidId},
  };
  for (const auto& c : cases) {
    auto r = app::read_neck_raw_sessions(dir.path(), c.accounts);
    ASSERT_FALSE(r) << c.accounts.front();
    // Compares only the start, because the rest of a parse error is worded by the JSON library.
    EXPECT_TRUE(r.error().starts_with(c.error_prefix)) << r.error();
  }
}

// "over" is replaced, "new" is added and "keep", which the backup does not mention, stays as it
// was.
TEST_F(NeckRawStore, RestoreMergesAndRefusesNonArrays) {
  ASSERT_TRUE(app::save_neck_raw_session(dir.path(), "a", "keep", json::parse("[1]")));
  ASSERT_TRUE(app::save_neck_raw_session(dir.path(), "a", "over", json::parse("[2]")));
  auto ok = app::restore_neck_raw_sessions(
      dir.path(), json::parse(R"({"a":{"over":[{"z":1,"y":2}],"new":[]},"empty":{}})"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_TRUE(ok->is_null());
  EXPECT_EQ(file_text(account_dir("a") / "keep.json"), "[1]");
  EXPECT_EQ(file_text(account_dir("a") / "over.json"), R"([{"y":2,"z":1}])");
  EXPECT_EQ(file_text(account_dir("a") / "new.json"), "[]");
  // An account without sessions creates no folder.
  EXPECT_FALSE(fs::exists(account_dir("empty")));

  const struct {
    const char* sessions;
    const char* error;
  } failures[] = {
      {R"({"b":{"s":"text"}})", "备份中的颈部训练原始数据格式无效"},
      {R"({"b/../c":{}})", kInvalidId},
      {R"({"b":{"..":[1]}})", kInvalidId},
  };
  for (const auto& f : failures) {
    auto r = app::restore_neck_raw_sessions(dir.path(), json::parse(f.sessions));
    ASSERT_FALSE(r) << f.sessions;
    EXPECT_EQ(r.error(), f.error);
  }
  // Account "b" is itself valid in two of the failures, so its folder would exist if it were
  // created before the session's name and samples are checked.
  EXPECT_FALSE(fs::exists(account_dir("b")));
}

TEST_F(NeckRawStore, FailedRenameLeavesTheStagedFileAndTheOldSession) {
  // A non-empty folder where the session file should go cannot be replaced by a rename.
  put(account_dir("a") / "s.json" / "blocker", "x");
  auto r = app::save_neck_raw_session(dir.path(), "a", "s", json::parse("[5]"));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("无法保存颈部训练原始数据：")) << r.error();
  // The new samples had already been written when the rename failed, and they stay in the staged
  // file.
  EXPECT_EQ(file_text(account_dir("a") / "s.json.staged"), "[5]");
}

TEST_F(NeckRawStore, FolderFailures) {
  // A plain file with the name of the store root makes creating the account folder fail.
  put(dir.path() / "neck-raw", "a file where the store root should be");
  auto blocked = app::save_neck_raw_session(dir.path(), "a", "s", json::array());
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().starts_with("无法创建颈部训练数据目录：")) << blocked.error();

  // An empty data folder is an error even when no accounts are asked for, so the root is checked
  // before the list.
  auto no_root = app::read_neck_raw_sessions(fs::path(), {});
  ASSERT_FALSE(no_root);
  EXPECT_TRUE(no_root.error().starts_with("无法确定颈部训练数据目录：")) << no_root.error();

  // A bare file name has an empty parent path, which leaves no folder to create or write into.
  EXPECT_EQ(app::write_neck_raw_file("s.json", json::array()).error(), "颈部训练数据目录无效");
}

}  // namespace
