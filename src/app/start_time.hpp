#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

// The milliseconds since 1970 that JavaScript's `new Date(text).getTime()`
// gives, for the date-time forms the program writes and that every engine
// reads alike: "YYYY-MM-DDTHH:MM[:SS[.sss]]" followed by "Z" or "±HH:MM".
// Nothing for any other text, even one an engine may still read.
std::optional<std::int64_t> iso_time_ms(std::string_view text);

}  // namespace app
