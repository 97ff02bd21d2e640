#pragma once
#include <optional>
#include <string>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// Reading a command's JSON arguments by key, with the shell's own errors for
// a raw body, a missing key and a wrong type (naming key and command).
Result<const json*> args_object(const Invoke& invoke);

template <class T>
Result<T> required_arg(const Invoke& invoke, const std::string& key) {
  auto obj = args_object(invoke);
  if (!obj) return fail(obj.error());
  const json& o = **obj;
  auto it = o.is_object() ? o.find(key) : o.end();
  if (!o.is_object() || it == o.end()) {
    return fail("command " + invoke.name + " missing required key " + key);
  }
  try {
    return it->template get<T>();
  } catch (const json::exception& e) {
    return fail("invalid args `" + key + "` for command `" + invoke.name + "`: " + e.what());
  }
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
  try {
    return std::optional<T>(it->template get<T>());
  } catch (const json::exception& e) {
    return fail("invalid args `" + key + "` for command `" + invoke.name + "`: " + e.what());
  }
}

}  // namespace shell
