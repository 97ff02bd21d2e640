#pragma once
#include <string>

#include "app_update/http_client.hpp"

namespace app_update {

// libcurl, one easy handle per request, TLS 1.2 or later with the system's
// certificate store. The request itself may be http or https; GET follows up
// to five redirects, to https only; POST follows none.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
#ifdef TEMPOVIA_TEST_CA_OPTION
  // Tests only (never compiled into a release build): trusts the PEM
  // certificates of this file instead of the system's store.
  explicit CurlHttpClient(std::string test_ca_file);
#endif
  shell::Result<void> get(const HttpRequest& request, const HeadHandler& on_head,
                          const ChunkHandler& on_chunk) override;
  shell::Result<HttpAnswer> post(const HttpPost& post) override;

 private:
  shell::Result<void> perform(const HttpRequest& request, const HttpPost* post, const HeadHandler& on_head,
                              const ChunkHandler& on_chunk);
  std::string ca_file_;
};

}  // namespace app_update
