#pragma once
#include <string>
#include <string_view>

namespace shell {

// The front end is served from this scheme; its origin is what 'self' means
// in the page's policy.
inline constexpr std::string_view kAppScheme = "tempovia";
inline constexpr std::string_view kAppOrigin = "tempovia://localhost";

// True for URIs of the app's own origin (the only place the view may go).
bool is_app_uri(std::string_view uri);

// The site path a request names: scheme and authority removed, query and
// fragment stripped, percent-escapes decoded ("%2" stays as written).
std::string request_path(std::string_view uri);

}  // namespace shell
