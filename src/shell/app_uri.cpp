/*
 * Tests whether a URI belongs to the app's origin and reduces a URI to its site path.
 */
#include "shell/app_uri.hpp"

#include "shell/percent_decode.hpp"

namespace shell {

bool is_app_uri(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const auto rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string request_path(std::string_view uri) {
  auto rest = uri;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest = rest.substr(scheme + 3);
    auto slash = rest.find_first_of("/?#");
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  // Cutting before decoding keeps an escaped "%3F" as part of the path.
  if (auto end = rest.find_first_of("?#"); end != std::string_view::npos) rest = rest.substr(0, end);
  // A malformed escape is served as written (it names no embedded file).
  std::string path = percent_decode(rest).value_or(std::string(rest));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

}  // namespace shell
