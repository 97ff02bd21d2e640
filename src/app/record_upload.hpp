#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "app_update/http_client.hpp"
#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/result.hpp"

namespace app {

inline constexpr std::string_view kRecordUploadPath = "/api/records/upload";
// Above the record package's own 5 MiB limit plus the request around it.
inline constexpr std::size_t kMaxRecordUploadBytes = 6 * 1024 * 1024;
inline constexpr std::string_view kRecordUploadLog = "record-upload.log";

struct RecordUploadLimits {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};
};

// The address to post to, as libcurl normalises it: https to any host, or
// http only to 127.0.0.1, ::1 or localhost (the privacy text promises an
// encrypted link); the path ends with the upload endpoint; no user name,
// password, query or fragment.
shell::Result<std::string> checked_record_upload_url(std::string_view url);

// Posts `body`, the JSON text of one upload request, once. Answers
// {status, body} for any HTTP status and an error text when no response
// arrived. Refusals, failures and refused answers are logged; neither a log
// line nor an error text ever holds the request body (it carries the access
// token). Aborted when the runtime stops.
shell::Result<shell::json> post_training_records(const shell::AppHandle& app, app_update::HttpClient& client,
                                                 const std::string& url, const std::string& body,
                                                 const RecordUploadLimits& limits = {});

}  // namespace app
