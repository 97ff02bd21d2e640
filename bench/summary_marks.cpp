// The summary file beside an account's log as the history grows: its bytes on
// disk at 0, 5,000 and 20,000 sessions, and how long the summary's share of
// one save takes there (summary_after_append after the log line is written;
// the median of 21 saves). The sessions are rounds of 60 trials, 10 a day,
// 5 minutes apart, each day beginning at another hour of the morning.
// usage (after the build): build/bench/tempovia_bench_summary_marks
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/training_store.hpp"
#include "app/training_summary.hpp"
#include "app/training_summary_file.hpp"
#include "shell/file_io.hpp"

namespace {
namespace fs = std::filesystem;
using shell::json;

constexpr int kPerDay = 10;
constexpr int kSaves = 21;
constexpr std::int64_t kFirstDay = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr std::int64_t kMinute = 60000;

std::string iso_of(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(ms % 1000));
  return out;
}

json session_of(int n) {
  const std::int64_t day = n / kPerDay;
  const std::int64_t morning = 7 * 60 + (day * 37) % 180;  // minutes after midnight
  const std::int64_t start = kFirstDay + day * 1440 * kMinute + (morning + (n % kPerDay) * 5) * kMinute;
  json trials = json::array();
  for (int t = 0; t < 60; ++t)
    trials.push_back(
        {{"correct", t % 4 != 0}, {"timingErrorMs", (t * 7919 + n) % 121 - 60}, {"inputSource", "key"}});
  return {{"id", "s" + std::to_string(n)},
          {"participantId", "p"},
          {"task", "rhythmDrum"},
          {"startedAt", iso_of(start)},
          {"trials", std::move(trials)}};
}

struct Account {
  fs::path dir;
  std::ofstream log;
  app::TrainingSummary summary;
  int sessions = 0;

  explicit Account(fs::path at)
      : dir(std::move(at)),
        log((fs::create_directories(dir), dir / app::kSessionLogName), std::ios::binary) {}

  std::string add_line() {
    const json session = session_of(sessions++);
    const std::string line = session.dump() + "\n";
    log << line;
    log.flush();
    return line;
  }
  // Folds a session in memory, as a rebuild would.
  void grow() {
    const std::uint64_t offset = summary.log_bytes;
    const std::string line = add_line();
    summary.fold(json::parse(line), offset);
    summary.log_bytes = offset + line.size();
  }
  // One save's summary work, as the host does it; its time in microseconds.
  double save() {
    const std::uint64_t offset = summary.log_bytes;
    const std::string line = add_line();
    const json session = json::parse(line);
    const auto begin = std::chrono::steady_clock::now();
    app::summary_after_append(dir, offset, line.size(), session);
    const auto end = std::chrono::steady_clock::now();
    summary.fold(session, offset);
    summary.log_bytes = offset + line.size();
    return std::chrono::duration<double, std::micro>(end - begin).count();
  }
};

}  // namespace

int main() {
  char pattern[] = "/tmp/tempovia-summary-marks-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  Account account(app::TrainingFiles::root_dir(root) / "acc");
  std::printf("%10s %14s %12s %14s\n", "sessions", "summary bytes", "marks", "save (us)");
  for (const int size : {0, 5000, 20000}) {
    while (account.sessions < size) account.grow();
    if (!app::write_summary(account.dir, account.summary)) return 1;
    const auto bytes = fs::file_size(account.dir / app::kSummaryName);
    const auto marks = account.summary.start_marks.size();
    std::vector<double> times;
    for (int i = 0; i < kSaves; ++i) times.push_back(account.save());
    std::nth_element(times.begin(), times.begin() + kSaves / 2, times.end());
    // The saves must have kept the file: else the times measured a skipped save.
    const auto kept = shell::read_whole_file(account.dir / app::kSummaryName);
    if (!kept || json::parse(*kept) != account.summary.to_json()) {
      std::fprintf(stderr, "the saves did not keep the summary\n");
      return 1;
    }
    std::printf("%10d %14ju %12zu %14.0f\n", size, static_cast<std::uintmax_t>(bytes), marks,
                times[kSaves / 2]);
  }
  fs::remove_all(root);
}
