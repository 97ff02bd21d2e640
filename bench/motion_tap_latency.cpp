// Time from a tap line written to the sensor's port until its motion-tap
// event is handed to the event sink, against a bare reader of the same
// pseudo-terminal (kernel hand-over and thread wake-up only). Also how far
// after the write the tap's host stamp (`hostTimeMs`) lies: the host half of
// the wrist path from read to page tap time.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "motion_device/reader.hpp"
#include "motion_device/tty_port.hpp"
#include "shell/monotonic_clock.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 10'000;
const std::string kLine = "TAP,123456789,detected_us=123456999,latency_ms=0.42,source=clap\r\n";

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct StampingSink : shell::EventSink {
  std::atomic<std::int64_t> count{0};
  std::atomic<std::int64_t> stamp{0};
  std::vector<double> host_stamps_ms;  // written by the reader thread only, read after it ended
  void emit(const std::string& event, const shell::json& payload) override {
    if (event != "motion-tap") return;
    stamp.store(now_ns());
    host_stamps_ms.push_back(payload.value("hostTimeMs", 0.0));
    count.fetch_add(1);
  }
};

struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char buf[256] = {};
    if (::openpty(&master, &slave, buf, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    name = buf;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    ::close(slave);
  }
  void write_line() const {
    if (::write(master, kLine.data(), kLine.size()) != static_cast<ssize_t>(kLine.size()))
      throw std::runtime_error("write");
  }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Writes each line, waits until the counter moves, and keeps write→stamp.
template <class Stamped>
std::vector<double> measure(const Pty& pty, Stamped& stamped, std::vector<double>* written_ms = nullptr) {
  std::vector<double> us;
  us.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    const auto before = stamped.count.load();
    const std::int64_t t0 = now_ns();
    if (written_ms) written_ms->push_back(shell::monotonic_clock_ms());
    pty.write_line();
    while (stamped.count.load() == before) std::this_thread::yield();
    us.push_back(static_cast<double>(stamped.stamp.load() - t0) / 1000.0);
  }
  return us;
}

// The floor: a thread that only waits for the line feed.
struct BareReader {
  std::atomic<std::int64_t> count{0};
  std::atomic<std::int64_t> stamp{0};
  std::atomic<bool> stop{false};
  void run(int fd) {
    char buf[512];
    while (!stop.load()) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == '\n') {
          stamp.store(now_ns());
          count.fetch_add(1);
        }
      }
    }
  }
};

void BM_MotionTapLatency(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> tap_us, bare_us, written_ms, stamp_us;
    {
      Pty pty;
      auto port = motion_device::open_tty_port(pty.name);
      if (!port) {
        state.SkipWithError(port.error().c_str());
        return;
      }
      auto sink = std::make_shared<StampingSink>();
      auto stop = std::make_shared<std::atomic<bool>>(false);
      auto alive = std::make_shared<std::atomic<bool>>(true);
      std::thread reader(motion_device::read_motion_device_lines, sink, pty.name, std::move(*port), stop,
                         alive);
      tap_us = measure(pty, *sink, &written_ms);
      stop->store(true);
      reader.join();
      for (std::size_t i = 0; i < written_ms.size() && i < sink->host_stamps_ms.size(); ++i)
        stamp_us.push_back((sink->host_stamps_ms[i] - written_ms[i]) * 1000.0);
    }
    {
      Pty pty;
      auto raw_mode = motion_device::open_tty_port(pty.name);  // same terminal settings
      BareReader bare;
      std::thread reader([&] { bare.run(pty.slave); });
      bare_us = measure(pty, bare);
      bare.stop.store(true);
      reader.join();
    }
    state.counters["tap_p50_us"] = percentile(tap_us, 0.50);
    state.counters["tap_p99_us"] = percentile(tap_us, 0.99);
    state.counters["bare_p50_us"] = percentile(bare_us, 0.50);
    state.counters["bare_p99_us"] = percentile(bare_us, 0.99);
    state.counters["p99_ratio"] = percentile(tap_us, 0.99) / percentile(bare_us, 0.99);
    state.counters["stamp_after_write_p50_us"] = percentile(stamp_us, 0.50);
    state.counters["stamp_after_write_p99_us"] = percentile(stamp_us, 0.99);
  }
}
BENCHMARK(BM_MotionTapLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
