/*
 * Turns an app-scheme URI into a decompressed embedded file with its headers.
 */
#include "shell/serve.hpp"

#include "shell/app_uri.hpp"
#include "shell/csp.hpp"

namespace shell {

Result<ServedFile> serve_app_request(const Context& context, std::string_view uri) {
  const EmbeddedFile* file = resolve_asset(context.assets, request_path(uri));
  if (!file) return fail("the front end is not embedded in this build");
  auto body = read_asset(context.assets, *file);
  if (!body) return fail(body.error());
  // The path is that of the file found, which can differ from the requested one after a fallback.
  ServedFile out{std::string(file->path), std::string(file->content_type), std::move(*body), std::nullopt};
  // A prefix test, so "text/html; charset=utf-8" also gets a policy.
  if (out.content_type.starts_with("text/html")) out.policy = html_policy_header(context, file->path);
  return out;
}

}  // namespace shell
