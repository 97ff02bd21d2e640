#include "shell/json_text.hpp"

namespace shell {
namespace {

struct TooDeep {};

}  // namespace

Result<json> parse_json(std::string_view text) {
  // The parser itself keeps its own stack; the callback stops it as soon as
  // a container would open below the limit.
  const json::parser_callback_t limit_depth = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return json::parse(text, limit_depth);
  } catch (const TooDeep&) {
    return fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const json::exception& e) {
    return fail(e.what());
  }
}

}  // namespace shell
