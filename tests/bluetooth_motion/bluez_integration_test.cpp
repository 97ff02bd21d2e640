/*
 * Runs the motion commands through the real BlueZ backend, talking to a private dbus-daemon and a
 * Python process that plays the BlueZ service on it. A test starts the bus, then the fake if it
 * needs one, then the state with the bus address, in that order. Command coroutines run on a
 * two-thread runtime while the test thread blocks for their result. The fake is steered and
 * questioned over a D-Bus connection of its own, so the assertions cover the answers, the events
 * in the sink and what reached the sensors.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <chrono>
#include <future>
#include <thread>

#include "bluetooth_motion/bluez_backend.hpp"
#include "bluetooth_motion/commands.hpp"
#include "bluetooth_motion/harness.hpp"
#include "shell/monotonic_clock.hpp"

namespace bluetooth_motion {
namespace {

using namespace std::chrono_literals;

// A child process started by the test and ended by it, by its own id.
class Child {
 public:
  // The argument list is taken by value because GLib wants mutable char pointers. They borrow from
  // these strings, which live until the spawn call has returned.
  explicit Child(std::vector<std::string> argv, bool capture_stdout = false) {
    std::vector<gchar*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    GError* error = nullptr;
    gint out_fd = -1;
    // DO_NOT_REAP_CHILD leaves the exited child for the destructor's waitpid, so the pid cannot
    // pass to another process before then. SEARCH_PATH allows a bare program name such as
    // dbus-daemon.
    if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
                                  nullptr, nullptr, &pid_, nullptr, capture_stdout ? &out_fd : nullptr,
                                  nullptr, &error)) {
      std::string text = error->message;
      g_error_free(error);
      // Throwing from the constructor means the destructor does not run. That matters because pid_
      // is still 0 here, and kill with 0 signals the test's whole process group.
      throw std::runtime_error("cannot start " + argv[0] + ": " + text);
    }
    out_ = out_fd;
  }
  ~Child() {
    if (out_ >= 0) close(out_);
    // The signal has to come before the wait, or waitpid would block on a child that runs until
    // told to stop.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
  // Reads byte by byte so that nothing after the newline is taken from the pipe. End of file or a
  // read error also ends the line, so an empty result can mean that the child quit without
  // printing.
  std::string read_line() {
    std::string line;
    char c = 0;
    while (read(out_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

 private:
  GPid pid_ = 0;
  int out_ = -1;
};

// A message bus of the test's own, on a private socket: no system bus needed.
struct PrivateBus {
  // With --print-address=1 the daemon writes its address to the captured stdout, and read_line
  // blocks until it does. --nofork keeps the daemon as the direct child, so the stored pid is the
  // process to stop.
  PrivateBus() : daemon({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, true) {
    address = daemon.read_line();
    if (address.empty()) throw std::runtime_error("dbus-daemon gave no address");
  }
  Child daemon;
  std::string address;
};

// Owns one client connection to the bus and turns GLib errors into exceptions. The message text is
// copied before the GError is freed.
struct Connection {
  explicit Connection(const std::string& address) {
    GError* error = nullptr;
    // MESSAGE_BUS_CONNECTION makes GLib send the Hello call, without which a bus daemon does not
    // accept other calls from a client.
    c = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!c) {
      std::string text = error->message;
      g_error_free(error);
      throw std::runtime_error(text);
    }
  }
  ~Connection() { g_object_unref(c); }
  // The caller owns the reply and must unref it. A freshly built params value is floating and is
  // taken over by the call, so it must not be freed here. The call gives up after 5000 ms.
  GVariant* call(const char* dest, const char* path, const char* iface, const char* method,
                 GVariant* params) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(c, dest, path, iface, method, params, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
      std::string text = error->message;
      g_error_free(error);
      throw std::runtime_error(text);
    }
    return reply;
  }
  GDBusConnection* c = nullptr;
};

// The fake BlueZ service, run with Debian's python3-dbus.
class FakeBluez {
 public:
  explicit FakeBluez(const std::string& address)
      : process_({"/usr/bin/python3", TEMPOVIA_SOURCE_DIR "/tests/bluetooth_motion/fake_bluez.py", address}),
        control_(address) {
    // Asks the bus daemon itself, because the fake cannot answer until it has claimed org.bluez.
    // Up to 200 tries with 50 ms pauses give Python about ten seconds to start.
    for (int i = 0; i < 200; ++i) {
      GVariant* owned = control_.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "NameHasOwner", g_variant_new("(s)", "org.bluez"));
      gboolean has = FALSE;
      g_variant_get(owned, "(b)", &has);
      g_variant_unref(owned);
      if (has) return;
      std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("the fake BlueZ did not come up");
  }

  // The reply only shows that the fake handled the call. The notification reaches the backend
  // separately, so tests have to wait for the event.
  void tap(const char* suffix, std::uint16_t sequence) {
    g_variant_unref(ask("Tap", g_variant_new("(sq)", suffix, sequence)));
  }
  std::vector<std::string> writes(const char* suffix) {
    GVariant* reply = ask("Writes", g_variant_new("(s)", suffix));
    std::vector<std::string> out;
    GVariantIter* iter = nullptr;
    const gchar* s = nullptr;
    // The "&s" format used with this iterator lends pointers into the reply, so each string is
    // copied into out before the reply is released.
    g_variant_get(reply, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &s)) out.emplace_back(s);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return out;
  }
  bool flag(const char* method, GVariant* params) {
    GVariant* reply = ask(method, params);
    // g_variant_get writes a gboolean, which is as wide as an int. Passing the address of a C++
    // bool would let it write past the variable.
    gboolean value = FALSE;
    g_variant_get(reply, "(b)", &value);
    g_variant_unref(reply);
    return value;
  }
  void remove(const char* suffix) { g_variant_unref(ask("Remove", g_variant_new("(s)", suffix))); }

 private:
  GVariant* ask(const char* method, GVariant* params) {
    return control_.call("org.tempovia.FakeBluezControl", "/tempovia/fake", "org.tempovia.FakeBluez", method,
                         params);
  }
  // Declared before control_ so that the process starts first and is stopped last, after the
  // control connection has been dropped.
  Child process_;
  Connection control_;
};

class BluezIntegration : public ::testing::Test {
 protected:
  void start(std::optional<std::string> address) {
    state =
        std::make_shared<BluetoothMotionState>(make_bluez_backend(std::move(address)), make_steady_clock());
    app.events = sink;
  }

  // Sensor tasks outlive the test; their pool is stopped and kept.
  ~BluezIntegration() override {
    runtime->stop();
    // The vector is allocated and never freed, so no runtime destructor runs even when the program
    // exits.
    static auto* retired = new std::vector<std::shared_ptr<shell::Runtime>>();
    retired->push_back(runtime);
  }

  // Blocks the test thread, so it must not be called from the runtime's own threads. The promise
  // is shared so that a command finishing after the 30 second limit still has a valid place to put
  // its result.
  shell::Result<shell::json> run(asio::awaitable<shell::Result<shell::json>> body) {
    auto done = std::make_shared<std::promise<shell::Result<shell::json>>>();
    asio::co_spawn(runtime->executor(), deliver(done, std::move(body)), asio::detached);
    auto future = done->get_future();
    if (future.wait_for(30s) != std::future_status::ready) throw std::runtime_error("no answer");
    return future.get();
  }

  // Polls for about five seconds (100 times 50 ms) and checks once more after the last sleep, so a
  // change during that sleep still counts.
  template <class Pred>
  bool eventually(Pred pred) {
    for (int i = 0; i < 100; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return pred();
  }

  // Both parameters are values, so the coroutine frame owns them after run() has returned or
  // thrown.
  static asio::awaitable<void> deliver(std::shared_ptr<std::promise<shell::Result<shell::json>>> done,
                                       asio::awaitable<shell::Result<shell::json>> body) {
    auto result = co_await std::move(body);
    done->set_value(std::move(result));
  }

  std::shared_ptr<shell::Runtime> runtime = std::make_shared<shell::Runtime>(2);
  std::shared_ptr<testing::RecordingSink> sink = std::make_shared<testing::RecordingSink>();
  shell::AppHandle app;
  StateHandle state;
};

TEST_F(BluezIntegration, ScanSelectPairTapAndRelease) {
  PrivateBus bus;
  FakeBluez fake(bus.address);
  start(bus.address);
  const std::string a = "C4:5E:12:00:00:01";
  const std::string b = "C4:5E:12:00:00:02";

  auto scanned = run(scan_devices_body(state));
  ASSERT_TRUE(scanned) << scanned.error();
  // Comparing the dump fixes the key order as well as the values.
  EXPECT_EQ(
      scanned->dump(),
      R"([{"id":"C4:5E:12:00:00:01","name":"CV Sensor 01","shortId":"01","batteryPercent":80,"batteryMillivolts":3000,)"
      R"("batteryCharging":false,"externalPower":false,"rssi":-55,"connected":false,"selected":false},)"
      R"({"id":"C4:5E:12:00:00:02","name":"CV Sensor 02","shortId":"02","batteryPercent":80,"batteryMillivolts":3000,)"
      R"("batteryCharging":false,"externalPower":false,"rssi":-55,"connected":false,"selected":false}])");
  // The scan must have ended discovery by the time it answers.
  EXPECT_FALSE(fake.flag("Discovering", nullptr));

  // The ids are given in the reverse of the scan order, which shows that the answer follows the
  // request. Only the first one's status, here b, goes out as an event.
  auto selected = run(select_devices_body(app, state, {b, a}));
  ASSERT_TRUE(selected) << selected.error();
  ASSERT_EQ(selected->size(), 2u);
  EXPECT_EQ((*selected)[0]["deviceId"], b);
  EXPECT_EQ((*selected)[1]["deviceId"], a);
  EXPECT_EQ((*selected)[0]["batteryPercent"], 80);
  EXPECT_EQ(sink->payloads(kStatusEvent), std::vector<shell::json>{(*selected)[0]});
  for (const char* s : {"01", "02"}) {
    ASSERT_FALSE(fake.writes(s).empty());
    EXPECT_EQ(fake.writes(s).front(), "01 request");
    EXPECT_TRUE(fake.flag("MotionNotifying", g_variant_new("(s)", s)));
  }

  // Together with after_taps this brackets the moments when the taps could have arrived, all on
  // the same monotonic clock.
  const double before_taps = shell::monotonic_clock_ms();
  fake.tap("01", 7);
  fake.tap("02", 8);
  ASSERT_TRUE(eventually([&] { return sink->payloads(kTapEvent).size() == 2; }));
  const double after_taps = shell::monotonic_clock_ms();
  auto taps = sink->payloads(kTapEvent);
  // A set, because the taps of two sensors may arrive in either order. For the same reason the
  // latency check on taps[0] has to hold for whichever came first.
  std::set<std::pair<std::string, int>> seen;
  for (const auto& t : taps) {
    seen.emplace(t["deviceId"].get<std::string>(), t["sequence"].get<int>());
    // Stamped by the backend when the value came over D-Bus.
    EXPECT_GE(t["hostTimeMs"].get<double>(), before_taps);
    EXPECT_LE(t["hostTimeMs"].get<double>(), after_taps);
  }
  EXPECT_EQ(seen, (std::set<std::pair<std::string, int>>{{a, 7}, {b, 8}}));
  EXPECT_EQ(taps[0]["latencyMs"], 1.096);

  // With a pair selected, the single status describes the first chosen sensor.
  auto status = run(status_body(state));
  EXPECT_EQ((*status)["deviceId"], b);
  EXPECT_EQ((*status)["connected"], true);

  auto released = run(disconnect_devices_body(app, state));
  ASSERT_TRUE(released);
  EXPECT_EQ((*released)["connected"], false);
  for (const char* s : {"01", "02"}) {
    auto writes = fake.writes(s);
    // Searches all the writes, since the 01 from the selection stands before the release.
    EXPECT_NE(std::ranges::find(writes, "00 request"), writes.end());
    EXPECT_FALSE(fake.flag("MotionNotifying", g_variant_new("(s)", s)));
  }
  fake.tap("01", 9);
  // There is no event to wait for when nothing should happen, so a fixed pause gives a stray tap
  // time to show up. The count must stay at the two from before.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(sink->payloads(kTapEvent).size(), 2u);

  // A sensor whose object goes away leaves the registry.
  fake.remove("01");
  EXPECT_TRUE(eventually([&] {
    return !state->with_registry([&](BluetoothMotionRegistry& r) { return r.devices.contains(a); });
  }));
}

// The bus works but nobody owns org.bluez. That must read as having no adapter, not as a failed
// listing.
TEST_F(BluezIntegration, BusWithoutBluezHasNoAdapter) {
  PrivateBus bus;
  start(bus.address);
  EXPECT_EQ(run(scan_devices_body(state)).error(), "电脑没有可用的蓝牙适配器");
}

// The socket path does not exist, so connecting fails. Only the start of the text is compared,
// because the rest carries the underlying error.
TEST_F(BluezIntegration, NoBusAtAllCannotListAdapters) {
  start("unix:path=/nonexistent/tempovia-no-bus");
  auto result = run(scan_devices_body(state));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("无法读取蓝牙适配器：")) << result.error();
}

}  // namespace
}  // namespace bluetooth_motion
