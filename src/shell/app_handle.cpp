/*
 * Turns a page's channel text into a Channel that shares the application's sink.
 */
#include "shell/app_handle.hpp"

#include <charconv>

namespace shell {

Result<Channel> take_channel(const AppHandle& app, const json& arg) {
  static constexpr std::string_view prefix = "__CHANNEL__:";
  if (!arg.is_string()) return fail("expected a channel");
  const auto& text = arg.get_ref<const std::string&>();
  if (!text.starts_with(prefix)) return fail("expected a channel");
  std::uint64_t id = 0;
  const char* first = text.data() + prefix.size();
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(first, last, id);
  // Parsing stops at the first non-digit, so the end check refuses "12x"; an empty id or one
  // beyond 64 bits fails too.
  if (ec != std::errc() || ptr != last || first == last) return fail("expected a channel");
  return Channel{id, app.channels};
}

}  // namespace shell
