#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "shell/context.hpp"
#include "shell/result.hpp"

namespace shell {

// The answer to one request of the page for an app-scheme URI.
struct ServedFile {
  std::string path;  // the embedded file that answered
  std::string content_type;
  std::string body;                   // decompressed
  std::optional<std::string> policy;  // Content-Security-Policy, HTML only
};

// Looks the URI's path up (query stripped, percent-decoded, falling back as
// resolve_asset does) and decompresses the file. Fails only when the build
// has no front end or a stored file is damaged.
Result<ServedFile> serve_app_request(const Context& context, std::string_view uri);

}  // namespace shell
