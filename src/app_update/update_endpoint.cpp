/*
 * Turns a server address and a software id into the manifest URL template, checking the scheme and
 * the id before joining the fixed path and letting libcurl parse the result. The placeholders stay
 * in the text for the updater to fill later.
 */
#include "app_update/update_endpoint.hpp"

#include <curl/curl.h>

#include <memory>

#include "app_update/text_trim.hpp"

namespace app_update {
namespace {

// Admits only lower-case ASCII letters, digits and hyphens, so a slug cannot add a path segment, a
// query or a placeholder: "my-app2" passes, "My_App" fails at "M".
bool valid_slug(std::string_view slug) {
  if (slug.empty()) return false;
  for (char c : slug) {
    if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStringDeleter {
  void operator()(char* s) const { curl_free(s); }
};

shell::Result<std::string> parse_url(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return shell::fail("更新地址无效：out of memory");
  if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
    return shell::fail(std::string("更新地址无效：") + curl_url_strerror(rc));
  }
  char* raw = nullptr;
  if (CURLUcode rc = curl_url_get(url.get(), CURLUPART_URL, &raw, 0); rc != CURLUE_OK) {
    return shell::fail(std::string("更新地址无效：") + curl_url_strerror(rc));
  }
  std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return std::string(raw);
}

}  // namespace

shell::Result<std::string> build_update_endpoint(std::string_view server, std::string_view slug) {
  std::string_view base = trim_white_space(server);
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  if (!base.starts_with("http://") && !base.starts_with("https://")) {
    return shell::fail("更新服务器地址必须是 http 或 https");
  }
  if (!valid_slug(slug)) return shell::fail("软件标识无效");
  std::string text(base);
  text += "/api/software/updates/";
  text += slug;
  text += "/{{target}}/{{arch}}/{{current_version}}";
  return parse_url(text);
}

}  // namespace app_update
