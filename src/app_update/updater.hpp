#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app_update/http_client.hpp"
#include "shell/process_launcher.hpp"
#include "shell/result.hpp"

namespace app_update {

struct UpdaterConfig {
  std::string pubkey;           // Base64 of the minisign public-key file
  std::string current_version;  // SemVer of the running build
  std::string target = "linux";
  std::string arch = "x86_64";
  std::filesystem::path install_root;  // per-user: versions/<v>/ and the `current` link
  std::string executable_name = "tempovia";
  // A download ends when no byte arrives for this long, or when it takes
  // longer than the base time plus its announced length at the slowest rate
  // still worth waiting for, and never later than the ceiling.
  std::chrono::milliseconds download_stall_timeout{30'000};
  std::chrono::milliseconds download_time_base{60'000};
  std::uint64_t download_min_bytes_per_second = 100 * 1024;
  std::chrono::milliseconds download_time_ceiling{30 * 60'000};
  std::uint64_t max_download_bytes = std::uint64_t{512} << 20;
};

// The self-updater, registered as a managed state when a key is configured.
struct Updater {
  UpdaterConfig config;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<shell::ProcessLauncher> launcher;
};

// The updater's own record of a newer build: what the page is told and what
// the install needs.
struct FoundUpdate {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string download_url;
  std::string signature;  // Base64 of the .minisig file
  HttpHeaders headers;    // sent with the download besides the updater's own
  std::chrono::milliseconds time_limit{0};
  std::shared_ptr<const Updater> updater;
};

// Requests the manifest at `endpoint` (placeholders filled) under the time
// limit; no value when the service has nothing newer.
shell::Result<std::optional<FoundUpdate>> updater_check(const std::shared_ptr<const Updater>& updater,
                                                        const std::string& endpoint,
                                                        std::chrono::milliseconds time_limit);

using ChunkCallback = std::function<void(std::uint64_t length, std::optional<std::uint64_t> content_length)>;
using FinishCallback = std::function<void()>;

// Downloads the package into memory (reporting every chunk, then the end),
// verifies its signature and the version named in the trusted comment, and
// installs it under the install root.
// `cancelled` is asked at every chunk and before installing.
shell::Result<void> updater_download_install(const FoundUpdate& update, const ChunkCallback& on_chunk,
                                             const FinishCallback& on_finish,
                                             const std::function<bool()>& cancelled = {});

inline constexpr std::string_view kUpdateCancelled = "已取消更新";

// The whole download's time limit for an announced length (none: the ceiling).
std::chrono::milliseconds download_time_limit(const UpdaterConfig& config,
                                              std::optional<std::uint64_t> length);

// Starts the installed program through `current`, then ends this process.
// Returns only when the new program could not be started.
shell::Result<void> restart_app(const Updater& updater);

}  // namespace app_update
