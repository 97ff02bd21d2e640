#pragma once
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// Reading a command's JSON arguments by key, with the shell's own errors for
// a raw body, a missing key and a wrong type (naming key and command).
Result<const json*> args_object(const Invoke& invoke);

// The wrong-type text, for commands that check an argument's shape further.
std::string arg_type_error(const Invoke& invoke, const std::string& key, const std::string& description);

namespace detail {

std::string type_description(const char* expected, const json& value);
// The reader's text without its "[json.exception.type_error.302] " tag.
std::string reader_description(const json::exception& e);

// nlohmann quietly turns booleans into numbers and truncates fractions; a
// bridge argument of the wrong kind must be refused instead.
template <class T>
Result<T> convert_arg(const json& value) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return fail(type_description("boolean", value));
    return value.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) return fail(type_description("number", value));
    return value.get<T>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!value.is_number()) return fail(type_description("number", value));
    if (value.is_number_float()) {
      const double d = value.get<double>();
      if (!(std::trunc(d) == d)) return fail(type_description("integer", value));
      const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);  // max + 1, exact
      if (d < static_cast<double>(std::numeric_limits<T>::min()) || d >= limit)
        return fail("integer " + value.dump() + " out of range");
      return static_cast<T>(d);
    }
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return fail("integer " + value.dump() + " out of range");
      return static_cast<T>(u);
    }
    const auto i = value.get<std::int64_t>();
    if (!std::in_range<T>(i)) return fail("integer " + value.dump() + " out of range");
    return static_cast<T>(i);
  } else {
    try {
      return value.template get<T>();
    } catch (const json::exception& e) {
      return fail(reader_description(e));
    }
  }
}

}  // namespace detail

template <class T>
Result<T> required_arg(const Invoke& invoke, const std::string& key) {
  auto obj = args_object(invoke);
  if (!obj) return fail(obj.error());
  const json& o = **obj;
  auto it = o.is_object() ? o.find(key) : o.end();
  if (!o.is_object() || it == o.end()) {
    return fail("command " + invoke.name + " missing required key " + key);
  }
  auto value = detail::convert_arg<T>(*it);
  if (!value) return fail(arg_type_error(invoke, key, value.error()));
  return value;
}

// Absent when the key is missing or its value is null.
template <class T>
Result<std::optional<T>> optional_arg(const Invoke& invoke, const std::string& key) {
  auto obj = args_object(invoke);
  if (!obj) return fail(obj.error());
  const json& o = **obj;
  if (!o.is_object()) return std::optional<T>{};
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::optional<T>{};
  auto value = detail::convert_arg<T>(*it);
  if (!value) return fail(arg_type_error(invoke, key, value.error()));
  return std::optional<T>(std::move(*value));
}

}  // namespace shell
