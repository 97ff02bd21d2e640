/*
 * Checks the move from one legacy JSON file to a folder per account. Each test puts a legacy file
 * into a temporary data folder, runs migrate_legacy_training_data and then looks at the outcome,
 * at the old file and at what TrainingFiles reads back. Keys such as "primary:acc-1" join a kind
 * and an account id, while a bare "primary" holds data tied to no account. After a successful run
 * the old file lives on under a new name; after a failed one it stays where it was.
 */
#include "app/training_migration.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "app/training_store.hpp"
#include "shell/file_io.hpp"
#include "shell/json.hpp"
#include "support/account_answer.hpp"
#include "support/temp_dir.hpp"

namespace app {
namespace {
using test_support::account_answer;
namespace fs = std::filesystem;
using shell::json;

const fs::path kFixture = fs::path(TEMPOVIA_SOURCE_DIR) / "tests/app/fixtures/legacy-corvina-data.json";

// An unreadable file gives the text "<missing>", so a comparison fails with something readable in
// its message.
std::string text_of(const fs::path& p) { return shell::read_whole_file(p).value_or("<missing>"); }

class MigrationTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path legacy() const { return dir.path() / kLegacyStoreName; }
  // ASSERT_TRUE needs a function returning void, and a failure leaves this helper alone: the test
  // is marked failed but its body goes on.
  void put_legacy(const std::string& text) { ASSERT_TRUE(shell::replace_file_atomically(legacy(), text)); }
  // Finds the renamed old file by its prefix, because the rest of the name varies. Returns an
  // empty path when there is none.
  fs::path kept_file() const {
    for (const auto& e : fs::directory_iterator(dir.path())) {
      if (e.path().filename().string().starts_with("corvina-data.json.migrated-")) return e.path();
    }
    return {};
  }
};

TEST_F(MigrationTest, SplitsEveryAccountAndKeepsTheOldFileUnchanged) {
  const std::string original = text_of(kFixture);
  put_legacy(original);
  auto outcome = migrate_legacy_training_data(dir.path());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(outcome->migrated);
  EXPECT_EQ(outcome->accounts, 3);  // acc-1, acc-2, acc-broken; "../escape" is refused
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_EQ(text_of(outcome->kept_as), original);

  TrainingFiles files(dir.path());
  auto one = account_answer(files, "acc-1");
  ASSERT_TRUE(one) << one.error();
  const json stored = json::parse(original);
  EXPECT_EQ(one->at("sessions"), stored["primary:acc-1"]["sessions"]);  // newest first, exact values
  EXPECT_EQ(one->at("meta").at("participants"), stored["primary:acc-1"]["participants"]);
  EXPECT_EQ(one->at("meta").at("lastSavedAt"), "2025-02-02T10:01:00.000Z");
  // The rounds move to the log, so the meta part must not carry a second copy of them.
  EXPECT_FALSE(one->at("meta").contains("sessions"));
  const json backup = json::parse(text_of(TrainingFiles::root_dir(dir.path()) / "acc-1" / kMetaBackupName));
  EXPECT_EQ(backup.at("participants"), stored["backupPrevious:acc-1"]["participants"]);

  // A value the old store could not load still cannot: reading fails, nothing is lost.
  auto broken = account_answer(files, "acc-broken");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->at("meta").at("sessions"), "not a list");

  // The single-user data waits for the first account without data of its own.
  auto fresh = account_answer(files, "acc-new");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->at("legacy"), stored["primary"]);
  EXPECT_TRUE(account_answer(files, "acc-1")->at("legacy").is_null());
  EXPECT_FALSE(fs::exists(dir.path() / "escape"));
  // Joined to the root folder, the id "../escape" would name exactly this path.
  EXPECT_FALSE(fs::exists(TrainingFiles::root_dir(dir.path()).parent_path() / "escape"));
}

TEST_F(MigrationTest, LogsEveryAccountWhoseIdCannotNameAFolder) {
  // In this raw string \n is a JSON escape, so the parsed id holds a real line break. The empty id
  // comes last in the file, while sorting by key would put it first, so the expected lines also
  // check the order.
  put_legacy(R"({"primary:../escape":{"sessions":[]},"primary:a\nb":{"sessions":[]},)"
             R"("primary:ok-1":{"sessions":[]},"primary:":{"sessions":[]}})");
  // Capturing has to start before the migration runs, as the messages are also echoed to stderr.
  testing::internal::CaptureStderr();
  auto outcome = migrate_legacy_training_data(dir.path());
  const std::string echoed = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->accounts, 1);
  const std::string kept = outcome->kept_as.filename().string();
  const std::string log = text_of(dir.path() / "logs" / kTrainingLog);
  std::vector<std::string> lines;  // without the time stamp in front
  std::istringstream stream(log);
  // Cuts up to the first space, so the time stamp itself must hold none. In a line without a
  // space, npos + 1 wraps to 0 and the whole line is kept.
  for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(line.find(' ') + 1));
  // One line each, in the old file's order, the id escaped so that it cannot break the line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "旧版训练数据中的账户标识 \"../escape\" 无效，未迁移；其数据仍在 " + kept,
                       "旧版训练数据中的账户标识 \"a\\nb\" 无效，未迁移；其数据仍在 " + kept,
                       "旧版训练数据中的账户标识 \"\" 无效，未迁移；其数据仍在 " + kept,
                   }))
      << log;
  EXPECT_NE(echoed.find("训练数据：旧版训练数据中的账户标识 \"../escape\""), std::string::npos) << echoed;
}

TEST_F(MigrationTest, RunsOnceAndNeverOverwritesMigratedAccounts) {
  put_legacy(text_of(kFixture));
  ASSERT_TRUE(migrate_legacy_training_data(dir.path()));
  TrainingFiles files(dir.path());
  ASSERT_TRUE(files.append_session("acc-1", json{{"id", "new"}}));
  // An older build ran meanwhile and wrote a fresh legacy file.
  put_legacy(
      R"({"primary:acc-1":{"participants":[],"sessions":[]},"primary:acc-3":{"sessions":[{"id":"z"}]}})");
  auto again = migrate_legacy_training_data(dir.path());
  ASSERT_TRUE(again) << again.error();
  // The one account is acc-3; acc-1 already has data and is not counted again.
  EXPECT_EQ(again->accounts, 1);
  // The two rounds from the fixture plus "new". Taking over the second file's empty list would
  // have lost them.
  EXPECT_EQ(account_answer(files, "acc-1")->at("sessions").size(), 3u);
  EXPECT_EQ(account_answer(files, "acc-3")->at("sessions")[0].at("id"), "z");
  EXPECT_FALSE(migrate_legacy_training_data(dir.path())->migrated);  // nothing left to do
}

struct Variant {
  const char* name;
  const char* text;
  bool ok;
  // Read only when ok is set, since a failed migration has no outcome to look at.
  bool legacy_damaged;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from MigrationTest.
class MigrationVariant : public MigrationTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(MigrationVariant, DamagedOrEmptyStores) {
  put_legacy(GetParam().text);
  auto outcome = migrate_legacy_training_data(dir.path());
  ASSERT_EQ(static_cast<bool>(outcome), GetParam().ok) << (outcome ? "" : outcome.error());
  if (!GetParam().ok) {
    // Left exactly where and as it was, for the user or support to rescue.
    EXPECT_EQ(text_of(legacy()), GetParam().text);
    EXPECT_TRUE(kept_file().empty());
    return;
  }
  // None of the accepted stores has a key with an account id, so the count is 0, yet even an empty
  // file is renamed and kept.
  EXPECT_EQ(outcome->accounts, 0);
  EXPECT_EQ(outcome->legacy_damaged, GetParam().legacy_damaged);
  EXPECT_EQ(text_of(kept_file()), GetParam().text);
}

// An empty or blank file passes as a store without data, but cut-off JSON or a top-level array
// stops the migration. Damage limited to the single-user value does not: it is reported through
// legacy_damaged.
INSTANTIATE_TEST_SUITE_P(
    Stores, MigrationVariant,
    ::testing::Values(Variant{"empty_file", "", true, false}, Variant{"blank_file", " \n", true, false},
                      Variant{"empty_object", "{}", true, false},
                      Variant{"truncated", R"({"primary:acc-1": {"sessions": [)", false, false},
                      Variant{"not_an_object", "[1,2]", false, false},
                      Variant{"damaged_single_user", R"({"primary": {"sessions": 5}})", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
