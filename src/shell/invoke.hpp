#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/json.hpp"

namespace shell {

using Bytes = std::vector<std::uint8_t>;

// What a command answers: a JSON value (or its text), raw bytes, or an error text.
struct ErrorText {
  std::string text;
};
// A JSON value already written as compact text: a large answer made from
// stored JSON crosses without being parsed and written again.
struct JsonText {
  std::string text;
};
using Reply = std::variant<json, Bytes, ErrorText, JsonText>;

// Answers one request exactly once. Copies share the same request; the first
// answer wins and later ones are ignored. A request dropped without any
// answer is answered with an error so the page's promise always settles.
// Thread-safe: the delivery function hops to the main thread itself.
class Responder {
 public:
  using Deliver = std::function<void(Reply)>;
  Responder() = default;
  explicit Responder(Deliver deliver);

  void ok(json value) const;
  void bytes(Bytes data) const;
  void error(std::string text) const;
  void reply(Reply r) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The request body: a JSON value (normally an object of camelCase
// arguments) or raw bytes (file writes).
using Body = std::variant<json, Bytes>;

// One command call from the page.
struct Invoke {
  std::string name;
  Body body = json::object();
  std::map<std::string, std::string> headers;  // for raw-byte bodies (e.g. the target path)
  Responder responder;
  AppHandle app;
};

}  // namespace shell
