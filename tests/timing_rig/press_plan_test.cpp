/*
 * Checks build_plan() by flattening its result into short text lines and comparing them with the
 * expected ones. A refused plan flattens to a single error line, so good and bad options go
 * through the same helper. One test covers the pairing of offsets and inputs with positions, the
 * other the refusal messages.
 */
#include "timing_rig/press_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using timing_rig::build_plan;
using timing_rig::PlanOptions;

// A plan in short: "position offset input" per press, offset "x" when left out.
std::vector<std::string> outline(const PlanOptions& options) {
  const auto result = build_plan(options);
  std::vector<std::string> lines;
  if (!result.plan) return {"error: " + result.error};
  for (const auto& p : result.plan->presses) {
    const std::string offset = p.offset_ms ? std::to_string(static_cast<int>(*p.offset_ms)) : "x";
    // to_string() writes 1.5 as "1.500000"; three characters keep one decimal only for positions
    // from 0 to below 10.
    lines.push_back(std::to_string(p.position).substr(0, 3) + " " + offset + " " + p.input.label());
  }
  return lines;
}

TEST(PressPlan, CyclesOffsetsAndInputsOverThePositions) {
  struct Case {
    const char* name;
    PlanOptions options;
    std::vector<std::string> expected;
  };
  const auto keys = [](double first, double step, int count, const char* offsets, const char* names) {
    PlanOptions o;
    o.period_ms = 500;
    o.first = first;
    o.step = step;
    o.count = count;
    o.offsets = offsets;
    o.keys = names;
    return o;
  };
  // Empty names leave the keys empty, which makes build_plan() use the button and position set
  // below.
  PlanOptions pointer = keys(1, 1, 2, "-40,45", "");
  pointer.button = 1;
  pointer.at = "640,400";
  // In the first case the fourth press has index 3, and 3 % 3 = 0 brings back -40.
  const Case cases[] = {
      {"one key",
       keys(1, 1, 4, "-40,x,45", "space"),
       {"1.0 -40 key:space", "2.0 x key:space", "3.0 45 key:space", "4.0 -40 key:space"}},
      {"two hands on beats and off-beats",
       keys(1, 0.5, 3, "0", "a,l"),
       {"1.0 0 key:a", "1.5 0 key:l", "2.0 0 key:a"}},
      {"pointer", pointer, {"1.0 -40 button:1@640,400", "2.0 45 button:1@640,400"}},
  };
  for (const auto& c : cases) EXPECT_EQ(outline(c.options), c.expected) << c.name;
}

TEST(PressPlan, RefusesWhatCannotBePlayed) {
  struct Case {
    const char* name;
    PlanOptions options;
    std::string error;
  };
  // Valid as it stands, so a refusal comes from the case's own change.
  PlanOptions base;
  base.period_ms = 500;
  base.count = 2;
  base.keys = "space";
  const auto with = [&](auto change) {
    PlanOptions o = base;
    change(o);
    return o;
  };
  const Case cases[] = {
      {"no period", with([](PlanOptions& o) { o.period_ms = 0; }), "period must be above 0 ms"},
      {"no presses", with([](PlanOptions& o) { o.count = 0; }), "count must be at least 1"},
      {"bad offset", with([](PlanOptions& o) { o.offsets = "0,soon"; }), "not an offset: soon"},
      {"pointer without place", with([](PlanOptions& o) {
         // Clearing the keys selects the button, which is valid; the position is still empty and
         // splits into no parts, so x and y are missing.
         o.keys = "";
         o.button = 1;
       }),
       "give keys, or a button with its position x,y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outline(c.options), std::vector<std::string>{"error: " + c.error}) << c.name;
}

}  // namespace
