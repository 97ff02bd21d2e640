/*
 * Turns comma-separated option text into a list of planned presses. build_plan() checks the plain
 * numbers first, then parses the offsets, then the inputs, and returns at the first problem with a
 * message and no plan. Only when both lists have parsed, and so hold at least one entry, are they
 * cycled over the positions.
 */
#include "timing_rig/press_plan.hpp"

#include <charconv>
#include <sstream>

namespace timing_rig {

namespace {

// Empty text gives no parts and a trailing comma adds none: "a," is one part, while ",a" is an
// empty part and "a".
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ',')) parts.push_back(part);
  return parts;
}

// The whole text must be the number: "25ms" and " 25" both give none.
template <typename Number>
std::optional<Number> number(const std::string& text) {
  Number value{};
  const auto* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end) return std::nullopt;
  return value;
}

}  // namespace

std::string PressInput::label() const {
  if (!key.empty()) return "key:" + key;
  return "button:" + std::to_string(button) + "@" + std::to_string(x) + "," + std::to_string(y);
}

PlanResult build_plan(const PlanOptions& options) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(options.period_ms > 0.0)) return {std::nullopt, "period must be above 0 ms"};
  if (options.lead_in < 1) return {std::nullopt, "lead-in must be at least 1 onset"};
  if (options.count < 1) return {std::nullopt, "count must be at least 1"};
  if (!(options.step > 0.0)) return {std::nullopt, "step must be above 0"};

  std::vector<std::optional<double>> offsets;
  for (const auto& part : split(options.offsets)) {
    if (part == "x") {
      offsets.emplace_back();
      continue;
    }
    const auto value = number<double>(part);
    if (!value) return {std::nullopt, "not an offset: " + part};
    offsets.emplace_back(*value);
  }
  if (offsets.empty()) return {std::nullopt, "no offsets"};

  std::vector<PressInput> inputs;
  // Keys win: when they are given, the button and its position are not looked at.
  if (!options.keys.empty()) {
    for (const auto& key : split(options.keys)) {
      if (key.empty()) return {std::nullopt, "empty key name"};
      inputs.push_back({key, 0, 0, 0});
    }
  } else {
    const auto at = split(options.at);
    const auto x = at.size() == 2 ? number<int>(at[0]) : std::nullopt;
    const auto y = at.size() == 2 ? number<int>(at[1]) : std::nullopt;
    if (options.button < 1 || !x || !y) return {std::nullopt, "give keys, or a button with its position x,y"};
    inputs.push_back({"", options.button, *x, *y});
  }

  PressPlan plan{options.period_ms, options.period_ms * options.step, options.lead_in, {}};
  for (int i = 0; i < options.count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    // Offsets and inputs cycle independently: 3 offsets with 2 keys repeat their pairing after 6
    // positions.
    plan.presses.push_back(
        {options.first + options.step * i, offsets[n % offsets.size()], inputs[n % inputs.size()]});
  }
  return {plan, ""};
}

}  // namespace timing_rig
