#pragma once
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace app_update {

// Manifest address for the service base address and software id, with the
// `{{target}}/{{arch}}/{{current_version}}` placeholders the updater fills.
// Answers the parsed (normalised) URL text or one of the user-facing errors.
shell::Result<std::string> build_update_endpoint(std::string_view server, std::string_view slug);

}  // namespace app_update
