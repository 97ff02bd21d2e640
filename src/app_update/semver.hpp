#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_update {

// A Semantic Versioning 2.0.0 version. Build metadata is kept for display
// but takes no part in precedence.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;
  std::string build;
};

std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0, >0 by SemVer precedence.
int compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace app_update
