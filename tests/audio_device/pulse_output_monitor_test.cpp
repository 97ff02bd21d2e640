// The listener against a real PulseAudio: a private server with one virtual
// sink, into which this test process plays clicks as the program's web
// process would. Skipped where PulseAudio is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pulse/introspect.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio_device/output_onset_commands.hpp"
#include "audio_device/pulse_connection.hpp"
#include "fakes/recording_event_sink.hpp"
#include "shell/monotonic_clock.hpp"
#include "support/reply_recorder.hpp"
#include "support/temp_dir.hpp"
#include "synthetic_sound.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using audio_device::pulse::Connection;
using synthetic::samples_of;

constexpr auto kPatience = 60s;  // a loaded machine may be slow; nothing here waits longer

// Looks through PATH as a shell would and gives the first executable match, or nothing when PATH
// is unset.
std::optional<std::filesystem::path> on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string dirs = path;
  for (std::size_t start = 0; start <= dirs.size();) {
    // The last folder has no colon after it, so npos is cut to the length. With "/a:/b", end is 2
    // and then 5; start then becomes 6, past the length, and the loop ends.
    const auto end = std::min(dirs.find(':', start), dirs.size());
    const auto candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// A PulseAudio of this test's own, with a null sink "out" at 48 kHz, ended
// with the object. Its home and runtime folders are in a temporary folder.
class PrivateSoundServer {
 public:
  PrivateSoundServer(const std::filesystem::path& program, const std::filesystem::path& dir)
      : address_("unix:" + (dir / "native").string()) {
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    // -n leaves out the default start script, so only the two modules named here are loaded.
    // Without daemonizing, the spawned process stays the server itself, which pid_ relies on, and
    // the idle time of -1 keeps it running while no client is connected.
    std::vector<std::string> args{
        program.string(),
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "-L",
        "module-null-sink sink_name=out rate=48000",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + (dir / "native").string()};
    std::vector<std::string> env{"HOME=" + dir.string(), "XDG_RUNTIME_DIR=" + (dir / "run").string()};
    // The rest of the environment is passed on; the two replaced variables are left out so that
    // neither appears twice.
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_RUNTIME_DIR=")) env.push_back(entry);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto log = (dir / "server.log").string();
    // File actions run in the order they are added: stdout must be the log before stderr is made a
    // copy of it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // These arrays point into args and env, which must stay unchanged until posix_spawn returns.
    auto argv = pointers(args);
    auto envp = pointers(env);
    // A pid_ of 0 means there is no child: wait_until_ready then returns false at once and the
    // destructor does nothing.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PrivateSoundServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // A copy would end and wait for the same child a second time.
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  const std::string& address() const { return address_; }

  // Waits until a client can connect; false when the server ended or never answered.
  bool wait_until_ready() const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;
      // The address is not passed in: the client library takes it from PULSE_SERVER, so a
      // ServerAddress must be alive by now.
      if (Connection::open("tempovia-test", 2s)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

 private:
  // Builds the null-terminated array that posix_spawn expects. The pointers are into the strings
  // given, hence the non-const reference.
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
  }

  std::string address_;
  pid_t pid_ = 0;
};

// Points this process's sound clients at the private server while it lives.
class ServerAddress {
 public:
  explicit ServerAddress(const std::string& address) {
    // Kept as a copy, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("PULSE_SERVER")) old_ = old;
    ::setenv("PULSE_SERVER", address.c_str(), 1);
  }
  // A variable that was unset before is removed again, not left empty.
  ~ServerAddress() {
    if (old_) {
      ::setenv("PULSE_SERVER", old_->c_str(), 1);
    } else {
      ::unsetenv("PULSE_SERVER");
    }
  }

 private:
  std::optional<std::string> old_;
};

// This process's playback stream: one channel of floats at 48 kHz.
class Playback {
 public:
  // Failure is not thrown; the caller has to check ready() before play().
  explicit Playback(Connection& connection) : connection_(connection) {
    // With one channel a frame is a single float, so sample counts turn into bytes by
    // sizeof(float) alone.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
    stream_.reset(pa_stream_new(connection.context(), "clicks", &spec, nullptr));
    if (!stream_ ||
        pa_stream_connect_playback(stream_.get(), "out", nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
      return;
    }
    // Leaving the creating state can mean ready or failed; ready() tells which.
    connection.wait_until([&] { return pa_stream_get_state(stream_.get()) != PA_STREAM_CREATING; },
                          kPatience);
  }

  bool ready() const { return stream_ && pa_stream_get_state(stream_.get()) == PA_STREAM_READY; }

  // Hands all samples to the server as fast as it takes them, then waits until it played them.
  bool play(const std::vector<float>& samples) {
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (done < samples.size()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      const std::size_t room = pa_stream_writable_size(stream_.get()) / sizeof(float);
      // The library reports an error as the largest size_t, which the division above has scaled
      // down, so it is compared in the same scale. In both cases the connection is run for a
      // while, since room only appears once the server's requests are handled.
      if (room == 0 || room == static_cast<std::size_t>(-1) / sizeof(float)) {
        if (!connection_.iterate(50ms)) return false;
        continue;
      }
      const auto count = std::min(room, samples.size() - done);
      if (pa_stream_write(stream_.get(), samples.data() + done, count * sizeof(float), nullptr, 0,
                          PA_SEEK_RELATIVE) < 0) {
        return false;
      }
      done += count;
    }
    bool drained = false;
    // The callback sets a local flag through the pointer, so the wait below must run in this
    // function while the flag exists. Its success argument is ignored: the flag only says that the
    // drain has ended.
    const audio_device::pulse::Operation drain(pa_stream_drain(
        stream_.get(), [](pa_stream*, int, void* flag) { *static_cast<bool*>(flag) = true; }, &drained));
    return drain && connection_.wait_until([&] { return drained; }, kPatience);
  }

 private:
  Connection& connection_;
  audio_device::pulse::Stream stream_;
};

// Whether the server has a recording stream (the listener's) yet.
bool something_records(Connection& connection) {
  struct Count {
    int outputs = 0;
    bool done = false;
  } count;
  const audio_device::pulse::Operation op(pa_context_get_source_output_info_list(
      connection.context(),
      [](pa_context*, const pa_source_output_info* info, int eol, void* data) {
        auto* c = static_cast<Count*>(data);
        // The callback runs once for each stream, then a last time with a non-zero eol, also after
        // an error. The count is complete only then.
        if (eol != 0 || !info) {
          c->done = true;
        } else {
          ++c->outputs;
        }
      },
      &count));
  return op && connection.wait_until([&] { return count.done; }, kPatience) && count.outputs > 0;
}

TEST(PulseOutputMonitor, HearsEachClickThisProcessPlaysSpacedAsWritten) {
  const auto program = on_path("pulseaudio");
  if (!program) GTEST_SKIP() << "pulseaudio is not installed";
  test_support::TempDir dir;
  PrivateSoundServer server(*program, dir.path());
  // Must come before the first connection is opened, and is destroyed before the server it points
  // to.
  const ServerAddress address(server.address());
  ASSERT_TRUE(server.wait_until_ready()) << "the private sound server did not start";

  auto connection = Connection::open("tempovia-test", 10s);
  ASSERT_TRUE(connection) << connection.error();
  // Holds a reference to the connection, so it is declared after it and destroyed first.
  Playback playback(*connection);
  ASSERT_TRUE(playback.ready());

  auto events = std::make_shared<fakes::RecordingEventSink>();
  shell::AppHandle app;
  app.events = events;
  // The registry starts empty: no listener over a fake is put in, so the command works with the
  // real sound server.
  app.states = std::make_shared<shell::StateRegistry>();
  app.runtime = std::make_shared<shell::Runtime>(2);
  test_support::ReplyRecorder replies;
  auto start = replies.request("start_output_onsets", shell::json::object(), app);
  audio_device::start_output_onsets(start);

  // Until the listener records, clicks would go unheard.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!something_records(*connection)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the listener never recorded";
    ASSERT_TRUE(connection->iterate(50ms));
  }

  // Uneven spacing, two pitches and two levels, after half a second of silence.
  std::vector<std::int64_t> clicks;
  std::vector<float> samples(static_cast<std::size_t>(samples_of(3600)), 0.0f);
  for (int k = 0; k < 8; ++k) {
    // The first clicks start at 500, 847, 1194 and 1490 ms, so the gaps vary between 347 and 296
    // ms. Adding k samples moves them off whole milliseconds. The last, at 2827 ms, leaves over
    // 700 ms of the buffer after it.
    clicks.push_back(samples_of(500.0 + 330.0 * k + 17.0 * (k % 3)) + k);
    synthetic::add_tone(samples, {clicks.back(), k % 2 ? 0.3f : 0.15f, k % 2 ? 1000.0 : 720.0});
  }
  // Taken before the first write: no click can be heard earlier than this plus its place in the
  // buffer.
  const double writing_ms = shell::monotonic_clock_ms();
  ASSERT_TRUE(playback.play(samples));
  ASSERT_TRUE(events->wait_for("output-onset", clicks.size(), kPatience));
  auto stop = replies.request("stop_output_onsets", shell::json::object(), app);
  audio_device::stop_output_onsets(stop);
  const double stopped_ms = shell::monotonic_clock_ms();
  app.runtime->stop();
  app.runtime->join();

  const auto onsets = events->named("output-onset");
  ASSERT_EQ(onsets.size(), clicks.size());
  double worst_ms = 0.0;
  // The delay between writing and hearing is not known, so spacing is measured from the first
  // click, whose own error is zero by definition.
  const double first_ms = onsets[0].payload.at("hostMs").get<double>();
  for (std::size_t k = 0; k < onsets.size(); ++k) {
    const double host_ms = onsets[k].payload.at("hostMs").get<double>();
    const double written_ms = static_cast<double>(clicks[k] - clicks[0]) * 1000.0 / synthetic::kRate;
    worst_ms = std::max(worst_ms, std::abs(host_ms - first_ms - written_ms));
    EXPECT_NEAR(host_ms - first_ms, written_ms, 0.5) << "click " << k;
    // Heard after it was handed over and before it was reported.
    EXPECT_GT(host_ms, writing_ms + static_cast<double>(clicks[k]) * 1000.0 / synthetic::kRate)
        << "click " << k;
    EXPECT_LT(host_ms, stopped_ms) << "click " << k;
    EXPECT_NEAR(onsets[k].payload.at("peak").get<double>(), k % 2 ? 0.3 : 0.15, 0.03) << "click " << k;
  }
  // In whole microseconds, so the 0.5 ms limit above corresponds to 500.
  RecordProperty("worst_spacing_error_us", static_cast<int>(worst_ms * 1000.0));
}

}  // namespace
