#pragma once
// Key order matters in several payloads the page and stored files rely on,
// so the whole host uses the insertion-ordered JSON type.
#include <nlohmann/json.hpp>

namespace shell {
using json = nlohmann::ordered_json;
}  // namespace shell
