#include "shell/bridge_protocol.hpp"

#include <array>

namespace shell {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string dump_safe(const json& value) { return value.dump(-1, ' ', true, json::error_handler_t::replace); }

}  // namespace

std::string base64_encode(const Bytes& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == data.size()) {
    const unsigned v = data[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Result<Bytes> base64_decode(std::string_view text) {
  std::array<int, 256> value{};
  value.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return fail("invalid base64 body");
  Bytes out;
  out.reserve(text.size() * 3 / 4);
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    const int v = value[c];
    if (v < 0) return fail("invalid base64 body");
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
    }
  }
  return out;
}

Result<BridgeRequest> parse_bridge_request(std::string_view text) {
  json request = json::parse(text, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return fail("malformed bridge request");
  auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return fail("bridge request without a command name");
  }
  BridgeRequest out;
  out.name = cmd->get<std::string>();
  if (auto headers = request.find("headers"); headers != request.end() && headers->is_object()) {
    for (const auto& [key, value] : headers->items()) {
      if (value.is_string()) out.headers[key] = value.get<std::string>();
    }
  }
  if (auto bytes = request.find("bytes"); bytes != request.end()) {
    if (!bytes->is_string()) return fail("malformed bridge request");
    auto decoded = base64_decode(bytes->get_ref<const std::string&>());
    if (!decoded) return fail(decoded.error());
    out.body = std::move(*decoded);
  } else if (auto args = request.find("args"); args != request.end() && !args->is_null()) {
    out.body = std::move(*args);
  }
  return out;
}

std::string encode_bridge_reply(const Reply& reply) {
  json out = json::object();
  if (const auto* value = std::get_if<json>(&reply)) {
    out["ok"] = *value;
  } else if (const auto* bytes = std::get_if<Bytes>(&reply)) {
    out["bytes"] = base64_encode(*bytes);
  } else {
    out["error"] = std::get<ErrorText>(reply).text;
  }
  return dump_safe(out);
}

std::string js_string_literal(std::string_view text) { return dump_safe(json(std::string(text))); }

std::string event_script(std::string_view event, const json& payload) {
  return "window.__HOST_EVENT__(" + js_string_literal(event) + "," + js_string_literal(dump_safe(payload)) +
         ");";
}

std::string channel_script(std::uint64_t channel_id, const json& message) {
  return "window.__HOST_CHANNEL__(" + std::to_string(channel_id) + "," +
         js_string_literal(dump_safe(message)) + ");";
}

}  // namespace shell
