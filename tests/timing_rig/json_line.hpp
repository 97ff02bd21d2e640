/*
 * Builds a JSON object as text: the add() overloads turn a value into JSON, raw() appends it to
 * body_ and text() puts the braces around it. Calls chain, and fields keep the order in which they
 * were added.
 */
#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace timing_rig {

// One JSON object written as a line: the rig's output format.
class JsonLine {
 public:
  JsonLine& add(const std::string& key, const std::string& value) {
    std::string quoted = "\"";
    for (const char c : value) {
      if (c == '"' || c == '\\') quoted += '\\';
      // Control characters are dropped, not escaped; a raw newline would split the line.
      if (static_cast<unsigned char>(c) < 0x20) continue;
      quoted += c;
    }
    return raw(key, quoted + "\"");
  }
  // Without this overload a string literal would convert to bool and be written as true.
  JsonLine& add(const std::string& key, const char* value) { return add(key, std::string(value)); }
  JsonLine& add(const std::string& key, double value) { return raw(key, number(value)); }
  JsonLine& add(const std::string& key, bool value) { return raw(key, value ? "true" : "false"); }
  JsonLine& add(const std::string& key, std::optional<double> value) {
    return raw(key, value ? number(*value) : "null");
  }
  JsonLine& add(const std::string& key, const std::vector<double>& values) {
    std::string list = "[";
    for (std::size_t i = 0; i < values.size(); ++i) list += (i ? "," : "") + number(values[i]);
    return raw(key, list + "]");
  }
  JsonLine& add(const std::string& key, const JsonLine& object) { return raw(key, object.text()); }

  std::string text() const { return "{" + body_ + "}"; }

 private:
  static std::string number(double value) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    // Four decimals are fixed: 1.5 becomes 1.5000.
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
  }
  JsonLine& raw(const std::string& key, const std::string& value) {
    // An empty body means this is the first field, which takes no comma.
    if (!body_.empty()) body_ += ',';
    body_ += "\"" + key + "\":" + value;
    return *this;
  }
  std::string body_;
};

}  // namespace timing_rig
