/*
 * Turns training sessions into running totals per participant, so that views can be answered
 * without reading the whole log again. Sessions go through fold one at a time, in log order with
 * their byte offsets; it updates the totals, the last id and the start marks. The figures, levels
 * and level_rounds methods derive their answers from those totals and change nothing, while
 * first_byte_since uses the start marks to find where a read of recent sessions may begin. The
 * state is carried between runs by to_json and from_json, whose keys and array positions must
 * match. Folding does not move log_bytes, so whoever folds has to set it to the length covered.
 */
#include "app/training_summary.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "app/start_time.hpp"
#include "app/training_log_page.hpp"

namespace app {
using shell::json;

namespace {

// Written by to_json and required by from_json, which refuses any other number. Raise it when the
// stored layout or the counting rules in fold change, or totals made under the old rules would be
// carried on.
constexpr int kVersion = 4;
constexpr std::string_view kAssessmentProtocol = "rhythm-assessment-v1";

// Exact, case-sensitive match. A session whose task is not listed here leaves the participant
// totals untouched, though fold has by then taken its id and start.
bool is_rhythm_task_or_legacy(std::string_view task) {
  static const std::set<std::string_view> tasks{
      "rhythm",       "rhythmContinue", "rhythmDrive",     "rhythmFruit", "rhythmDrum", "rhythmBasketball",
      "rhythmSoccer", "rhythmCannon",   "rhythmPaintball", "rhythmColor", "rhythmDual", "rhythmEnglish"};
  return tasks.contains(task);
}

// Strict reading: a missing key, the number 1 or the text "true" all count as false.
bool is_true(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// The type is tested before get_ref, which throws when the value is not a string.
bool has_string(const json& object, const char* key, std::string_view value) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// The colour game's trials that carry a beat's timing.
bool is_color_timing_trial(const json& trial) {
  if (!trial.is_object() || !is_true(trial, "shouldRespond")) return false;
  // The presence of timingTask decides, whatever it holds: a trial with another timingTask is left
  // out even if its colorMode is "inhibit". Only trials without the key fall back to colorMode.
  return trial.contains("timingTask") ? has_string(trial, "timingTask", "rhythm")
                                      : has_string(trial, "colorMode", "inhibit");
}

// A trial's timing error as the page's arithmetic reads it: null and false
// count as 0 and true as 1; anything else that is not a number reads as NaN.
std::optional<double> timing_error_of(const json& trial) {
  const auto it = trial.find("timingErrorMs");
  // A missing error has no value, unlike null, which reads as 0; fold_trial then marks the
  // participant inexact.
  if (it == trial.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_null()) return 0.0;
  if (it->is_boolean()) return it->get<bool>() ? 1.0 : 0.0;
  return std::nullopt;
}

// Files one signed error under its rounded size, keeping the exact smallest and largest of each
// bucket for rounded_median. An error of -12.4 counts as early and goes to bucket 12; an error of
// 0 is neither early nor late but still fills bucket 0, so the bucket counts add up to the number
// of errors.
void add_error(ParticipantTotals& totals, double error) {
  if (error < 0) ++totals.early;
  if (error > 0) ++totals.late;
  const double magnitude = std::fabs(error);
  // A new bucket starts at count 0 with this error as both bounds; the increment below then serves
  // new and existing buckets alike.
  auto [it, fresh] = totals.abs_errors.try_emplace(js_round(magnitude), ErrorBucket{0, magnitude, magnitude});
  ErrorBucket& bucket = it->second;
  ++bucket.count;
  if (!fresh) {
    bucket.min = std::min(bucket.min, magnitude);
    bucket.max = std::max(bucket.max, magnitude);
  }
}

// Order matters here: each object trial counts towards accuracy, then those without input drop out
// before tapped, and extra taps drop out before the timing errors. An extra tap is therefore in
// tapped but never in the median or the tendency.
void fold_trial(ParticipantTotals& totals, const json& trial, bool english) {
  if (!trial.is_object()) {
    // Nothing in this file resets the flag once set, so one unreadable trial turns the
    // participant's figures to null from then on.
    totals.inexact = true;
    return;
  }
  ++totals.trials;
  const auto timing_correct = trial.find("timingCorrect");
  // For the English task a boolean timingCorrect takes precedence over correct; without one,
  // correct is used as in the other tasks.
  const bool correct = english && timing_correct != trial.end() && timing_correct->is_boolean()
                           ? timing_correct->get<bool>()
                           : is_true(trial, "correct");
  if (correct) ++totals.correct;
  if (has_string(trial, "inputSource", "none")) return;
  ++totals.tapped;
  if (is_true(trial, "extraTap")) return;
  const auto error = timing_error_of(trial);
  if (!error) {
    totals.inexact = true;
    return;
  }
  add_error(totals, *error);
}

// The median of the absolute errors, rounded half up; 0 without errors.
double rounded_median(const std::map<double, ErrorBucket>& buckets, std::uint64_t count) {
  if (count == 0) return 0;
  const std::uint64_t upper = count / 2;  // index of the middle (upper middle when even)
  const std::uint64_t lower = count % 2 == 1 ? upper : upper - 1;
  const std::pair<const double, ErrorBucket>* low = nullptr;
  const std::pair<const double, ErrorBucket>* high = nullptr;
  std::uint64_t seen = 0;
  for (const auto& entry : buckets) {
    const std::uint64_t next = seen + entry.second.count;
    if (!low && lower < next) low = &entry;
    if (upper < next) {
      high = &entry;
      break;
    }
    seen = next;
  }
  if (!low || !high) return 0;
  // Both middles in one bucket: their mean rounds to that bucket's value too.
  if (low == high) return low->first;
  // The middles are neighbours in sorted order, so they are the largest of the low bucket and the
  // smallest of the high one. Exact bounds matter: 10.4 and 10.5 give 10.45 and so 10, while the
  // keys 10 and 11 would give 10.5 and so 11.
  return js_round((low->second.max + high->second.min) / 2);
}

// Whole percent, rounded half up: 1 of 8 is 12.5 and becomes 13. An empty whole gives 0 instead of
// a division by zero.
double percent(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0 : js_round(static_cast<double>(part) / static_cast<double>(whole) * 100);
}

std::uint64_t error_count(const ParticipantTotals& totals) {
  std::uint64_t count = 0;
  for (const auto& [key, bucket] : totals.abs_errors) count += bucket.count;
  return count;
}

// The level of a round played in level mode as the page reads it: a whole number from 1 to 10.
std::optional<int> level_of(const json& session) {
  const auto it = session.find("rhythmLevel");
  if (it == session.end() || !it->is_number()) return std::nullopt;
  const double level = it->get<double>();
  // The range is checked before the cast, which also keeps level - 1 inside the ten star slots.
  // 3.0 passes as level 3; 3.5 is refused.
  if (!(level >= 1 && level <= 10) || std::floor(level) != level) return std::nullopt;
  return static_cast<int>(level);
}

// Takes the already rounded percentage, so 43 of 48 (89.58, rounded to 90) earns three stars.
int stars_for(double accuracy) {
  if (accuracy >= 90) return 3;
  if (accuracy >= 75) return 2;
  if (accuracy >= 60) return 1;
  return 0;
}

// A round ended early earns no stars; every other level round's accuracy is
// taken over all its trials.
void fold_level(ParticipantTotals& totals, const json& session, const std::string& task) {
  const auto level = level_of(session);
  if (!level || is_true(session, "endedEarly")) return;
  std::uint64_t correct = 0;
  std::uint64_t count = 0;
  if (const auto trials = session.find("trials"); trials != session.end() && trials->is_array()) {
    // Trials that are not objects still count in the total, so they lower the accuracy. Without a
    // trials array the accuracy is 0 and no star is earned.
    count = trials->size();
    for (const auto& trial : *trials)
      if (trial.is_object() && is_true(trial, "correct")) ++correct;
  }
  const int stars = stars_for(percent(correct, count));
  // Leaving before the map is touched keeps tasks without stars out of level_stars, which levels
  // relies on to skip participants who have none.
  if (stars == 0) return;
  // A task's first entry starts with ten zeros, and a later, weaker round never lowers a level's
  // best.
  int& best = totals.level_stars[task][static_cast<std::size_t>(*level - 1)];
  best = std::max(best, stars);
}

// A start that is missing, not text or not a readable time gives kUnknownStart, so the session is
// still folded.
std::int64_t start_of(const json& session) {
  const auto it = session.find("startedAt");
  if (it == session.end() || !it->is_string()) return kUnknownStart;
  return iso_time_ms(it->get_ref<const std::string&>()).value_or(kUnknownStart);
}

}  // namespace

double js_round(double value) {
  const double floor = std::floor(value);
  return value - floor >= 0.5 ? floor + 1 : floor;
}

// The id and start are taken from every object record, before any filter, because they describe
// the log and not a participant. Offsets must come in ascending order, as first_byte_since treats
// a mark's offset as the beginning of all that follows.
void TrainingSummary::fold(const json& session, std::uint64_t offset) {
  if (session.is_object()) {
    last_id = session.contains("id") ? session.at("id") : json(nullptr);
    const std::int64_t start = start_of(session);
    // Only a start later than all before it can set a mark, so the marks ascend in time as well as
    // in offset. A record logged late with an older start adds none.
    if (!latest_start || start > *latest_start) {
      // Subtracting keeps an unknown start clear of overflow.
      if (start_marks.empty() || start - kStartMarkSpacingMs >= start_marks.back().ms)
        start_marks.push_back({start, offset});
      latest_start = start;
    }
  }
  if (!session.is_object() || has_string(session, "recordKind", "quickExperience")) return;
  const auto participant = session.find("participantId");
  const auto task = session.find("task");
  if (participant == session.end() || !participant->is_string() || task == session.end() ||
      !task->is_string())
    return;
  const auto& task_id = task->get_ref<const std::string&>();
  if (!is_rhythm_task_or_legacy(task_id)) return;
  // This creates the entry, so a participant with nothing but assessments still appears in
  // figures, with 0 rounds.
  ParticipantTotals& totals = participants[participant->get<std::string>()];
  if (has_level(session)) ++totals.level_rounds;
  fold_level(totals, session, task_id);
  const bool assessment = task_id == "rhythm" && has_string(session, "protocolVersion", kAssessmentProtocol);
  // Assessments leave here, after their level rounds and stars were counted but before rounds and
  // trials.
  if (assessment) return;
  ++totals.rounds;
  // This task adds to rounds only; its trials never reach accuracy, taps or errors.
  if (task_id == "rhythmDrive") return;
  const auto trials = session.find("trials");
  if (trials == session.end() || !trials->is_array()) return;
  const bool color = task_id == "rhythmColor";
  const bool english = task_id == "rhythmEnglish";
  for (const auto& trial : *trials) {
    if (color && !is_color_timing_trial(trial)) {
      if (trial.is_null()) totals.inexact = true;  // the page cannot read it at all
      continue;
    }
    fold_trial(totals, trial, english);
  }
}

// Returns an offset before which no record started at or after since_ms. The range from there may
// still hold older records, so the caller has to check each start. If even the latest start is too
// early, the answer is log_bytes, an empty range.
std::uint64_t TrainingSummary::first_byte_since(double since_ms) const {
  if (!latest_start || static_cast<double>(*latest_start) < since_ms) return log_bytes;
  const auto later =
      std::upper_bound(start_marks.begin(), start_marks.end(), since_ms,
                       [](double since, const StartMark& m) { return since < static_cast<double>(m.ms); });
  if (later != start_marks.begin()) {
    // Until the next mark, every record started less than the spacing after this one.
    const StartMark& before = *std::prev(later);
    if (since_ms < static_cast<double>(before.ms) + static_cast<double>(kStartMarkSpacingMs))
      return before.offset;
  }
  // The time lies beyond the previous mark's spacing, so no record ahead of the next mark can
  // reach it. With marks at 0 and at five spacings, a time of three spacings begins at the second
  // mark.
  return later == start_marks.end() ? log_bytes : later->offset;
}

json TrainingSummary::figures() const {
  json out = json::object();
  for (const auto& [id, totals] : participants) {
    if (totals.inexact) {
      // The key stays with null in place of numbers, which tells a participant whose trials could
      // not all be read from one who is absent.
      out[id] = nullptr;
      continue;
    }
    const std::uint64_t errors = error_count(totals);
    const char* tendency = errors == 0                   ? "暂无数据"
                           : totals.early == totals.late ? "快慢相近"
                           : totals.early > totals.late  ? "偏快"
                                                         : "偏慢";
    out[id] = {{"rounds", totals.rounds},
               {"accuracy", percent(totals.correct, totals.trials)},
               {"tappedCount", totals.tapped},
               {"medianAbsoluteError", rounded_median(totals.abs_errors, errors)},
               {"tendency", tendency}};
  }
  return out;
}

// Participants without a star are omitted. Inexact ones are included, since the flag concerns only
// the figures.
json TrainingSummary::levels() const {
  json out = json::object();
  for (const auto& [id, totals] : participants)
    if (!totals.level_stars.empty()) out[id] = totals.level_stars;
  return out;
}

json TrainingSummary::level_rounds() const {
  json out = json::object();
  for (const auto& [id, totals] : participants)
    if (totals.level_rounds > 0) out[id] = totals.level_rounds;
  return out;
}

// Stores the raw totals, not the derived figures, so that folding can go on after a reload.
json TrainingSummary::to_json() const {
  json people = json::object();
  for (const auto& [id, totals] : participants) {
    // Each bucket is an array read back by position: rounded key, count, smallest, largest.
    json buckets = json::array();
    for (const auto& [key, bucket] : totals.abs_errors)
      buckets.push_back({key, bucket.count, bucket.min, bucket.max});
    people[id] = {{"rounds", totals.rounds},         {"trials", totals.trials},
                  {"correct", totals.correct},       {"tapped", totals.tapped},
                  {"early", totals.early},           {"late", totals.late},
                  {"absErrors", std::move(buckets)}, {"inexact", totals.inexact},
                  {"levels", totals.level_stars},    {"levelRounds", totals.level_rounds}};
  }
  json marks = json::array();
  for (const auto& mark : start_marks) marks.push_back({mark.ms, mark.offset});
  return {{"version", kVersion},
          {"logBytes", log_bytes},
          {"lastId", last_id},
          {"participants", std::move(people)},
          {"startMarks", std::move(marks)},
          {"latestStart", latest_start ? json(*latest_start) : json(nullptr)}};
}

// All or nothing: another version, a missing key or a value of the wrong type gives no summary,
// never a partly filled one. The at and get calls throw on such input, and the catch turns that
// into an empty result.
std::optional<TrainingSummary> TrainingSummary::from_json(const json& value) {
  try {
    if (!value.is_object() || value.at("version") != kVersion) return std::nullopt;
    TrainingSummary summary;
    summary.log_bytes = value.at("logBytes").get<std::uint64_t>();
    summary.last_id = value.at("lastId");
    for (const auto& [id, item] : value.at("participants").items()) {
      ParticipantTotals totals;
      totals.rounds = item.at("rounds").get<std::uint64_t>();
      totals.trials = item.at("trials").get<std::uint64_t>();
      totals.correct = item.at("correct").get<std::uint64_t>();
      totals.tapped = item.at("tapped").get<std::uint64_t>();
      totals.early = item.at("early").get<std::uint64_t>();
      totals.late = item.at("late").get<std::uint64_t>();
      totals.inexact = item.at("inexact").get<bool>();
      for (const auto& bucket : item.at("absErrors")) {
        totals.abs_errors[bucket.at(0).get<double>()] = ErrorBucket{
            bucket.at(1).get<std::uint64_t>(), bucket.at(2).get<double>(), bucket.at(3).get<double>()};
      }
      totals.level_stars = item.at("levels").get<std::map<std::string, std::array<int, 10>>>();
      totals.level_rounds = item.at("levelRounds").get<std::uint64_t>();
      summary.participants.emplace(id, std::move(totals));
    }
    for (const auto& mark : value.at("startMarks"))
      summary.start_marks.push_back({mark.at(0).get<std::int64_t>(), mark.at(1).get<std::uint64_t>()});
    if (const json& latest = value.at("latestStart"); !latest.is_null())
      summary.latest_start = latest.get<std::int64_t>();
    return summary;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace app
