#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace shell {

// The bridge's wire format between the page's user script and the host.
//
// Request (a JSON text posted by the page):
//   {"cmd": name, "args": json}                 JSON body
//   {"cmd": name, "bytes": base64, "headers": {}}  raw-byte body
// Reply (a JSON text the page's promise resolves with):
//   {"ok": json} | {"bytes": base64} | {"error": text}
struct BridgeRequest {
  std::string name;
  Body body = json::object();
  std::map<std::string, std::string> headers;
};

Result<BridgeRequest> parse_bridge_request(std::string_view text);
std::string encode_bridge_reply(const Reply& reply);

// JavaScript that hands an event or a channel message to the page. Data goes
// in only as JSON string literals, which the page parses: nothing from a
// payload is ever spliced into the script as code.
std::string event_script(std::string_view event, const json& payload);
std::string channel_script(std::uint64_t channel_id, const json& message);

// A JSON text as a JavaScript string literal (ASCII only, so no line
// separators or invalid UTF-8 reach the script).
std::string js_string_literal(std::string_view text);

}  // namespace shell
