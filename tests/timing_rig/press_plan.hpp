#pragma once

#include <optional>
#include <string>
#include <vector>

namespace timing_rig {

// What one planned press does: a key (by keysym name) or a pointer button
// at a position of the window (x, y from its top-left corner).
struct PressInput {
  std::string key;  // empty for a pointer press
  int button = 0;
  int x = 0;
  int y = 0;

  std::string label() const;
};

struct PlannedPress {
  double position;                  // grid position (periods after the lead-in's last onset)
  std::optional<double> offset_ms;  // none: leave this position unpressed
  PressInput input;
};

struct PressPlan {
  double period_ms = 0.0;
  double step_ms = 0.0;  // between planned positions
  int lead_in = 3;
  std::vector<PlannedPress> presses;
};

// The plan's options as the command line gives them:
// period (ms), lead_in, first (position of the first press), step (periods
// between presses), count, offsets ("-40,0,x,25": cycled, x leaves a
// position out), keys ("a,l": cycled per position) or else a button with
// its position "x,y".
struct PlanOptions {
  double period_ms = 0.0;
  int lead_in = 3;
  double first = 1.0;
  double step = 1.0;
  int count = 0;
  std::string offsets = "0";
  std::string keys;
  int button = 0;
  std::string at;
};

// The plan, or the reason it cannot be built.
struct PlanResult {
  std::optional<PressPlan> plan;
  std::string error;
};

PlanResult build_plan(const PlanOptions& options);

}  // namespace timing_rig
