// The host's half of the records view over a long history: the figures kept
// beside an account's log read and checked, and wrapped as the bridge's
// answer. DIGESTS_DIR names a folder holding a digests.jsonl (an account's
// folder under training/ after its records view was opened, e.g. by
// bench/recordsView.mjs); DIGESTS_VERSION its version.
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

const std::string kDir = setting("DIGESTS_DIR", "");
const std::string kVersion = setting("DIGESTS_VERSION", "figures-3");

void ReadDigests(benchmark::State& state) {
  for (auto _ : state) {
    auto text = app::read_digests_text(kDir, kVersion);
    if (text == "null") state.SkipWithError("no digests of that version in DIGESTS_DIR");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(ReadDigests)->Unit(benchmark::kMillisecond);

void WrapAsAnswer(benchmark::State& state) {
  const auto text = app::read_digests_text(kDir, kVersion);
  if (text == "null") state.SkipWithError("no digests of that version in DIGESTS_DIR");
  for (auto _ : state) {
    auto answer = shell::encode_bridge_reply(shell::JsonText{text});
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(WrapAsAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
