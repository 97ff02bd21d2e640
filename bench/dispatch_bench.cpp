// Host-side cost of one command round trip through the dispatchers, against
// a baseline of answering a bare responder. The page <-> WebKit hop is not
// included; the desktop bench measures that through the real bridge.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>

#include "app/dispatch.hpp"
#include "shell/plugins.hpp"

namespace {
using shell::json;

// The responder keeps a reference to the counter, so the counter must outlive every answer. The
// release increment pairs with the acquire load in Dispatch_TaskCommand.
shell::Invoke request(const char* name, json body, const shell::AppHandle& app, std::atomic<int>& answers) {
  shell::Invoke invoke;
  invoke.name = name;
  invoke.body = std::move(body);
  invoke.app = app;
  invoke.responder =
      shell::Responder([&answers](shell::Reply) { answers.fetch_add(1, std::memory_order_release); });
  return invoke;
}

void Baseline_BareResponder(benchmark::State& state) {
  std::atomic<int> answers{0};
  for (auto _ : state) {
    // Made anew in each pass, as request() does, so the baseline includes the cost of building a
    // responder.
    shell::Responder r([&answers](shell::Reply) { answers.fetch_add(1, std::memory_order_release); });
    r.ok(0);
  }
  benchmark::DoNotOptimize(answers.load());
}
BENCHMARK(Baseline_BareResponder);

void Dispatch_InlineCommand(benchmark::State& state) {
  std::atomic<int> answers{0};
  // No runtime is set here, unlike in Dispatch_TaskCommand, so the command has to be answered
  // without one.
  shell::AppHandle app;
  for (auto _ : state)
    app::dispatch_command(request("audio_output_latency_ms", json::object(), app, answers));
}
BENCHMARK(Dispatch_InlineCommand);

void Dispatch_UnknownCommand(benchmark::State& state) {
  std::atomic<int> answers{0};
  shell::AppHandle app;
  for (auto _ : state) app::dispatch_command(request("no_such_command", json::object(), app, answers));
}
BENCHMARK(Dispatch_UnknownCommand);

// Posted to the runtime and answered from a worker; waits for each answer.
void Dispatch_TaskCommand(benchmark::State& state) {
  std::atomic<int> answers{0};
  shell::AppHandle app;
  app.runtime = std::make_shared<shell::Runtime>(2);
  int expected = 0;
  for (auto _ : state) {
    app::dispatch_command(request("default_audio_output_name", json::object(), app, answers));
    ++expected;
    // Spins rather than sleeps, so that waking this thread adds nothing to the time. One command
    // is in flight at a time: the third pass waits for a total of 3.
    while (answers.load(std::memory_order_acquire) < expected) {
    }
  }
  // Stopped while the counter that the responders write to is still in scope.
  app.runtime->stop();
}
// Wall time is used because the answer is produced on another thread, whose CPU time this one
// would not show.
BENCHMARK(Dispatch_TaskCommand)->UseRealTime();

void Plugin_StoreSetThenGet(benchmark::State& state) {
  std::atomic<int> answers{0};
  shell::AppHandle app;
  app.data_dir = std::filesystem::temp_directory_path() / "tempovia-bench-store";
  app.states = std::make_shared<shell::StateRegistry>();
  shell::json rid;
  auto load = request("plugin:store|load", {{"path", "bench.json"}, {"options", {{"autoSave", false}}}}, app,
                      answers);
  // Replaces the counting responder to catch the store's id. The loop uses rid without waiting, so
  // the answer must come before dispatch_plugin returns; std::get throws if the reply holds
  // something other than json.
  load.responder = shell::Responder([&rid](shell::Reply r) { rid = std::get<shell::json>(r); });
  shell::dispatch_plugin(std::move(load));
  for (auto _ : state) {
    // One pass is a set and a get, so the reported time covers two commands.
    shell::dispatch_plugin(request("plugin:store|set",
                                   {{"rid", rid}, {"key", "k"}, {"value", {{"bpm", 54}, {"level", 2}}}}, app,
                                   answers));
    shell::dispatch_plugin(request("plugin:store|get", {{"rid", rid}, {"key", "k"}}, app, answers));
  }
}
BENCHMARK(Plugin_StoreSetThenGet);

}  // namespace

// Runs the benchmarks registered in every source file linked into the program, not just those
// above.
BENCHMARK_MAIN();
