/*
 * Builds Content-Security-Policy text from the configured directives, adding script hashes for
 * HTML pages.
 */
#include "shell/csp.hpp"

namespace shell {
namespace {

void append_directive(std::string& out, const std::string& name, const std::vector<std::string>& sources,
                      std::span<const std::string_view> extra_a = {},
                      std::span<const std::string_view> extra_b = {}) {
  // The separator goes before each directive but the first, so the text never ends in "; ".
  if (!out.empty()) out += "; ";
  out += name;
  for (const auto& s : sources) out += " " + s;
  for (auto s : extra_a) (out += " ") += s;
  for (auto s : extra_b) (out += " ") += s;
}

}  // namespace

std::string policy_text(const std::vector<CspDirective>& policy) {
  std::string out;
  for (const auto& d : policy) append_directive(out, d.name, d.sources);
  return out;
}

std::string html_policy_header(const Context& context, std::string_view page_path) {
  std::string out;
  for (const auto& d : context.csp) {
    // Hashes extend an existing script-src only; a policy without that directive, spelled exactly
    // so, gets none.
    if (d.name == "script-src") {
      append_directive(out, d.name, d.sources, context.assets.script_hashes,
                       context.assets.inline_hashes(page_path));
    } else {
      append_directive(out, d.name, d.sources);
    }
  }
  return out;
}

}  // namespace shell
