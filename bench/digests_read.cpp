// The host's half of the records view over a long history: the figures kept
// beside an account's log read and checked, and wrapped as the bridge's
// answer. DIGESTS_DIR names a folder holding a digests.jsonl (an account's
// folder after its records view was opened); DIGESTS_VERSION its version.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/training_digests.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/invoke.hpp"

namespace {

std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

const std::string kDir = setting("DIGESTS_DIR", "/tmp/acct20k");
const std::string kVersion = setting("DIGESTS_VERSION", "figures-3");

void ReadDigests(benchmark::State& state) {
  for (auto _ : state) {
    auto text = app::read_digests_text(kDir, kVersion);
    if (text == "null") state.SkipWithError("no digests of that version there");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(ReadDigests)->Unit(benchmark::kMillisecond);

void WrapAsAnswer(benchmark::State& state) {
  const auto text = app::read_digests_text(kDir, kVersion);
  for (auto _ : state) {
    auto answer = shell::encode_bridge_reply(shell::JsonText{text});
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(WrapAsAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
