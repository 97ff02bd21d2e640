/*
 * Translates between the bridge's JSON texts and the host's types. Incoming text becomes a
 * BridgeRequest with either a JSON or a raw-byte body; outgoing replies become an object with a
 * single key, which tells the page how to settle its promise. Events and channel messages travel
 * the other way as small scripts built from string literals.
 */
#include "shell/bridge_protocol.hpp"

#include "shell/base64.hpp"
#include "shell/json_text.hpp"

namespace shell {

Result<BridgeRequest> parse_bridge_request(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) return fail("malformed bridge request: " + parsed.error());
  json request = std::move(*parsed);
  if (!request.is_object()) return fail("malformed bridge request");
  auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return fail("bridge request without a command name");
  }
  BridgeRequest out;
  out.name = cmd->get<std::string>();
  if (auto headers = request.find("headers"); headers != request.end() && headers->is_object()) {
    for (const auto& [key, value] : headers->items()) {
      // Header values that are not strings are dropped without failing the request.
      if (value.is_string()) out.headers[key] = value.get<std::string>();
    }
  }
  // A bytes key takes precedence over args. With neither, or with null args, the body keeps its
  // default empty object.
  if (auto bytes = request.find("bytes"); bytes != request.end()) {
    if (!bytes->is_string()) return fail("malformed bridge request");
    auto decoded = base64_decode(bytes->get_ref<const std::string&>());
    if (!decoded) return fail("invalid base64 body");
    out.body = std::move(*decoded);
  } else if (auto args = request.find("args"); args != request.end() && !args->is_null()) {
    out.body = std::move(*args);
  }
  return out;
}

std::string encode_bridge_reply(const Reply& reply) {
  // Text that is already JSON is placed inside the wrapper directly, without parsing it into a
  // tree first.
  if (const auto* text = std::get_if<JsonText>(&reply)) {
    constexpr std::string_view kHead = R"({"ok":)";
    std::string out;
    out.reserve(kHead.size() + text->text.size() + 1);
    out += kHead;
    append_ascii_json(out, text->text);
    out += '}';
    return out;
  }
  json out = json::object();
  if (const auto* value = std::get_if<json>(&reply)) {
    out["ok"] = *value;
  } else if (const auto* bytes = std::get_if<Bytes>(&reply)) {
    out["bytes"] = base64_encode(*bytes);
  } else {
    out["error"] = std::get<ErrorText>(reply).text;
  }
  return encode_json(out);
}

std::string js_string_literal(std::string_view text) { return encode_json(json(std::string(text))); }

std::string event_script(std::string_view event, const json& payload) {
  // The payload is encoded twice: {"a":1} becomes the literal "{\"a\":1}", which the page's entry
  // point turns back with JSON.parse.
  return "window.__HOST_EVENT__(" + js_string_literal(event) + "," + js_string_literal(encode_json(payload)) +
         ");";
}

std::string channel_script(std::uint64_t channel_id, const json& message) {
  // The id is written as a bare number because the page's channel map is keyed by numbers.
  return "window.__HOST_CHANNEL__(" + std::to_string(channel_id) + "," +
         js_string_literal(encode_json(message)) + ");";
}

}  // namespace shell
