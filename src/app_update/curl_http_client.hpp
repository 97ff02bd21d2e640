#pragma once
#include "app_update/http_client.hpp"

namespace app_update {

// libcurl, one easy handle per request; follows up to five redirects over
// http and https only.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  shell::Result<void> get(const HttpRequest& request, const HeadHandler& on_head,
                          const ChunkHandler& on_chunk) override;
};

}  // namespace app_update
