/*
 * Finds, installs and starts a newer build. updater_check fetches the manifest and, if its version
 * ranks above the running one, returns a FoundUpdate carrying what the later steps need, including
 * shared ownership of the updater. updater_download_install collects the package in memory, and
 * only after verify_package accepts the whole of it does anything reach install_package.
 * restart_app is a separate last step for the caller once the install has succeeded. Both
 * transfers run through the updater's HttpClient, with head and chunk callbacks that enforce
 * status and size limits by returning a failure.
 */
#include "app_update/updater.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app_update/minisign.hpp"
#include "app_update/package_install.hpp"
#include "app_update/semver.hpp"
#include "app_update/update_manifest.hpp"

namespace app_update {
namespace {

constexpr std::uint64_t kMaxManifestBytes = 1 << 20;

// The search resumes behind the inserted text, so a value that contains the pattern is not
// expanded again. The pattern must not be empty, or it would match everywhere.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

// Placeholders may arrive literal or percent-encoded by a URL parser.
std::string fill_placeholders(std::string url, const UpdaterConfig& config) {
  const std::pair<const char*, const std::string*> fills[] = {
      {"target", &config.target}, {"arch", &config.arch}, {"current_version", &config.current_version}};
  for (const auto& [name, value] : fills) {
    const std::string n(name);
    // With arch x86_64, both "{{arch}}" and "%7B%7Barch%7D%7D" become "x86_64"; a mix of hex cases
    // within one placeholder is left alone.
    for (const auto& [open, close] :
         {std::pair{"{{", "}}"}, std::pair{"%7B%7B", "%7D%7D"}, std::pair{"%7b%7b", "%7d%7d"}}) {
      replace_all(url, std::string(open) + n + close, *value);
    }
  }
  return url;
}

std::string user_agent(const UpdaterConfig& config) { return "tempovia-updater/" + config.current_version; }

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1 << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Compares whole words split at spaces or tabs, so "version:1.2.30" does not pass for 1.2.3.
// Repeated separators only yield empty words, which cannot match.
bool names_version(std::string_view comment, const std::string& version) {
  const std::string wanted = "version:" + version;
  std::size_t start = 0;
  while (start < comment.size()) {
    const auto end = comment.find_first_of(" \t", start);
    if (comment.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) ==
        wanted) {
      return true;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

// Checks the signature over the complete package first and then uses the trusted comment that
// verify_minisign hands back, so the version is read only once the signature holds.
shell::Result<void> verify_package(const FoundUpdate& update, std::span<const std::uint8_t> data) {
  const auto key = parse_minisign_public_key(update.updater->config.pubkey);
  if (!key) return shell::fail(key.error());
  const auto sig = parse_minisign_signature(update.signature);
  if (!sig) return shell::fail(sig.error());
  const auto comment = verify_minisign(*key, *sig, data);
  if (!comment) return shell::fail(comment.error());
  // The signature must vouch for the version too, or an old signed package
  // could be offered as a new one.
  if (!names_version(*comment, update.version)) {
    return shell::fail("update signature's trusted comment does not name version " + update.version);
  }
  return {};
}

}  // namespace

shell::Result<std::optional<FoundUpdate>> updater_check(const std::shared_ptr<const Updater>& updater,
                                                        const std::string& endpoint,
                                                        std::chrono::milliseconds time_limit) {
  if (!updater || !updater->http) return shell::fail("the updater is not set up");
  const auto& config = updater->config;
  const auto current = parse_semver(config.current_version);
  if (!current)
    return shell::fail("running version `" + config.current_version + "` is not a semantic version");

  HttpRequest request;
  request.url = fill_placeholders(endpoint, config);
  request.headers = {{"Accept", "application/json"}, {"User-Agent", user_agent(config)}};
  request.connect_timeout = time_limit;
  request.total_timeout = time_limit;

  HttpResponseHead head;
  std::string body;
  auto result = updater->http->get(
      request,
      [&](const HttpResponseHead& h) -> shell::Result<void> {
        head = h;
        if (h.status == 204 || (h.status >= 200 && h.status <= 299)) return {};
        return shell::fail("Update check failed with status: " + status_text(h));
      },
      [&](std::span<const std::uint8_t> chunk) -> shell::Result<void> {
        if (body.size() + chunk.size() > kMaxManifestBytes)
          return shell::fail("update manifest is too large");
        body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return {};
      });
  if (!result) return shell::fail(result.error());
  // Must come before parsing: a 204 has no body, and an empty text is no JSON object.
  if (head.status == 204) return std::optional<FoundUpdate>{};

  auto manifest = parse_update_manifest(body);
  if (!manifest) return shell::fail(manifest.error());
  // Equal precedence counts as nothing newer: running 1.4.0 and offered 1.4.0, the comparison
  // gives 0 and no update is returned.
  if (compare_precedence(manifest->semver, *current) <= 0) return std::optional<FoundUpdate>{};

  FoundUpdate found;
  found.version = manifest->version;
  found.current_version = config.current_version;
  found.notes = manifest->notes;
  found.pub_date = manifest->pub_date;
  found.download_url = manifest->url;
  found.signature = manifest->signature;
  found.time_limit = time_limit;
  found.updater = updater;
  return std::optional<FoundUpdate>(std::move(found));
}

shell::Result<void> updater_download_install(const FoundUpdate& update, const ChunkCallback& on_chunk,
                                             const FinishCallback& on_finish,
                                             const std::function<bool()>& cancelled) {
  // The function may be empty, as its default is, and calling an empty std::function would throw.
  const auto is_cancelled = [&cancelled] { return cancelled && cancelled(); };
  if (!update.updater || !update.updater->http) return shell::fail("the updater is not set up");
  const auto& config = update.updater->config;

  HttpRequest request;
  request.url = update.download_url;
  request.headers = update.headers;
  // Header names ignore case, so a caller's "ACCEPT" also keeps the default from being added.
  const bool has_accept = std::ranges::any_of(request.headers, [](const auto& h) {
    std::string name = h.first;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "accept";
  });
  if (!has_accept) request.headers.emplace_back("Accept", "application/octet-stream");
  request.headers.emplace_back("User-Agent", user_agent(config));
  // The check's limit bounds connecting only: a real package takes longer
  // than a manifest, so the body is bounded by a stall time-out and by an
  // overall limit scaled to its announced size.
  request.connect_timeout = update.time_limit;
  request.stall_timeout = config.download_stall_timeout;
  request.total_timeout = config.download_time_ceiling;
  request.cancelled = is_cancelled;
  // Without an announced length this gives zero, not the ceiling, which total_timeout already
  // holds.
  request.total_timeout_from_head = [&config](const HttpResponseHead& head) {
    const auto length = parse_content_length(head.content_length);
    return length ? download_time_limit(config, length) : std::chrono::milliseconds(0);
  };

  std::optional<std::uint64_t> content_length;
  std::vector<std::uint8_t> data;
  auto result = update.updater->http->get(
      request,
      [&](const HttpResponseHead& head) -> shell::Result<void> {
        if (head.status < 200 || head.status > 299) {
          return shell::fail("`Download request failed with status: " + status_text(head) + "`");
        }
        content_length = parse_content_length(head.content_length);
        // Refuses on the announced size before the reserve below, which would otherwise ask for as
        // much memory as the server names.
        if (content_length && *content_length > config.max_download_bytes) {
          return shell::fail("download of " + std::to_string(*content_length) +
                             " bytes exceeds the limit of " + size_text(config.max_download_bytes));
        }
        if (content_length) data.reserve(*content_length);
        return {};
      },
      [&](std::span<const std::uint8_t> chunk) -> shell::Result<void> {
        if (is_cancelled()) return shell::fail(std::string(kUpdateCancelled));
        // Counts the bytes that really arrive, since the announced length may be absent or wrong.
        // The data never grows past the limit, so the subtraction cannot wrap.
        if (chunk.size() > config.max_download_bytes - data.size()) {
          return shell::fail("download exceeds the limit of " + size_text(config.max_download_bytes));
        }
        on_chunk(chunk.size(), content_length);
        data.insert(data.end(), chunk.begin(), chunk.end());
        return {};
      });
  // A cancel can surface as a transport error, so the flag decides which text is reported.
  if (!result) return shell::fail(is_cancelled() ? std::string(kUpdateCancelled) : result.error());
  on_finish();

  if (auto verified = verify_package(update, data); !verified) return verified;
  // Last point at which a cancel prevents the install; after this it can only keep the caller from
  // restarting.
  if (is_cancelled()) return shell::fail(std::string(kUpdateCancelled));
  const InstallLayout layout{config.install_root, config.executable_name};
  auto installed = install_package(layout, update.version, data);
  if (!installed) return shell::fail(installed.error());
  return {};
}

std::chrono::milliseconds download_time_limit(const UpdaterConfig& config,
                                              std::optional<std::uint64_t> length) {
  const auto ceiling = config.download_time_ceiling;
  const std::uint64_t rate = config.download_min_bytes_per_second;
  // A rate of zero turns the scaling off and would otherwise divide by zero below.
  if (!length || rate == 0) return ceiling;
  const std::uint64_t seconds = *length / rate;
  // Both sides are whole seconds: with the 30-minute ceiling, anything above 1,800 returns here.
  if (seconds > static_cast<std::uint64_t>(ceiling.count()) / 1000) return ceiling;  // also no overflow below
  // For 1,048,576 bytes at 102,400 bytes per second, 10 whole seconds leave 24,576 bytes, or 240
  // ms; 10,240 ms of transfer plus the 60,000 ms base gives 70,240 ms.
  const auto transfer = std::chrono::milliseconds(seconds * 1000 + *length % rate * 1000 / rate);
  return std::min(config.download_time_base + transfer, ceiling);
}

shell::Result<void> restart_app(const Updater& updater) {
  if (!updater.launcher) return shell::fail("the updater cannot start programs");
  // Goes through the "current" link, so the path is the same whichever version is installed.
  const auto executable = updater.config.install_root / "current" / updater.config.executable_name;
  if (auto started = updater.launcher->launch({executable.string()}); !started) {
    return shell::fail(executable.string() + ": " + started.error());
  }
  // Exits only after the launch succeeded, so a failed start leaves this process running.
  updater.launcher->exit_process(0);
  return {};
}

}  // namespace app_update
