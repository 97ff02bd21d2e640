/*
 * Gives access to a command's JSON arguments and words the errors for arguments that do not fit.
 */
#include "shell/args.hpp"

namespace shell {

Result<const json*> args_object(const Invoke& invoke) {
  // Points into the invoke, which must outlive the result; the JSON is not checked to be an
  // object.
  if (const auto* j = std::get_if<json>(&invoke.body)) return j;
  return fail("command " + invoke.name + " expected a JSON body but received raw bytes");
}

std::string arg_type_error(const Invoke& invoke, const std::string& key, const std::string& description) {
  return "invalid args `" + key + "` for command `" + invoke.name + "`: " + description;
}

namespace detail {

std::string type_description(const char* expected, const json& value) {
  return std::string("type must be ") + expected + ", but is " + value.type_name();
}

std::string reader_description(const json::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with("[json.exception.")) {
    // Drops the library's tag: "[json.exception.type_error.302] type must be string" becomes "type
    // must be string".
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

}  // namespace detail
}  // namespace shell
