/*
 * Drives the save dialog and file writing commands through dispatch_plugin, as a page request
 * would, and checks that a write succeeds just for a path the dialog has returned. The fixture's
 * app is used for both commands, so what save() grants is known to a later write(). Answers
 * collect in the recorder, and last() reads the newest one. The final test covers the chooser that
 * takes its answer from an environment variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/dialog_plugin.hpp"
#include "shell/file_io.hpp"
#include "shell/fs_plugin.hpp"
#include "shell/plugins.hpp"
#include "shell/save_choosers.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;
using shell::json;
using test_support::as_error;
using test_support::as_json;
using test_support::ReplyRecorder;

// Stands in for the dialog: it keeps the options it was asked with and calls done before choose
// returns, so no event loop is needed. An empty answer plays the user cancelling.
class FakeChooser : public shell::SaveChooser {
 public:
  std::optional<fs::path> answer;
  std::vector<shell::SaveDialogOptions> asked;
  void choose(const shell::SaveDialogOptions& options, Done done) override {
    asked.push_back(options);
    done(answer);
  }
};

// Percent-encodes a path byte by byte for the header: a space (0x20) becomes "%20" and a slash
// (0x2F) "%2F". The bytes must be unsigned, since a negative char would be an invalid argument to
// isalnum and a negative index into digits.
std::string encode(const std::string& path) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

class SaveAndWrite : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
  shell::AppHandle app;
  ReplyRecorder recorder;

  void SetUp() override {
    app.data_dir = dir.path();
    app.states = std::make_shared<shell::StateRegistry>();
    // Registered under the base type SaveChooser, not as FakeChooser.
    app.states->manage<shell::SaveChooser>(chooser);
  }
  // Needs at least one earlier answer, as back() on an empty list is undefined. It also relies on
  // dispatch_plugin having answered before it returns.
  shell::Reply last() const { return recorder.answers().back().reply; }
  shell::Reply save(json options) {
    shell::dispatch_plugin(recorder.request("plugin:dialog|save", json{{"options", options}}, app));
    return last();
  }
  // The body is the raw file content, so the path has to travel in a header.
  shell::Reply write(const std::string& path, shell::Bytes bytes) {
    auto invoke = recorder.request("plugin:fs|write_file", std::move(bytes), app);
    invoke.headers["path"] = encode(path);
    shell::dispatch_plugin(std::move(invoke));
    return last();
  }
};

TEST_F(SaveAndWrite, WritesOnlyWhereTheSaveDialogAnswered) {
  const fs::path chosen = dir.path() / "报告 1.pdf";
  chooser->answer = chosen;
  auto saved = save({{"title", "保存"},
                     {"defaultPath", "报告.pdf"},
                     {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}});
  ASSERT_NE(as_json(saved), nullptr);
  EXPECT_EQ(*as_json(saved), chosen.string());
  ASSERT_EQ(chooser->asked.size(), 1u);
  EXPECT_EQ(chooser->asked[0].default_path, "报告.pdf");
  EXPECT_EQ(chooser->asked[0].filters.at(0).extensions, std::vector<std::string>{"pdf"});

  auto written = write(chosen.string(), {'%', 'P', 'D', 'F', 0, 255});
  // The streamed message is evaluated just on failure, so the null that as_error gives for a
  // success is not dereferenced.
  ASSERT_NE(as_json(written), nullptr) << *as_error(written);
  // The length 6 is given because the content holds a zero byte, at which a plain literal would
  // end.
  EXPECT_EQ(shell::read_whole_file(chosen).value(), std::string("%PDF\0\xff", 6));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no temp left

  // Writing again to the same chosen path replaces the file whole.
  ASSERT_NE(as_json(write(chosen.string(), {'x'})), nullptr);
  EXPECT_EQ(shell::read_whole_file(chosen).value(), "x");
}

TEST_F(SaveAndWrite, RefusesPathsNoDialogReturned) {
  chooser->answer = dir.path() / "chosen.png";
  save(json::object());
  // Near misses of the granted path: a sibling, the granted name with a suffix, the bare relative
  // name, and a path that climbs out of the folder with "..".
  const std::string refused[] = {
      (dir.path() / "other.png").string(),
      (dir.path() / "chosen.png.tmp").string(),
      "chosen.png",
      (dir.path() / "sub" / ".." / ".." / "chosen.png").string(),
  };
  for (const auto& path : refused) {
    auto reply = write(path, {'x'});
    ASSERT_NE(as_error(reply), nullptr) << path;
    EXPECT_TRUE(as_error(reply)->starts_with("forbidden path: ")) << *as_error(reply);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "other.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "chosen.png"));
}

TEST_F(SaveAndWrite, CancelGrantsNothing) {
  chooser->answer.reset();
  auto reply = save(json::object());
  ASSERT_NE(as_json(reply), nullptr);
  // Cancelling is a normal answer of null, not an error.
  EXPECT_TRUE(as_json(reply)->is_null());
  EXPECT_NE(as_error(write((dir.path() / "x").string(), {'x'})), nullptr);
}

TEST_F(SaveAndWrite, MalformedRequestsAreRefused) {
  // Grants a.png first, so the refusals below come from the malformed requests and not from a
  // missing grant.
  chooser->answer = dir.path() / "a.png";
  save(json::object());
  const std::string target = (dir.path() / "a.png").string();

  auto json_body = recorder.request("plugin:fs|write_file", json{{"data", {1, 2}}}, app);
  json_body.headers["path"] = encode(target);
  shell::dispatch_plugin(std::move(json_body));
  EXPECT_NE(as_error(last()), nullptr);

  shell::dispatch_plugin(recorder.request("plugin:fs|write_file", shell::Bytes{1}, app));  // no header
  EXPECT_NE(as_error(last()), nullptr);

  auto bad_escape = recorder.request("plugin:fs|write_file", shell::Bytes{1}, app);
  // G is no hex digit, so the escape cannot be decoded.
  bad_escape.headers["path"] = target + "%G0";
  shell::dispatch_plugin(std::move(bad_escape));
  EXPECT_NE(as_error(last()), nullptr);
  EXPECT_FALSE(fs::exists(target));

  // Options that are no object, filters that are no list, a filter without extensions, and a title
  // that is no string.
  for (const json& options :
       {json("x"), json{{"filters", "pdf"}}, json{{"filters", {{{"name", "A"}}}}}, json{{"title", 3}}}) {
    EXPECT_NE(as_error(save(options)), nullptr) << options;
  }
  // The one recorded call is the valid save at the start of the test.
  EXPECT_EQ(chooser->asked.size(), 1u);  // refused before any dialog showed
}

TEST(EnvironmentSaveChooser, AnswersFromTheTestVariable) {
  auto chooser = shell::environment_save_chooser();
  // Starts as a path that neither call should give, so each check also proves that the callback
  // ran.
  std::optional<fs::path> got = fs::path("unset");
  ::setenv(shell::kTestSavePathVariable, "/tmp/out.png", 1);
  chooser->choose({}, [&](std::optional<fs::path> p) { got = p; });
  EXPECT_EQ(got, fs::path("/tmp/out.png"));
  ::unsetenv(shell::kTestSavePathVariable);
  chooser->choose({}, [&](std::optional<fs::path> p) { got = p; });
  EXPECT_EQ(got, std::nullopt);
}

}  // namespace
