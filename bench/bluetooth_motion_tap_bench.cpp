// Notification from a wrist sensor to the motion-tap event handed to the
// event sink: the host's share of a tap's latency. Baseline in the same run:
// the same stream and task hop without decoding, registry or JSON.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bluetooth_motion/notifications.hpp"
#include "bluetooth_motion/promise.hpp"
#include "shell/monotonic_clock.hpp"

namespace {

using namespace bluetooth_motion;
using Clock = std::chrono::steady_clock;
// Below 65,536, so the 16-bit sequence number in tap_frame never wraps within a run.
constexpr int kTaps = 10'000;

// One sensor that only streams notifications and is always connected.
class StreamingPeripheral final : public ble::Peripheral {
 public:
  // The benchmark pushes into this same object, and notifications() hands it to the task that
  // reads it.
  std::shared_ptr<ble::NotificationStream> stream = std::make_shared<ble::NotificationStream>();
  asio::awaitable<shell::Result<std::optional<ble::PeripheralProperties>>> properties() override {
    co_return std::nullopt;
  }
  asio::awaitable<shell::Result<bool>> is_connected() override { co_return true; }
  asio::awaitable<shell::Result<void>> connect() override { co_return shell::Result<void>{}; }
  asio::awaitable<shell::Result<void>> disconnect() override { co_return shell::Result<void>{}; }
  asio::awaitable<shell::Result<void>> discover_services() override { co_return shell::Result<void>{}; }
  asio::awaitable<std::vector<ble::Characteristic>> characteristics() override {
    co_return std::vector<ble::Characteristic>{};
  }
  asio::awaitable<shell::Result<ble::Bytes>> read(const ble::Characteristic&) override {
    co_return ble::Bytes{};
  }
  asio::awaitable<shell::Result<void>> write(const ble::Characteristic&, ble::Bytes,
                                             ble::WriteKind) override {
    co_return shell::Result<void>{};
  }
  asio::awaitable<shell::Result<void>> subscribe(const ble::Characteristic&) override {
    co_return shell::Result<void>{};
  }
  asio::awaitable<shell::Result<void>> unsubscribe(const ble::Characteristic&) override {
    co_return shell::Result<void>{};
  }
  asio::awaitable<shell::Result<std::shared_ptr<ble::NotificationStream>>> notifications() override {
    co_return stream;
  }
};

// Hands each arrival time to the waiting producer.
class ArrivalSink final : public shell::EventSink {
 public:
  // Runs on the worker's thread. Events other than the tap event are left out of the count, so one
  // count stands for one tap, and the arrival time is taken once the lock is held.
  void emit(const std::string& event, const shell::json&) override {
    if (event != kTapEvent) return;
    std::lock_guard lock(mutex_);
    arrived_ = Clock::now();
    ++count_;
    cv_.notify_one();
  }
  // The count is the running total since the sink was made, not a number of further events. An
  // event that arrived before the call satisfies the predicate at once, so no wake-up is lost. The
  // time returned is that of the latest event, which is the wanted one only while the producer
  // keeps a single event in flight.
  Clock::time_point wait_for(int count) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return count_ >= count; });
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  Clock::time_point arrived_;
  int count_ = 0;
};

// Member order matters: the thread is declared last, so run() starts when the context and its
// guard already exist. The guard keeps run() from returning while there is no work yet.
struct Worker {
  Worker() : thread([this] { context.run(); }) {}
  // stop() makes run() return even with coroutines still waiting. The join has to come before the
  // members go, because the thread uses the context until then.
  ~Worker() {
    guard.reset();
    context.stop();
    thread.join();
  }
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(context);
  std::thread thread;
};

// A 16-byte frame in which only the sequence changes, low byte first: 9,999 (0x270F) gives 0x0F,
// 0x27.
ble::Bytes tap_frame(std::uint16_t sequence) {
  return {0x01,
          0x01,
          static_cast<std::uint8_t>(sequence),
          static_cast<std::uint8_t>(sequence >> 8),
          0x10,
          0x27,
          0,
          0,
          0x58,
          0x2B,
          0,
          0,
          0,
          0,
          0x40,
          0};
}

// Sorts the caller's samples in place and needs at least one. With 10,000 samples p50 is index
// 5,000 and p99 index 9,900.
void report(benchmark::State& state, std::vector<double>& micros) {
  std::ranges::sort(micros);
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
}

void NotificationToMotionTap(benchmark::State& state) {
  Worker worker;
  auto sink = std::make_shared<ArrivalSink>();
  auto peripheral = std::make_shared<StreamingPeripheral>();
  auto motion_state = std::make_shared<BluetoothMotionState>(nullptr, make_steady_clock());
  ConnectedMotionSensor record;
  record.id = "C4:5E:12:00:00:01";
  record.name = "CV Sensor 01";
  record.peripheral = peripheral;
  // Entered as known and selected before the notification task is spawned, so no frame can be
  // handled ahead of the entry.
  motion_state->with_registry([&](BluetoothMotionRegistry& r) {
    r.selected_ids = {record.id};
    r.devices.emplace(record.id, record);
  });
  shell::AppHandle app;
  app.events = sink;
  spawn_sensor_notifications(worker.context.get_executor(), app, motion_state, record);
  const auto motion = *ble::Uuid::parse(MOTION_CHARACTERISTIC_UUID);
  const auto service = *ble::Uuid::parse(MOTION_SERVICE_UUID);

  std::vector<double> micros;
  micros.reserve(kTaps);
  for (auto _ : state) {
    for (int i = 0; i < kTaps; ++i) {
      // Built before the clock is read, so allocating the frame's bytes is not counted as latency.
      auto frame = tap_frame(static_cast<std::uint16_t>(i));
      const auto sent = Clock::now();
      peripheral->stream->push(
          ble::Notification{motion, service, std::move(frame), shell::monotonic_clock_ms()});
      // Waiting for each tap before pushing the next keeps queueing out of the figures. The wait
      // has no time limit, so each frame has to yield one tap event.
      const auto arrived = sink->wait_for(static_cast<int>(micros.size()) + 1);
      micros.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    }
  }
  record.stop->store(true);
  peripheral->stream->close();
  report(state, micros);
}

// The pointers are taken by value so that the detached coroutine's frame keeps the objects alive.
// The clock type is written in full because plain Clock means steady_clock here.
asio::awaitable<void> drain(std::shared_ptr<ble::NotificationStream> stream,
                            std::shared_ptr<bluetooth_motion::Clock> clock,
                            std::shared_ptr<ArrivalSink> sink) {
  for (;;) {
    // An outcome that is neither the end nor a notification falls through both tests, and the loop
    // waits again.
    auto item = co_await stream->next(*clock, Millis{2000});
    if (std::holds_alternative<ble::NotificationStream::Ended>(item)) co_return;
    if (std::holds_alternative<ble::Notification>(item)) sink->emit(kTapEvent, nullptr);
  }
}

void StreamHopBaseline(benchmark::State& state) {
  Worker worker;
  auto sink = std::make_shared<ArrivalSink>();
  auto stream = std::make_shared<ble::NotificationStream>();
  asio::co_spawn(worker.context, drain(stream, make_steady_clock(), sink), asio::detached);
  const auto motion = *ble::Uuid::parse(MOTION_CHARACTERISTIC_UUID);
  std::vector<double> micros;
  micros.reserve(kTaps);
  for (auto _ : state) {
    for (int i = 0; i < kTaps; ++i) {
      const auto sent = Clock::now();
      // The motion UUID stands in both places because drain never looks at the notification's
      // contents.
      stream->push(ble::Notification{motion, motion, tap_frame(static_cast<std::uint16_t>(i)),
                                     shell::monotonic_clock_ms()});
      const auto arrived = sink->wait_for(static_cast<int>(micros.size()) + 1);
      micros.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    }
  }
  stream->close();
  report(state, micros);
}

}  // namespace

// One iteration already sends all kTaps, so the millisecond time covers the whole stream; the
// latency per tap is in the counters.
BENCHMARK(StreamHopBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NotificationToMotionTap)->Iterations(1)->Unit(benchmark::kMillisecond);
