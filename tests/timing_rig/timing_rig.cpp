// The timing rig: what a microphone and a finger would tell about a round.
// It records what a private PulseAudio sink plays, finds where each sound
// starts and when (CLOCK_MONOTONIC), and presses keys or a pointer button
// through the X server at planned offsets from the beats it hears, noting
// when each press happened. Results are JSON lines on standard output; see
// kUsage for the options.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "timing_rig/beat_grid.hpp"
#include "timing_rig/json_line.hpp"
#include "timing_rig/monitor_capture.hpp"
#include "timing_rig/monotonic.hpp"
#include "timing_rig/onset_detector.hpp"
#include "timing_rig/press_plan.hpp"
#include "timing_rig/sample_clock.hpp"
#include "timing_rig/stats.hpp"
#include "timing_rig/x_presses.hpp"

namespace timing_rig {
namespace {

// The defaults in brackets repeat those held by Options and its parts as plain text, so a changed
// default has to be changed here too. The text goes to standard output for --help and to standard
// error after a bad command line.
const char* const kUsage = R"(usage: timing_rig [options]
Sound (a PulseAudio sink's monitor; PULSE_SERVER names the server):
  --sink NAME          sink to record (out)
  --rate HZ            sample rate (48000)
  --fragment-ms MS     recording fragment (2)
  --threshold LEVEL    level at which a sound has started (0.0003 of full scale)
  --quiet-ms MS        silence needed before a sound counts as a new onset (20)
  --min-peak LEVEL     quieter sounds are no beats (0.05)
  --pre-roll-ms MS     how long before its beat a sound begins (4: the front end's voices)
  --rise-ms MS         from a sound's beginning to the threshold (0.1)
  --no-audio           record nothing
Window and presses (the X server of DISPLAY):
  --window NAME        focus the top-level window of this name; positions are inside it
  --move X,Y           move the pointer there first
  --click X,Y          then press and release button 1 there, as a user starts a round
  --period-ms MS       beat period of the plan
  --lead-in N          onsets one period apart that open a round (3)
  --louder-anchor R    the lead-in's last onset is R times as loud as the one before it (0: any)
  --first P            grid position of the first press, in periods after the lead-in's last onset (1)
  --step P             periods between planned positions (1)
  --count N            planned positions
  --offsets LIST       ms from each position's beat, cycled; x leaves a position out ("0")
  --keys LIST          keysym names, cycled per position (space,a,...)
  --button N --at X,Y  or a pointer button pressed at X,Y
  --hold-ms MS         how long a key or button stays down (40)
  --lead-in-ms MS      give up when no lead-in is heard this long after starting (30000)
  --tail-ms MS         keep recording after the last press (1500)
  --max-ms MS          stop after this long in any case (600000)
  --chunk-log FILE     write each recorded chunk: end frame, frames, arrival, played
  --audio-log FILE     write what was recorded, as interleaved float32 stereo
Output, one JSON object a line: ready, focus, move, onset (as heard, live),
press, skip, then onsets (all onsets, final) and summary. An onset's time is
its beat's: a pre-roll after the sound starts, or where it starts when it is
cut in (started too late to fade in). t is when the sound reached the sink
(rendered); played is when the sink's own clock plays it, a sink buffer
later. SIGTERM or SIGINT ends the run early with the final lines.
)";

// Set by the signal handler and polled by the waiting loops: the window search, the lead-in wait,
// the loop over presses and the final wait in run. The first two and the last wake at least every
// 100 ms to look at it.
std::atomic<bool> g_stop{false};
// How late (a share of the time between presses) a press may still be made.
constexpr double kMostLate = 0.2;
// A voice fading in from its pre-roll (the front end's start at a thousandth
// of full scale) is still below this a quarter ms after it starts; one begun
// late, part way into its fade-in or after it, is louder.
constexpr double kStartMs = 0.25;
// The larger of this floor and the share below decides in cut_in. A peak of 0.4 has a share of
// 0.002, so the floor of 0.003 holds; a peak of 0.8 has a share of 0.004, which then takes over.
constexpr float kCutInLevel = 0.003F;
// Several voices fading in together start at a thousandth each: a loud sound
// is cut in only where it starts at more than this share of its peak.
constexpr float kCutInShare = 0.005F;

void on_signal(int) { g_stop = true; }

// Rig keeps a reference to this rather than a copy, so the object must outlive the rig and stay
// unchanged while the recording thread reads it.
struct Options {
  CaptureSettings capture;
  bool audio = true;
  float threshold = 3e-4F;
  double min_peak = 0.05;
  double louder_anchor = 0.0;  // the anchor's peak against the lead-in sound before it (0: any)
  double quiet_ms = 20.0;
  // No command-line option sets this one. Heard turns it into frames for the detector: at 48000
  // Hz, 10 ms are 480 frames.
  double measure_ms = 10.0;
  double pre_roll_ms = 4.0;
  double rise_ms = 0.1;
  std::string window;
  std::optional<std::pair<int, int>> move;
  std::optional<std::pair<int, int>> click;
  PlanOptions plan;
  double hold_ms = 40.0;
  double lead_in_ms = 30000.0;
  double tail_ms = 1500.0;
  double max_ms = 600000.0;
  std::string chunk_log;
  std::string audio_log;
};

// The whole text has to be a number: from_chars must succeed and stop exactly at the end, so
// "12ms", an empty text and a leading space all give nullopt. It takes no notice of the locale, so
// the decimal sign is a point.
std::optional<double> to_number(const std::string& text) {
  double value = 0.0;
  const auto* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end) return std::nullopt;
  return value;
}

// Splits at the first comma, so "10,20,30" is refused because "20,30" is no number. Fractions are
// cut towards zero: "10.9,5" gives 10 and 5.
std::optional<std::pair<int, int>> to_point(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto x = to_number(text.substr(0, comma));
  const auto y = to_number(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return std::pair{static_cast<int>(*x), static_cast<int>(*y)};
}

// Fills `options` from the command line; answers what is wrong, or empty.
std::string parse(int argc, char** argv, Options& options) {
  // Options are first gathered by name and then taken out one by one, so a repeated option keeps
  // its last value and whatever is left over at the end is unknown.
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--no-audio") {
      options.audio = false;
      continue;
    }
    if (arg.rfind("--", 0) != 0) return "unexpected argument " + arg;
    const auto equals = arg.find('=');
    if (equals != std::string::npos) {
      // For "--rate=48000" the equals sign is at 6, so the name is the 4 characters from 2 on.
      // Later equals signs stay in the value.
      values[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, which lets a value start with a minus
      // sign, as in "--offsets -20,0".
      values[arg.substr(2)] = argv[++i];
    } else {
      return "no value for " + arg;
    }
  }
  // Reading goes on after a bad value, so the last error found is the one reported.
  std::string error;
  // Casts to the type of the target, so an integer field drops a fraction. An option that was not
  // given leaves the default alone. The entry is erased even when its value is bad, or it would be
  // reported as unknown.
  const auto number = [&](const char* name, auto& target) {
    const auto found = values.find(name);
    if (found == values.end()) return;
    const auto value = to_number(found->second);
    if (!value) {
      error = std::string("not a number: --") + name;
    } else {
      target = static_cast<std::remove_reference_t<decltype(target)>>(*value);
    }
    values.erase(found);
  };
  const auto text = [&](const char* name, std::string& target) {
    const auto found = values.find(name);
    if (found == values.end()) return;
    target = found->second;
    values.erase(found);
  };
  text("sink", options.capture.sink);
  number("rate", options.capture.rate);
  number("fragment-ms", options.capture.fragment_ms);
  number("threshold", options.threshold);
  number("min-peak", options.min_peak);
  number("quiet-ms", options.quiet_ms);
  number("pre-roll-ms", options.pre_roll_ms);
  number("rise-ms", options.rise_ms);
  text("window", options.window);
  std::string move;
  text("move", move);
  // An empty value, as in "--move=", counts as not given.
  if (!move.empty()) {
    options.move = to_point(move);
    if (!options.move) error = "--move wants X,Y";
  }
  std::string click;
  text("click", click);
  if (!click.empty()) {
    options.click = to_point(click);
    if (!options.click) error = "--click wants X,Y";
  }
  number("period-ms", options.plan.period_ms);
  number("lead-in", options.plan.lead_in);
  number("louder-anchor", options.louder_anchor);
  number("first", options.plan.first);
  number("step", options.plan.step);
  number("count", options.plan.count);
  text("offsets", options.plan.offsets);
  text("keys", options.plan.keys);
  number("button", options.plan.button);
  text("at", options.plan.at);
  number("hold-ms", options.hold_ms);
  number("lead-in-ms", options.lead_in_ms);
  number("tail-ms", options.tail_ms);
  number("max-ms", options.max_ms);
  text("chunk-log", options.chunk_log);
  text("audio-log", options.audio_log);
  // A new option has to be read above this line, or it is refused here. An unknown name is
  // reported ahead of a bad value.
  if (!values.empty()) return "unknown option --" + values.begin()->first;
  return error;
}

// Keeps lines whole when the recording thread reports an onset while the pressing thread reports a
// press. It may be taken while Heard's mutex is held, so code holding it must not ask for that
// mutex.
std::mutex g_output;

// The flush after each line lets a reader at the other end of a pipe follow the run live instead
// of when a buffer fills.
void emit(const JsonLine& line) {
  std::lock_guard lock(g_output);
  std::fputs(line.text().c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void emit_error(const std::string& message) { emit(JsonLine().add("type", "error").add("message", message)); }

// A thread that stamps events should not wait behind others; as root it may jump the queue.
bool ask_for_realtime() {
  // Applies to the calling thread alone, so the recording and the pressing thread each have to ask
  // for themselves. A refusal is no error: the run goes on and the summary says what was granted.
  sched_param param{};
  param.sched_priority = 10;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

// How long after an instant the X server's stamp of it may read: the
// server reads the coarse monotonic clock when that ticks at least every ms.
double server_tick_ms() {
  // One ms covers the cut to whole ms, and the tick is added where the coarse clock is fine enough
  // to be used. A resolution of 1 ms gives 2.0; one of 4 ms is too coarse and gives 1.0.
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0 || resolution.tv_sec != 0 ||
      resolution.tv_nsec > 1000000) {
    return 1.0;
  }
  return 1.0 + static_cast<double>(resolution.tv_nsec) / 1e6;
}

// Takes a time on the monotonic_ms scale; a target already past returns at once. The last 1.5 ms
// or so are spent spinning, which costs a core for that moment but hits the target closely.
void sleep_until(double target_ms) {
  // sleep to just before, then spin: a sleep may overshoot by a scheduler tick
  const double early = target_ms - monotonic_ms() - 1.5;
  if (early > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(early * 1000.0)));
  while (monotonic_ms() < target_ms) {
  }
}

// Everything the recording thread learns, guarded for the pressing thread.
struct Heard {
  // Durations become frame counts here: at 48000 Hz, 20 ms of quiet are 960 frames and kStartMs is
  // 12. Without a period the grid gets 1.0 as a filler, and take then feeds it no onsets.
  Heard(const Options& options)
      : clock(options.capture.rate),
        detector(options.threshold,
                 static_cast<std::int64_t>(options.quiet_ms * options.capture.rate / 1000.0),
                 static_cast<std::int64_t>(options.measure_ms * options.capture.rate / 1000.0),
                 static_cast<std::int64_t>(kStartMs * options.capture.rate / 1000.0)),
        grid(options.plan.period_ms > 0 ? options.plan.period_ms : 1.0, options.plan.lead_in, 0.15, 4,
             options.louder_anchor) {}

  // Guards the members below once the capture has started. The recording thread holds it for a
  // whole fragment, and the pressing thread takes it to wait for the lead-in, to predict a beat
  // and to write the final lines.
  std::mutex mutex;
  std::condition_variable changed;
  SampleClock clock;
  OnsetDetector detector;
  BeatGrid grid;
  // Frames received so far, gaps included, which makes it the end frame of the latest chunk.
  std::int64_t frames = 0;
  // Holds just the sounds loud enough to be beats; the index in an onset line is the position in
  // this list.
  std::vector<Onset> onsets;
  int faint = 0;  // sounds too quiet to be a beat
  bool realtime = false;
  // The request must come from the recording thread itself, so take makes it on its first fragment
  // and this flag keeps it from being repeated.
  bool asked_realtime = false;
};

// Two threads meet here. The capture's thread enters through take and fills heard_, while the
// thread that calls run sends the presses, timing them from heard_. The origin, the press
// statistics and the X connection belong to the latter and need no lock.
class Rig {
 public:
  explicit Rig(const Options& options) : options_(options), heard_(options) {}

  // Both ways out of run stop the capture first, and the logs are closed after that, because take
  // writes to them.
  ~Rig() {
    if (chunk_log_) std::fclose(chunk_log_);
    if (audio_log_) std::fclose(audio_log_);
  }

  int run() {
    const double started = monotonic_ms();
    // The logs are opened before the capture starts, as take may use them from its first fragment
    // on. A file that cannot be opened leaves a null pointer, and take then skips that log.
    if (!options_.chunk_log.empty()) chunk_log_ = std::fopen(options_.chunk_log.c_str(), "w");
    if (!options_.audio_log.empty()) audio_log_ = std::fopen(options_.audio_log.c_str(), "wb");
    if (options_.audio) {
      const auto error = capture_.start(
          options_.capture, [this](const float* frames, std::size_t count, int channels, double arrival,
                                   double played) { take(frames, count, channels, arrival, played); });
      if (!error.empty()) return fail(error);
    }
    // With none of these asked for no X connection is opened, so a plain recording needs no
    // display.
    const bool wants_x = !options_.window.empty() || options_.move || options_.click || options_.plan.count > 0;
    if (wants_x) {
      const auto error = presser_.open();
      if (!error.empty()) return fail(error);
      // The watch has to be listening before the first press is sent, or the server's stamp of
      // that press would be missed.
      const auto watch_error = raw_.start();
      if (!watch_error.empty()) return fail(watch_error);
      realtime_presser_ = ask_for_realtime();
      // Idle round trips measured ahead of the presses, as a yardstick in the summary for how
      // tightly a press can be bracketed.
      for (int i = 0; i < 20; ++i) round_trips_.push_back(presser_.round_trip());
    }
    // Focusing comes before the pointer is moved or clicked because it sets origin_, to which
    // those positions are added.
    if (!options_.window.empty() && !focus_window(started)) return fail("no window named " + options_.window);
    if (options_.move) move_pointer(*options_.move);
    if (options_.click) click(*options_.click);
    // Comes after the focus, move and click, so a reader that sees it knows these are done.
    emit(JsonLine()
             .add("type", "ready")
             .add("t", monotonic_ms())
             .add("rate", static_cast<double>(options_.capture.rate))
             .add("fragmentMs", options_.capture.fragment_ms)
             .add("audio", options_.audio));

    double end = started + options_.max_ms;
    if (options_.plan.count > 0) {
      const auto plan = build_plan(options_.plan);
      if (!plan.plan) return fail(plan.error);
      play(*plan.plan, end);
      // The tail runs from the end of the presses and never past the overall limit. It also
      // follows when play gave up early, so the final lines still tell what was heard.
      end = std::min(end, monotonic_ms() + options_.tail_ms);
    } else if (!options_.audio) {
      // Nothing is recorded and nothing pressed, so there is nothing to wait for and the loop
      // below is skipped.
      end = monotonic_ms();
    }
    while (!g_stop && monotonic_ms() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Stopping comes before finish so that the final lines are drawn from a recording that has
    // ended.
    capture_.stop();
    finish();
    return 0;
  }

 private:
  // Gives the exit status for run to return. The final onsets and summary lines are not written on
  // this path.
  int fail(const std::string& message) {
    emit_error(message);
    capture_.stop();
    return 1;
  }

  // Runs on the recording thread for every fragment.
  void take(const float* frames, std::size_t count, int channels, double arrival, double played) {
    // Held to the end of the fragment, including the logs and the emitted lines, so a call to
    // predict may wait that long. onset_time relies on it being held.
    std::lock_guard lock(heard_.mutex);
    if (!heard_.asked_realtime) {
      heard_.asked_realtime = true;
      heard_.realtime = ask_for_realtime();
    }
    // The level of a frame is that of its loudest channel. Without sample data, which marks a gap,
    // each frame is fed as 0, so the detector's frame count stays in step with the stream.
    for (std::size_t i = 0; i < count; ++i) {
      float level = 0.0F;
      for (int c = 0; frames && c < channels; ++c)
        level = std::max(level, std::abs(frames[i * channels + c]));
      // Onsets are set aside until the loop is done, because the clock learns about this chunk
      // only afterwards and is needed to date them.
      const auto onset = heard_.detector.feed(level);
      if (onset) pending_.push_back(*onset);
    }
    heard_.frames += static_cast<std::int64_t>(count);
    // The frame count is raised first, since a chunk is described by its end frame. A played time
    // that is not finite means the sink gave none.
    heard_.clock.add_chunk({heard_.frames, static_cast<std::int64_t>(count), arrival,
                            std::isfinite(played) ? std::optional(played) : std::nullopt});
    if (audio_log_) {
      // a gap is written as silence, so positions in the file are frame positions
      static const std::vector<float> silence(4096, 0.0F);
      const std::size_t values = count * static_cast<std::size_t>(channels);
      if (frames) {
        std::fwrite(frames, sizeof(float), values, audio_log_);
      } else {
        // Written in pieces of at most 4096 values: a gap of 10000 values goes out as 4096, 4096
        // and 1808.
        for (std::size_t left = values; left > 0;) {
          const std::size_t n = std::min(left, silence.size());
          std::fwrite(silence.data(), sizeof(float), n, audio_log_);
          left -= n;
        }
      }
    }
    if (chunk_log_)
      std::fprintf(chunk_log_, "%lld %zu %.4f %.4f\n", static_cast<long long>(heard_.frames), count, arrival,
                   played);
    for (const auto& onset : pending_) {
      // Faint sounds are counted but kept out of the list and the grid, where they could pass for
      // beats. A peak equal to the limit counts as a beat.
      if (onset.peak < options_.min_peak) {
        ++heard_.faint;
        continue;
      }
      heard_.onsets.push_back(onset);
      const auto t = onset_time(onset);
      std::optional<double> position;
      // An onset the clock cannot date yet is still listed and reported, but the grid gets nothing
      // from it.
      if (t && options_.plan.period_ms > 0) {
        const auto on_grid = heard_.grid.add_onset(*t, static_cast<double>(onset.peak));
        if (on_grid) position = static_cast<double>(*on_grid);
      }
      emit(JsonLine()
               .add("type", "onset")
               .add("index", static_cast<double>(heard_.onsets.size() - 1))
               .add("t", t)
               .add("peak", static_cast<double>(onset.peak))
               .add("cutIn", cut_in(onset))
               .add("gridPosition", position));
    }
    // Wakes wait_for_lead_in, for which each new onset may complete the lead-in.
    if (!pending_.empty()) heard_.changed.notify_all();
    pending_.clear();
  }

  // A voice started too late for its whole fade-in (scheduled late, or its
  // start lost on the way out) starts at the level its envelope has reached:
  // it is heard where it starts.
  static bool cut_in(const Onset& onset) { return onset.start >= std::max(kCutInLevel, kCutInShare * onset.peak); }

  // Heard time of the beat an onset belongs to, by what has arrived so far (callers hold the lock).
  std::optional<double> onset_time(const Onset& onset) const {
    return beat_of(onset, heard_.clock.rendered_at(onset.frame));
  }

  // The beat of a sound that began at `began`: its voices fade in from a pre-roll ahead of it.
  std::optional<double> beat_of(const Onset& onset, std::optional<double> began) const {
    if (!began) return std::nullopt;
    // With the default 4 ms pre-roll and 0.1 ms rise, a sound found at 1000.0 belongs to the beat
    // at 1003.9; had it been cut in, its beat would be at 1000.0.
    return cut_in(onset) ? *began : *began + options_.pre_roll_ms - options_.rise_ms;
  }

  // Looks again every 100 ms until 10 s after the run began, not after this call. Finding the
  // window is enough for true: a refused focus is only reported, and the run goes on.
  bool focus_window(double started) {
    // the program may still be opening its window
    const double until = started + 10000.0;
    while (!g_stop && monotonic_ms() < until) {
      const auto window = presser_.find_window(options_.window);
      if (window) {
        const bool focused = presser_.focus(*window);
        const auto corner = presser_.origin(*window);
        if (corner) origin_ = *corner;
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", *window);
        emit(JsonLine()
                 .add("type", "focus")
                 .add("window", id)
                 .add("focused", focused)
                 .add("x", static_cast<double>(origin_.first))
                 .add("y", static_cast<double>(origin_.second)));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Positions are relative to the window: with its corner at 100,50, a move to 20,30 goes to
  // 120,80 on the screen. The line reports the position as given. Without a focused window the
  // origin stays 0,0.
  void move_pointer(std::pair<int, int> at) {
    const auto stamp = presser_.move(origin_.first + at.first, origin_.second + at.second);
    emit(JsonLine()
             .add("type", "move")
             .add("x", static_cast<double>(at.first))
             .add("y", static_cast<double>(at.second))
             .add("sent", stamp.sent)
             .add("synced", stamp.synced));
  }

  void click(std::pair<int, int> at) {
    move_pointer(at);
    presser_.button(1, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(options_.hold_ms)));
    const auto stamp = presser_.button(1, false);
    emit(JsonLine()
             .add("type", "click")
             .add("x", static_cast<double>(at.first))
             .add("y", static_cast<double>(at.second))
             .add("synced", stamp.synced));
  }

  // Waits until the grid has its lead-in; false means a signal, the time limit or the end of the
  // run came first. The lock is released during each wait so that take can go on.
  bool wait_for_lead_in(double end) {
    std::unique_lock lock(heard_.mutex);
    const double until = std::min(end, monotonic_ms() + options_.lead_in_ms);
    while (!heard_.grid.ready()) {
      if (g_stop || monotonic_ms() >= until) return false;
      // Neither a signal nor the deadline notifies the condition, so the wait is cut into 20 ms
      // slices to check both.
      heard_.changed.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
  }

  // Locks anew for each call, so two calls for one position can differ when a beat was heard in
  // between.
  double predict(double position) {
    std::lock_guard lock(heard_.mutex);
    return heard_.grid.predict(position);
  }

  void play(const PressPlan& plan, double end) {
    for (const auto& press : plan.presses) {
      // Names are checked before the long wait, so a misspelt key fails early. It also fills the
      // presser's table of key codes, so the timed presses find them there, and it is why `down`
      // can be read below without a test.
      if (!press.input.key.empty() && !presser_.key_code(press.input.key)) {
        emit_error("unknown key " + press.input.key);
        return;
      }
    }
    if (!wait_for_lead_in(end)) {
      emit_error("no lead-in of " + std::to_string(plan.lead_in) + " onsets one period apart was heard");
      return;
    }
    const bool pointer = std::any_of(plan.presses.begin(), plan.presses.end(),
                                     [](const PlannedPress& p) { return p.input.key.empty(); });
    // A button press does not move the pointer itself, so the pointer has to be in place before
    // the first one. An explicit --move takes precedence.
    if (pointer && !options_.move) move_pointer({plan.presses.front().input.x, plan.presses.front().input.y});
    for (std::size_t i = 0; i < plan.presses.size() && !g_stop; ++i) {
      const auto& press = plan.presses[i];
      JsonLine line;
      line.add("index", static_cast<double>(i))
          .add("position", press.position)
          .add("input", press.input.label());
      if (!press.offset_ms) {
        emit(JsonLine()
                 .add("type", "skip")
                 .add("index", static_cast<double>(i))
                 .add("position", press.position));
        continue;
      }
      // aim once well ahead, and again just before: a beat heard meanwhile keeps the grid in phase
      sleep_until(predict(press.position) + *press.offset_ms - 60.0);
      // With a beat predicted at 5000 and an offset of -20, the wait above ends at 4920 and the
      // target is 4980. The second prediction takes in what was heard up to then.
      const double target = predict(press.position) + *press.offset_ms;
      line.add("offsetMs", *press.offset_ms).add("target", target);
      // a press a little late is still a press near its beat, and its moment is measured anyway
      if (monotonic_ms() > target + kMostLate * plan.step_ms || monotonic_ms() > end) {
        // With 500 ms between presses, one more than 100 ms behind its target is left out, and so
        // is one after the end of the run.
        emit(JsonLine().add("type", "skip").add("index", static_cast<double>(i)).add("reason", "late"));
        continue;
      }
      sleep_until(target);
      const auto down = press_input(press.input, true);
      // Stamps before the send time less 2 ms are dropped as older presses; the margin is there
      // because a stamp can read earlier than the moment it marks. A send time of 12345.7 asks for
      // 12343 or later. The cast goes through 64 bits since a double too large for 32 bits cannot
      // be converted directly.
      const auto server_time =
          raw_.next_press(static_cast<std::uint32_t>(static_cast<std::uint64_t>(down->sent)) - 2, 200.0);
      // The hold counts from the press, so time spent waiting for the server's stamp is part of
      // it.
      sleep_until(down->synced + options_.hold_ms);
      const auto up = press_input(press.input, false);
      press_widths_.push_back(down->synced - down->sent);
      const auto when = press_moment(*down, server_time);
      if (when.server_ms) server_lags_.push_back(*when.server_ms - down->sent);
      if (when.server_ms && !when.agrees) ++server_disagreements_;
      // Written after the release, so output does not come between the press and its measurement.
      emit(line.add("type", "press")
               .add("lateMs", down->sent - target)
               .add("sent", down->sent)
               .add("synced", down->synced)
               .add("server", when.server_ms)
               .add("serverAgrees", when.agrees)
               .add("at", when.at)
               .add("uncertaintyMs", when.uncertainty)
               .add("released", up ? std::optional<double>(up->synced) : std::nullopt));
    }
  }

  // The press happened within `uncertainty` ms either side of `at`. Without a stamp from the
  // server, server_ms is empty and agrees is false.
  struct PressMoment {
    double at;
    double uncertainty;
    std::optional<double> server_ms;
    bool agrees;
  };

  // When the server made the event: between sending and the round trip's
  // answer, and within the server's own stamp. The server stamps events in
  // whole ms of CLOCK_MONOTONIC (of the coarse clock, where that ticks at
  // least every ms, which lags by up to a tick).
  PressMoment press_moment(const XStamp& stamp, std::optional<std::uint32_t> server_time) const {
    PressMoment moment{(stamp.sent + stamp.synced) / 2.0, (stamp.synced - stamp.sent) / 2.0, std::nullopt,
                       false};
    if (!server_time) return moment;
    // the stamp is CLOCK_MONOTONIC cut to 32 bits of ms
    const auto sent_ms = static_cast<std::uint32_t>(static_cast<std::uint64_t>(stamp.sent));
    // The signed 32-bit difference carries over the wrap: with a send time of 4294967295 and a
    // stamp of 1 it is 2, which gives 4294967297.
    const double server =
        std::floor(stamp.sent) + static_cast<double>(static_cast<std::int32_t>(*server_time - sent_ms));
    moment.server_ms = server;
    // The two intervals are intersected. Sent 1000.4, synced 1002.0, stamp 1001 and a tick of 1
    // leave 1001 to 1002, so 1001.5 give or take 0.5 instead of 1001.2 give or take 0.8. If they
    // do not overlap, the middle of the round trip stands.
    const double low = std::max(stamp.sent, server);
    const double high = std::min(stamp.synced, server + server_tick_ms_);
    moment.agrees = low <= high;
    if (moment.agrees) {
      moment.at = (low + high) / 2.0;
      moment.uncertainty = (high - low) / 2.0;
    }
    return moment;
  }

  // An empty key name marks a pointer button.
  std::optional<XStamp> press_input(const PressInput& input, bool down) {
    if (!input.key.empty()) return presser_.key(input.key, down);
    return presser_.button(input.button, down);
  }

  // Dates all onsets again with everything the clock has learned by now, so these times can differ
  // from those in the live onset lines.
  void finish() {
    std::lock_guard lock(heard_.mutex);
    std::vector<double> times;
    std::vector<double> played;
    std::vector<double> peaks;
    std::vector<double> envelope_spreads;
    std::vector<double> frames;
    std::vector<double> cut;
    for (const auto& onset : heard_.onsets) {
      frames.push_back(onset.frame);
      cut.push_back(cut_in(onset) ? 1.0 : 0.0);
      // An unknown time becomes NaN instead of being left out, because the arrays are matched by
      // index.
      times.push_back(beat_of(onset, heard_.clock.rendered_at(onset.frame)).value_or(NAN));
      played.push_back(beat_of(onset, heard_.clock.played_at(onset.frame)).value_or(NAN));
      peaks.push_back(onset.peak);
      envelope_spreads.push_back(heard_.clock.envelope_spread_at(onset.frame).value_or(NAN));
    }
    emit(JsonLine()
             .add("type", "onsets")
             .add("t", times)
             .add("played", played)
             .add("frame", frames)
             .add("cutIn", cut)
             .add("peak", peaks)
             .add("envelopeSpreadMs", envelope_spreads));
    // NaN has to go before quantile sorts, as it has no place in an ordering.
    const auto finite = [](const std::vector<double>& values) {
      std::vector<double> kept;
      std::copy_if(values.begin(), values.end(), std::back_inserter(kept),
                   [](double v) { return std::isfinite(v); });
      return kept;
    };
    // By nearest rank, the p99 of 20 round trips is rank 20, the same as the maximum, and the p50
    // is the 10th smallest. With no values n is 0 and the rest NaN.
    const auto spread_of = [](const std::vector<double>& values) {
      return JsonLine()
          .add("n", static_cast<double>(values.size()))
          .add("p50", quantile(values, 0.5))
          .add("p99", quantile(values, 0.99))
          .add("max", quantile(values, 1.0));
    };
    // Gives the minimum as well, since these values can be negative: a stamp cut to whole ms may
    // read earlier than the send time.
    const auto range_of = [](const std::vector<double>& values) {
      return JsonLine()
          .add("n", static_cast<double>(values.size()))
          .add("min", quantile(values, 0.0))
          .add("p50", quantile(values, 0.5))
          .add("max", quantile(values, 1.0));
    };
    emit(JsonLine()
             .add("type", "summary")
             .add("chunks", static_cast<double>(heard_.clock.chunk_count()))
             .add("frames", static_cast<double>(heard_.frames))
             .add("sinkLatencyMs", heard_.clock.sink_latency_ms())
             .add("sinkLatencySpreadMs", heard_.clock.sink_latency_spread_ms())
             .add("envelopeSpreadMs", spread_of(finite(envelope_spreads)))
             .add("sinkRateErrorPpm", heard_.clock.sink_rate_error_ppm())
             .add("noiseFloor", static_cast<double>(heard_.detector.noise_floor()))
             .add("faintSounds", static_cast<double>(heard_.faint))
             .add("roundTripMs", spread_of(round_trips_))
             .add("pressWidthMs", spread_of(press_widths_))
             .add("serverMinusSentMs", range_of(server_lags_))
             .add("serverDisagreements", static_cast<double>(server_disagreements_))
             .add("realtimeRecording", heard_.realtime)
             .add("realtimePressing", realtime_presser_));
  }

  const Options& options_;
  Heard heard_;
  // Scratch list of take, emptied at the end of each call and kept as a member to reuse its
  // memory.
  std::vector<Onset> pending_;
  MonitorCapture capture_;
  XPresser presser_;
  RawPressWatch raw_;
  std::pair<int, int> origin_{0, 0};
  bool realtime_presser_ = false;
  std::vector<double> round_trips_;
  std::vector<double> press_widths_;
  std::vector<double> server_lags_;
  int server_disagreements_ = 0;
  std::FILE* chunk_log_ = nullptr;
  std::FILE* audio_log_ = nullptr;
  double server_tick_ms_ = server_tick_ms();
};

}  // namespace
}  // namespace timing_rig

// Exits with 0 after a finished run or --help, 1 when the run failed and 2 for a bad command line.
// Help is recognised only as the first argument.
int main(int argc, char** argv) {
  using namespace timing_rig;
  Options options;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const auto error = parse(argc, argv, options);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), kUsage);
    return 2;
  }
  // Has to come before any other Xlib call, because presses are sent and watched from different
  // threads.
  XInitThreads();
  // Installed before the rig starts, so an early signal also leads to the orderly end.
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  Rig rig(options);
  return rig.run();
}
