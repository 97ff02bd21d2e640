#include "shell/json_text.hpp"

namespace shell {
namespace {

struct TooDeep {};

// Checks the text as parse_json reads it, to the same depth, keeping
// nothing: a value outside every container (or an array there) is no object.
class ObjectCheck {
 public:
  bool null() { return inside(); }
  bool boolean(bool) { return inside(); }
  bool number_integer(json::number_integer_t) { return inside(); }
  bool number_unsigned(json::number_unsigned_t) { return inside(); }
  bool number_float(json::number_float_t, const json::string_t&) { return inside(); }
  bool string(json::string_t&) { return inside(); }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(); }
  bool key(json::string_t&) { return true; }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return inside() && open(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool inside() const { return depth_ > 0; }
  bool open() { return depth_++ < kMaxJsonDepth; }
  bool close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

}  // namespace

bool is_json_object_text(std::string_view text) {
  ObjectCheck check;
  return json::sax_parse(text.begin(), text.end(), &check);
}

std::string encode_json(const json& value) {
  return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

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
