/*
 * Checks an upload address and posts one record package to it through the given HttpClient.
 * checked_record_upload_url parses the text with libcurl and tests its parts;
 * post_training_records runs that check and the size limit before it contacts the server, and
 * sends to the normalised address, not to the text it was given. Refusals and transport failures
 * go to the upload log and back to the caller in the same words.
 */
#include "app/record_upload.hpp"

#include <curl/curl.h>

#include <memory>

#include "shell/log_file.hpp"

namespace app {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStringDeleter {
  void operator()(char* s) const { curl_free(s); }
};

// One part of a parsed address; empty when the address has none.
std::string url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || !raw) return {};
  // curl_url_get hands over a string the caller must free; this owner frees it even if building
  // the returned std::string throws.
  std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return raw;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool is_loopback_host(const std::string& host) {
  const std::string h = lower_ascii(host);
  // libcurl keeps the brackets around an IPv6 host, hence [::1].
  return h == "127.0.0.1" || h == "[::1]" || h == "localhost";
}

void log_upload(const shell::AppHandle& app, std::string_view message) {
  shell::append_log_line(app, kRecordUploadLog, "记录上传：", message);
}

}  // namespace

shell::Result<std::string> checked_record_upload_url(std::string_view text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return shell::fail("上传地址无效");
  const std::string owned(text);
  // With no flags set, libcurl refuses an address without a scheme instead of guessing one.
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK)
    return shell::fail("上传地址无效");
  const std::string scheme = lower_ascii(url_part(url.get(), CURLUPART_SCHEME));
  const std::string host = url_part(url.get(), CURLUPART_HOST);
  if (scheme != "https" && scheme != "http") return shell::fail("上传地址必须使用 https");
  if (scheme == "http" && !is_loopback_host(host)) {
    return shell::fail("拒绝用未加密的 http 上传记录：" + host + " 不是本机地址，请改用 https");
  }
  for (CURLUPart part :
       {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
    if (!url_part(url.get(), part).empty()) return shell::fail("上传地址无效");
  }
  // Only the end is compared, so the server may sit under a prefix: /base/api/records/upload
  // passes.
  if (!url_part(url.get(), CURLUPART_PATH).ends_with(kRecordUploadPath)) {
    return shell::fail("上传地址不是记录上传接口");
  }
  std::string normalised = url_part(url.get(), CURLUPART_URL);
  if (normalised.empty()) return shell::fail("上传地址无效");
  return normalised;
}

shell::Result<shell::json> post_training_records(const shell::AppHandle& app, app_update::HttpClient& client,
                                                 const std::string& url, const std::string& body,
                                                 const RecordUploadLimits& limits) {
  auto refuse = [&](std::string message) -> shell::Result<shell::json> {
    log_upload(app, message);
    return shell::fail(std::move(message));
  };
  auto address = checked_record_upload_url(url);
  if (!address) return refuse(address.error());
  if (body.size() > kMaxRecordUploadBytes) {
    return refuse("记录包过大：" + std::to_string(body.size()) + " 字节，上限 " +
                  std::to_string(kMaxRecordUploadBytes) + " 字节");
  }

  const auto runtime = app.runtime;
  // Serves as the cancel check of the request and, after a failure, tells a shutdown from a
  // network fault. Without a runtime it is false.
  const auto stopping = [runtime] { return runtime && runtime->stopping(); };
  app_update::HttpPost post;
  post.request.url = *address;
  post.request.headers = {
      {"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Expect", ""}};
  post.request.connect_timeout = limits.connect_timeout;
  post.request.total_timeout = limits.total_timeout;
  post.body = body;
  post.request.cancelled = stopping;

  auto answer = client.post(post);
  if (!answer) {
    if (stopping()) return refuse("记录上传已取消：程序正在退出");
    return refuse("记录上传失败：" + answer.error());
  }
  // A status such as 403 is still an answer: it is logged by number alone and returned with its
  // body for the caller to judge.
  if (answer->status < 200 || answer->status > 299) {
    log_upload(app, "服务器答复 " + std::to_string(answer->status));
  }
  shell::json result = shell::json::object();
  result["status"] = answer->status;
  result["body"] = std::move(answer->body);
  return result;
}

}  // namespace app
