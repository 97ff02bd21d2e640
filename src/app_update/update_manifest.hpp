#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app_update/semver.hpp"
#include "shell/result.hpp"

namespace app_update {

// The service's answer for a newer build:
// {"version", "notes"?, "pub_date"?, "url", "signature"}, where `signature`
// is the Base64 text of the package's .minisig file.
struct UpdateManifest {
  std::string version;
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
};

shell::Result<UpdateManifest> parse_update_manifest(std::string_view body);

}  // namespace app_update
