/*
 * Tests the store plugin from its commands down to the file on disk. The fixture sends
 * plugin:store commands through dispatch_plugin and reads the replies; load gives a resource id
 * (rid) that later commands pass back, and changes stay in memory until an explicit or automatic
 * save writes them. A second AppHandle with fresh states on the same data folder plays another run
 * of the program. The last test drives StoreFile directly from several threads.
 */
#include "shell/store_plugin.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <thread>

#include "shell/file_io.hpp"
#include "shell/plugins.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;
using shell::json;
using test_support::as_error;
using test_support::as_json;
using test_support::ReplyRecorder;

// Built piecewise: GCC 12 at -O3 warns falsely about chained string additions.
std::string key_name(int group, int index) {
  std::string name = "k";
  name += std::to_string(group);
  name += '_';
  name += std::to_string(index);
  return name;
}

class Store : public ::testing::Test {
 protected:
  // Must come before app, whose initialiser reads it. Members are destroyed in reverse order, so
  // the folder also outlives the app's states and any save made as they go away.
  test_support::TempDir dir;
  shell::AppHandle app = fresh_app();
  ReplyRecorder recorder;

  shell::AppHandle fresh_app() const {
    shell::AppHandle a;
    a.data_dir = dir.path();
    // A new registry starts with no open stores, while the shared data_dir keeps the files of
    // earlier runs.
    a.states = std::make_shared<shell::StateRegistry>();
    return a;
  }
  // Calls plugin:store|COMMAND and returns its answer.
  shell::Reply call(const std::string& command, json args, const shell::AppHandle* on = nullptr) {
    shell::dispatch_plugin(recorder.request("plugin:store|" + command, std::move(args), on ? *on : app));
    // Correct only for commands that answer before dispatch_plugin returns; with a runtime set,
    // file commands need recorder.wait_for first.
    return recorder.answers().back().reply;
  }
  json ok(const std::string& command, json args, const shell::AppHandle* on = nullptr) {
    auto reply = call(command, std::move(args), on);
    // Records the failure without ending the test, so the caller gets the marker string if there
    // is no JSON.
    if (const auto* e = as_error(reply)) ADD_FAILURE() << command << ": " << *e;
    const auto* value = as_json(reply);
    return value ? *value : json("<no json>");
  }
  std::string error(const std::string& command, json args) {
    auto reply = call(command, std::move(args));
    const auto* e = as_error(reply);
    return e ? *e : "<no error>";
  }
  void put(const std::string& name, const std::string& text) const {
    // The unnamed stream closes at the end of the statement, so the next command finds the full
    // text in the file.
    std::ofstream(dir.path() / name) << text;
  }
};

TEST_F(Store, KeyValueContract) {
  const json rid = ok("load", {{"path", "s.json"}, {"options", {{"defaults", {{"d", 1}}}}}});
  // Both spellings name one file and must share one store, so a second load gives the first id
  // again.
  EXPECT_EQ(ok("load", {{"path", "./s.json"}}), rid);
  EXPECT_EQ(ok("get_store", {{"path", "s.json"}}), rid);
  // get_store only looks up stores already loaded; it answers null and opens nothing.
  EXPECT_EQ(ok("get_store", {{"path", "other.json"}}), nullptr);

  // get answers the value and a found flag, because a missing key and a stored null would
  // otherwise look alike: "none" gives [null,false], "n" gives [null,true].
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "d"}}), json::array({1, true}));
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "none"}}), json::array({nullptr, false}));
  EXPECT_EQ(ok("set", {{"rid", rid}, {"key", "n"}, {"value", nullptr}}), nullptr);
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "n"}}), json::array({nullptr, true}));
  EXPECT_EQ(ok("set", {{"rid", rid}, {"key", "o"}, {"value", {{"x", {1, 2}}}}}), nullptr);
  EXPECT_EQ(ok("has", {{"rid", rid}, {"key", "o"}}), true);
  EXPECT_EQ(ok("keys", {{"rid", rid}}), json::parse(R"(["d","n","o"])"));
  EXPECT_EQ(ok("values", {{"rid", rid}}), json::parse(R"([1,null,{"x":[1,2]}])"));
  EXPECT_EQ(ok("entries", {{"rid", rid}}), json::parse(R"([["d",1],["n",null],["o",{"x":[1,2]}]])"));
  EXPECT_EQ(ok("length", {{"rid", rid}}), 3);
  EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "n"}}), true);
  EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "n"}}), false);
  // reset returns to the defaults given at load, here d = 1, while clear below removes those as
  // well.
  EXPECT_EQ(ok("reset", {{"rid", rid}}), nullptr);
  EXPECT_EQ(ok("entries", {{"rid", rid}}), json::parse(R"([["d",1]])"));
  EXPECT_EQ(ok("clear", {{"rid", rid}}), nullptr);
  EXPECT_EQ(ok("length", {{"rid", rid}}), 0);

  EXPECT_EQ(error("get", {{"rid", 999}, {"key", "k"}}), "store resource id 999 is invalid");
  // Leaving out value is an error, unlike the explicit null accepted above.
  EXPECT_EQ(error("set", {{"rid", rid}, {"key", "k"}}),
            "command plugin:store|set missing required key value");
  EXPECT_EQ(error("get", {{"rid", "1"}, {"key", "k"}}),
            "invalid args `rid` for command `plugin:store|get`: type must be number, but is string");
}

TEST_F(Store, SavesTwoSpaceJsonWhoseDoublesReadBackExactly) {
  // Includes the smallest subnormal, the largest finite double, negative zero and fractions with
  // no exact binary form.
  const double doubles[] = {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -0.0, 123456789.12345679, 2.5e-8};
  const json rid = ok("load", {{"path", "data/nested.json"}, {"options", {{"autoSave", false}}}});
  for (std::size_t i = 0; i < std::size(doubles); ++i) {
    ok("set", {{"rid", rid}, {"key", key_name(0, static_cast<int>(i))}, {"value", doubles[i]}});
  }
  // This is 2^53 + 1, the first whole number a double cannot hold; passing through one would give
  // 9007199254740992.
  ok("set", {{"rid", rid}, {"key", "big"}, {"value", 9007199254740993LL}});
  ok("set", {{"rid", rid}, {"key", "text"}, {"value", "账号 \"quoted\""}});
  ok("save", {{"rid", rid}});

  const std::string text = shell::read_whole_file(dir.path() / "data/nested.json").value();
  // k0_0 comes first although "big" sorts before it, so the file keeps the order in which keys
  // were set.
  EXPECT_TRUE(text.starts_with("{\n  \"k0_0\": 0.1,\n")) << text;

  auto other = fresh_app();  // a new run reads the file back
  const json again = ok("load", {{"path", "data/nested.json"}}, &other);
  for (std::size_t i = 0; i < std::size(doubles); ++i) {
    const json got = ok("get", {{"rid", again}, {"key", key_name(0, static_cast<int>(i))}}, &other)[0];
    // Compared as bits because == takes -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.get<double>()), std::bit_cast<std::uint64_t>(doubles[i])) << i;
  }
  EXPECT_EQ(ok("get", {{"rid", again}, {"key", "big"}}, &other)[0].get<std::int64_t>(), 9007199254740993LL);
  EXPECT_EQ(ok("get", {{"rid", again}, {"key", "text"}}, &other)[0], "账号 \"quoted\"");
}

// A damaged file must never be taken for an empty store: the next save would wipe it.
TEST_F(Store, AFileThatCannotBeParsedFailsLoadAndStaysUntouched) {
  // Valid JSON is not enough: an array is refused too, since a store needs an object at the top.
  // An empty file counts as damaged, not as new.
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"truncated.json", R"({"accounts": [)"},
      {"array.json", "[1, 2]"},
      {"text.json", "hello"},
      {"empty.json", ""},
  };
  for (const auto& c : cases) {
    put(c.name, c.content);
    const std::string e = error("load", {{"path", c.name}});
    EXPECT_NE(e.find("is damaged"), std::string::npos) << c.name << ": " << e;
    EXPECT_EQ(shell::read_whole_file(dir.path() / c.name).value(), c.content);
    // The failed load must not leave a store registered under the path.
    EXPECT_EQ(ok("get_store", {{"path", c.name}}), nullptr);
  }
  // A folder exists but cannot be read as a file, which gives the read error and not the damage
  // error.
  fs::create_directory(dir.path() / "folder.json");
  EXPECT_TRUE(error("load", {{"path", "folder.json"}}).starts_with("cannot read store file"));
}

TEST_F(Store, ReloadOfADamagedFileKeepsTheMemory) {
  const json rid = ok("load", {{"path", "r.json"}, {"options", {{"autoSave", false}}}});
  ok("set", {{"rid", rid}, {"key", "k"}, {"value", 1}});
  ok("save", {{"rid", rid}});
  // Written behind the store's back, so the 2 expected below can only come from reading the file
  // again.
  put("r.json", R"({"k": 2})");
  ok("reload", {{"rid", rid}});
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "k"}})[0], 2);
  put("r.json", "{");
  EXPECT_NE(error("reload", {{"rid", rid}}).find("is damaged"), std::string::npos);
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "k"}})[0], 2);
}

TEST_F(Store, PathsStayInsideTheDataFolder) {
  // a/../../outside.json starts inside and climbs out, while a/.., the dot and the empty path come
  // down to the folder itself and name no file.
  for (const char* path : {"/etc/passwd", "../outside.json", "a/../../outside.json", "", ".", "a/.."}) {
    EXPECT_NE(as_error(call("load", {{"path", path}})), nullptr) << path;
  }
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside.json"));
}

TEST_F(Store, SaveReplacesTheFileThroughARename) {
  const json rid = ok("load", {{"path", "atomic.json"}, {"options", {{"autoSave", false}}}});
  ok("set", {{"rid", rid}, {"key", "v"}, {"value", 1}});
  ok("save", {{"rid", rid}});
  // A hard link keeps the old inode: an in-place rewrite would change it too.
  fs::create_hard_link(dir.path() / "atomic.json", dir.path() / "old-link");
  ok("set", {{"rid", rid}, {"key", "v"}, {"value", 2}});
  ok("save", {{"rid", rid}});
  EXPECT_EQ(json::parse(shell::read_whole_file(dir.path() / "old-link").value())["v"], 1);
  EXPECT_EQ(json::parse(shell::read_whole_file(dir.path() / "atomic.json").value())["v"], 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // no temp left

  // A save that cannot be written reports it and leaves what was there.
  const json blocked = ok("load", {{"path", "blocked.json"}, {"options", {{"autoSave", false}}}});
  // The path was free at load time. A folder with something in it now stands there, and a file
  // cannot be renamed over it.
  fs::create_directories(dir.path() / "blocked.json" / "inside");
  EXPECT_TRUE(error("save", {{"rid", blocked}}).starts_with("cannot write store file"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "blocked.json" / "inside"));
}

TEST_F(Store, AutomaticSavesAreWrittenAtTheLatestWhenTheAppCloses) {
  {
    auto run = fresh_app();
    // The long delay cannot run out during the test, so auto.json can only come from the save made
    // when run is destroyed.
    const json on = ok("load", {{"path", "auto.json"}, {"options", {{"autoSave", 600000}}}}, &run);
    const json off = ok("load", {{"path", "manual.json"}, {"options", {{"autoSave", false}}}}, &run);
    ok("set", {{"rid", on}, {"key", "k"}, {"value", 1}}, &run);
    ok("set", {{"rid", off}, {"key", "k"}, {"value", 1}}, &run);
  }  // the app's states go away with the run
  EXPECT_EQ(json::parse(shell::read_whole_file(dir.path() / "auto.json").value())["k"], 1);
  EXPECT_FALSE(fs::exists(dir.path() / "manual.json"));
}

TEST_F(Store, AnExplicitSaveIsTheOnlyWriteOfItsChanges) {
  {
    auto run = fresh_app();
    const json rid = ok("load", {{"path", "once.json"}, {"options", {{"autoSave", 600000}}}}, &run);
    ok("set", {{"rid", rid}, {"key", "k"}, {"value", 1}}, &run);
    ok("save", {{"rid", rid}}, &run);
    // The link holds on to the inode that save wrote. Another save would rename a new file into
    // place, and the two names would no longer be equivalent.
    fs::create_hard_link(dir.path() / "once.json", dir.path() / "saved-link");
  }  // closing would write a pending automatic save
  EXPECT_TRUE(fs::equivalent(dir.path() / "once.json", dir.path() / "saved-link")) << "written a second time";
}

TEST_F(Store, DebouncedSaveHappensWithoutAnExplicitSave) {
  const json rid = ok("load", {{"path", "soon.json"}, {"options", {{"autoSave", 5}}}});
  ok("set", {{"rid", rid}, {"key", "k"}, {"value", "v"}});
  // Gives the save at least two seconds but stops once the name exists. Saves rename a finished
  // file into place, so the text read next is whole.
  for (int i = 0; i < 2000 && !fs::exists(dir.path() / "soon.json"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(json::parse(shell::read_whole_file(dir.path() / "soon.json").value())["k"], "v");
}

// File work moves to the runtime; the answers still arrive, once each.
TEST_F(Store, FileCommandsAnswerFromTheRuntime) {
  auto runtime = std::make_shared<shell::Runtime>(2);
  app.runtime = runtime;
  shell::dispatch_plugin(recorder.request("plugin:store|load", json{{"path", "rt.json"}}, app));
  // load now answers from another thread, so its id can be read only after the reply has arrived.
  ASSERT_TRUE(recorder.wait_for(1));
  const json rid = *as_json(recorder.answers()[0].reply);
  // The helper reads the reply at once, which works here because set answers before
  // dispatch_plugin returns even with a runtime.
  ok("set", {{"rid", rid}, {"key", "k"}, {"value", 1}});
  shell::dispatch_plugin(recorder.request("plugin:store|save", json{{"rid", rid}}, app));
  // Counts the replies to load, set and save together; the one to save has index 2.
  ASSERT_TRUE(recorder.wait_for(3));
  EXPECT_EQ(*as_json(recorder.answers()[2].reply), nullptr);
  EXPECT_EQ(json::parse(shell::read_whole_file(dir.path() / "rt.json").value())["k"], 1);
  // Gives up the fixture's reference, then waits for other holders to let go, so the runtime is
  // destroyed on the test's thread and not by whichever task releases it last.
  app.runtime.reset();
  while (runtime.use_count() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Sets and saves from many threads: the file is always whole and ends with every key.
TEST(StoreFile, ConcurrentSetAndSave) {
  test_support::TempDir dir;
  const fs::path path = dir.path() / "c.json";
  shell::StoreFile file(path, json::object(), std::nullopt);
  constexpr int kThreads = 6, kKeys = 150;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      // No file is fine, since the reader may look before the first save; text that is there must
      // be complete JSON each time.
      if (auto text = shell::read_whole_file(path); text && !json::accept(*text)) ++torn;
    }
  });
  {
    // jthread joins in its destructor, so leaving this block waits for all the writers.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int i = 0; i < kKeys; ++i) {
          file.set(key_name(t, i), t * 1000 + i);
          // Saves at i = 9, 19 and so on up to 149, fifteen times per thread, so that saves
          // overlap with sets from other threads.
          if (i % 10 == 9) {
            EXPECT_TRUE(file.save());
          }
        }
      });
    }
  }
  // Runs after the writers have joined, so this save has to hold every key.
  ASSERT_TRUE(file.save());
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  const json saved = json::parse(shell::read_whole_file(path).value());
  // 6 threads with 150 keys each make 900 entries. Values t * 1000 + i never repeat because i
  // stays below 1000, so a mixed-up entry shows as well as a lost one.
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(kThreads * kKeys));
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(saved[key_name(t, i)], t * 1000 + i);
  }
}

}  // namespace
