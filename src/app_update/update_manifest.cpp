/*
 * Turns the service's JSON answer into an UpdateManifest, or into the error of the first check
 * that fails. The body must be an object; then version, url, signature, notes and pub_date are
 * checked in that order. The result is filled only after every check has passed, so a caller gets
 * a complete manifest or none.
 */
#include "app_update/update_manifest.hpp"

#include "shell/json_text.hpp"

namespace app_update {
namespace {

// A missing key, a value of another type and an empty string share one error; the type test must
// precede get_ref, which throws on a non-string.
shell::Result<std::string> required_text(const shell::json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return shell::fail(std::string("update manifest has no text `") + key + "`");
  }
  return it->get<std::string>();
}

// Null counts as missing and an empty string is kept as a value, while a number, say, is an error.
shell::Result<std::optional<std::string>> optional_text(const shell::json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return shell::fail(std::string("update manifest's `") + key + "` is not a text");
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

shell::Result<UpdateManifest> parse_update_manifest(std::string_view body) {
  const auto parsed = shell::parse_json(body);
  if (!parsed || !parsed->is_object()) return shell::fail("update manifest is not a JSON object");
  const shell::json& doc = *parsed;

  UpdateManifest m;
  auto version = required_text(doc, "version");
  if (!version) return shell::fail(version.error());
  // Both forms are kept: the parsed one is compared with the running version, the text is what the
  // signature's comment must name.
  auto semver = parse_semver(*version);
  if (!semver) return shell::fail("update manifest's version `" + *version + "` is not a semantic version");
  auto url = required_text(doc, "url");
  if (!url) return shell::fail(url.error());
  if (!url->starts_with("https://") && !url->starts_with("http://")) {
    return shell::fail("update manifest's url `" + *url + "` is not an http or https address");
  }
  auto signature = required_text(doc, "signature");
  if (!signature) return shell::fail(signature.error());
  auto notes = optional_text(doc, "notes");
  if (!notes) return shell::fail(notes.error());
  auto pub_date = optional_text(doc, "pub_date");
  if (!pub_date) return shell::fail(pub_date.error());

  m.version = std::move(*version);
  m.semver = std::move(*semver);
  m.url = std::move(*url);
  m.signature = std::move(*signature);
  m.notes = std::move(*notes);
  m.pub_date = std::move(*pub_date);
  return m;
}

}  // namespace app_update
