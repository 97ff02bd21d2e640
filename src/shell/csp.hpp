#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace shell {

// The configured policy as one text: "name src src; name src ...".
std::string policy_text(const std::vector<CspDirective>& policy);

// The Content-Security-Policy header of an HTML page: the configured policy
// with every embedded script's hash and the page's own inline-script hashes
// added to script-src. No nonces: the shell's own script is a user script,
// which the page's policy does not govern.
std::string html_policy_header(const Context& context, std::string_view page_path);

}  // namespace shell
