#include "app/training_commands.hpp"

#include <algorithm>
#include <asio/post.hpp>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "app/training_migration.hpp"
#include "app/training_store.hpp"
#include "shell/args.hpp"
#include "shell/log_file.hpp"

namespace app {
using shell::json;

TrainingStoreState::TrainingStoreState(std::optional<std::string> migration_error, bool legacy_damaged)
    : migration_error_(std::move(migration_error)), legacy_damaged_(legacy_damaged) {}

asio::strand<asio::any_io_executor> TrainingStoreState::strand_for(const std::string& account_id,
                                                                   const asio::any_io_executor& executor) {
  std::lock_guard lock(mutex_);
  auto it = strands_.find(account_id);
  if (it == strands_.end()) it = strands_.emplace(account_id, asio::make_strand(executor)).first;
  return it->second;
}

bool TrainingStoreState::begin_summary_rebuild(const std::string& account_id) {
  std::lock_guard lock(mutex_);
  return rebuilding_.insert(account_id).second;
}

void TrainingStoreState::end_summary_rebuild(const std::string& account_id) {
  std::lock_guard lock(mutex_);
  rebuilding_.erase(account_id);
  ++rebuilds_ended_[account_id];
}

bool TrainingStoreState::summary_rebuilding(const std::string& account_id) {
  std::lock_guard lock(mutex_);
  return rebuilding_.count(account_id) > 0;
}

int TrainingStoreState::summary_rebuilds_ended(const std::string& account_id) {
  std::lock_guard lock(mutex_);
  const auto it = rebuilds_ended_.find(account_id);
  return it == rebuilds_ended_.end() ? 0 : it->second;
}

namespace {

std::shared_ptr<TrainingStoreState> state_of(const shell::AppHandle& app) {
  if (!app.states) return std::make_shared<TrainingStoreState>();
  return app.states->get_or_manage<TrainingStoreState>([] { return std::make_shared<TrainingStoreState>(); });
}

void log_line(const shell::AppHandle& app, const std::string& message) {
  shell::append_log_line(app, kTrainingLog, "训练数据：", message);
}

// What a read moved out of a damaged log, for support to find.
void log_set_aside(const shell::AppHandle& app, const std::string& account_id, const json& answer) {
  const auto set_aside = answer.find("setAside");
  if (set_aside == answer.end() || !set_aside->is_object()) return;
  for (const auto& line : set_aside->at("lines")) {
    log_line(app, "账号 " + account_id + " 的训练记录文件第 " + line.at("line").dump() +
                      " 行已损坏，已移到 " + set_aside->at("file").get<std::string>());
  }
}

// Runs the body on the account's strand (inline without a runtime) and
// answers with its value (JSON, or a reply made otherwise); a failure is
// logged with the host's own words before the page turns it into a message
// of its own.
template <typename Body>
void on_account(shell::Invoke& invoke, Body body) {
  auto account_id = shell::required_arg<std::string>(invoke, "accountId");
  if (!account_id) return invoke.responder.error(account_id.error());
  if (auto ok = TrainingFiles::validate_account_id(*account_id); !ok)
    return invoke.responder.error(ok.error());
  auto state = state_of(invoke.app);
  if (state->migration_error()) return invoke.responder.error(*state->migration_error());
  auto work = [files = TrainingFiles(invoke.app.data_dir), state, body = std::move(body), id = *account_id,
               app = invoke.app, command = invoke.name, responder = invoke.responder]() {
    auto result =
        [&]() -> std::invoke_result_t<Body&, const TrainingFiles&, TrainingStoreState&, const std::string&> {
      try {
        return body(files, *state, id);
      } catch (const std::exception& e) {
        return shell::fail(std::string(e.what()));
      }
    }();
    if (!result) {
      log_line(app, command + "（账号 " + id + "）失败：" + result.error());
      return responder.error(result.error());
    }
    responder.reply(shell::Reply(std::move(*result)));
  };
  if (!invoke.app.runtime) return work();
  asio::post(state->strand_for(*account_id, invoke.app.runtime->executor()), std::move(work));
}

}  // namespace

namespace {

// Rebuilds an account's summary from its log: the long read runs on a worker
// beside the account's other commands, and the catching up with what they
// appended meanwhile and the write run on the account's strand.
void rebuild_summary(const shell::AppHandle& app, std::shared_ptr<TrainingStoreState> state,
                     const std::string& account_id, int attempts_left = 3) {
  const TrainingFiles files(app.data_dir);
  auto finish = [app, state, files, account_id, attempts_left](shell::Result<TrainingSummary> partial) {
    if (partial) {
      auto done = files.complete_summary(account_id, std::move(*partial));
      if (!done) log_line(app, "训练汇总（账号 " + account_id + "）重建失败：" + done.error());
      // The log was rewritten while it was read: read the new one.
      if (done && !*done && attempts_left > 1)
        return rebuild_summary(app, state, account_id, attempts_left - 1);
    } else {
      log_line(app, "训练汇总（账号 " + account_id + "）重建失败：" + partial.error());
    }
    state->end_summary_rebuild(account_id);
  };
  if (!app.runtime) return finish(files.summarise_account(account_id));
  auto strand = state->strand_for(account_id, app.runtime->executor());
  asio::post(app.runtime->executor(), [files, account_id, strand, finish]() mutable {
    auto partial = files.summarise_account(account_id);
    asio::post(strand, [partial = std::move(partial), finish]() mutable { finish(std::move(partial)); });
  });
}

}  // namespace

void read_training_account(shell::Invoke& invoke) {
  // Optional paging: pageBytes bounds one answer, fromByte/fromLine continue
  // where the previous answer's nextByte/nextLine pointed.
  auto page_bytes = shell::optional_arg<std::uint64_t>(invoke, "pageBytes");
  if (!page_bytes) return invoke.responder.error(page_bytes.error());
  auto from_byte = shell::optional_arg<std::uint64_t>(invoke, "fromByte");
  if (!from_byte) return invoke.responder.error(from_byte.error());
  auto from_line = shell::optional_arg<std::uint64_t>(invoke, "fromLine");
  if (!from_line) return invoke.responder.error(from_line.error());
  TrainingFiles::LogPage page{from_byte->value_or(0), std::max<std::uint64_t>(from_line->value_or(1), 1),
                              *page_bytes};
  // The session lines go out as the log holds them, checked but not parsed and written again.
  on_account(invoke,
             [page, app = invoke.app](const TrainingFiles& files, TrainingStoreState& state,
                                      const std::string& id) -> shell::Result<shell::Reply> {
               if (auto ahead = state.read_ahead().take(files, id, page))
                 return shell::JsonText{std::move(*ahead)};
               auto read = files.read_account_lines(id, page);
               if (!read) return shell::fail(read.error());
               if (page.from_byte == 0 && state.take_legacy_damaged()) read->answer["legacyDamaged"] = true;
               log_set_aside(app, id, read->answer);
               state.read_ahead().start_after(files, id, page, read->answer);
               return shell::JsonText{encode_account_lines(*read)};
             });
}

void read_training_sessions(shell::Invoke& invoke) {
  auto before = shell::optional_arg<std::uint64_t>(invoke, "beforeByte");
  if (!before) return invoke.responder.error(before.error());
  auto limit = shell::optional_arg<std::uint64_t>(invoke, "limit");
  if (!limit) return invoke.responder.error(limit.error());
  auto participant = shell::optional_arg<std::string>(invoke, "participantId");
  if (!participant) return invoke.responder.error(participant.error());
  auto task = shell::optional_arg<std::string>(invoke, "task");
  if (!task) return invoke.responder.error(task.error());
  auto session_id = shell::optional_arg<std::string>(invoke, "id");
  if (!session_id) return invoke.responder.error(session_id.error());
  auto fields = shell::optional_arg<std::vector<std::string>>(invoke, "fields");
  if (!fields) return invoke.responder.error(fields.error());
  auto with_meta = shell::optional_arg<bool>(invoke, "withMeta");
  if (!with_meta) return invoke.responder.error(with_meta.error());
  auto after = shell::optional_arg<std::uint64_t>(invoke, "afterByte");
  if (!after) return invoke.responder.error(after.error());
  auto level_rounds = shell::optional_arg<bool>(invoke, "levelRounds");
  if (!level_rounds) return invoke.responder.error(level_rounds.error());
  NewestFirstQuery query;
  query.before_byte = *before;
  query.after_byte = after->value_or(0);
  query.level_rounds = level_rounds->value_or(false);
  // One answer stays small whatever the page asks for; a few fields of a
  // record are a small part of it.
  query.limit = std::clamp<std::uint64_t>(limit->value_or(query.limit), 1, *fields ? 5000 : 500);
  query.participant_id = std::move(*participant);
  query.task = std::move(*task);
  query.id = std::move(*session_id);
  query.fields = std::move(*fields);
  query.with_meta = with_meta->value_or(false);
  on_account(invoke, [query = std::move(query)](const TrainingFiles& files, TrainingStoreState&,
                                                const std::string& id) {
    return files.read_newest_first(id, query);
  });
}

void append_training_session(shell::Invoke& invoke) {
  auto session = shell::required_arg<json>(invoke, "session");
  if (!session) return invoke.responder.error(session.error());
  auto value = shell::optional_arg<json>(invoke, "digest");
  if (!value) return invoke.responder.error(value.error());
  auto version = shell::optional_arg<std::string>(invoke, "digestVersion");
  if (!version) return invoke.responder.error(version.error());
  std::optional<SessionDigest> digest;
  // A digest without the version of the code that made it could never be told from another's.
  if (value->has_value() && !(*value)->is_null()) {
    if (!version->has_value()) return invoke.responder.error("训练摘要缺少版本");
    digest = SessionDigest{std::move(**version), std::move(**value)};
  }
  on_account(invoke, [app = invoke.app, session = std::move(*session), digest = std::move(digest)](
                         const TrainingFiles& files, TrainingStoreState&, const std::string& id) {
    // The session is what counts: a digest that could not follow it is only noted.
    return files.append_session(id, session, digest, [&](const std::string& failure) {
      log_line(app, "账号 " + id + " 的训练摘要未能写入：" + failure);
    });
  });
}

void read_training_digests(shell::Invoke& invoke) {
  auto version = shell::required_arg<std::string>(invoke, "version");
  if (!version) return invoke.responder.error(version.error());
  auto from = shell::optional_arg<std::uint64_t>(invoke, "from");
  if (!from) return invoke.responder.error(from.error());
  auto skip = shell::optional_arg<std::uint64_t>(invoke, "skip");
  if (!skip) return invoke.responder.error(skip.error());
  auto count = shell::optional_arg<std::uint64_t>(invoke, "count");
  if (!count) return invoke.responder.error(count.error());
  const bool windowed = skip->has_value() || count->has_value();
  if (windowed && from->has_value()) return invoke.responder.error("参数 from 不能与 skip、count 同时给出");
  const DigestsWindow window{skip->value_or(0), count->value_or(UINT64_MAX)};
  // The digests go out as the file holds them, checked but not parsed and written again.
  on_account(
      invoke,
      [version = std::move(*version), from = *from, window, windowed](
          const TrainingFiles& files, TrainingStoreState&, const std::string& id) -> shell::Result<shell::Reply> {
        auto digests = files.read_digests(id, version, from, window);
        if (!digests) return shell::fail(digests.error());
        constexpr std::string_view kHead = "{\"digests\":";
        shell::JsonText answer;
        answer.text.reserve(kHead.size() + digests->text.size() + 48);
        answer.text.append(kHead).append(digests->text);
        if (digests->text != "null") {
          answer.text.append(",\"to\":").append(std::to_string(digests->to));
          if (windowed) answer.text.append(",\"total\":").append(std::to_string(digests->total));
        }
        answer.text.push_back('}');
        return answer;
      });
}

namespace {

// The page's own figures written beside the log for a log of `logBytes`
// ({"written": false}, nothing written, when the log is not as the write needs it).
using WriteBesideLog = shell::Result<bool> (TrainingFiles::*)(const std::string&, const std::string&, std::uint64_t,
                                                              const json&) const;

void write_beside_log(shell::Invoke& invoke, const char* value_key, WriteBesideLog write) {
  auto version = shell::required_arg<std::string>(invoke, "version");
  if (!version) return invoke.responder.error(version.error());
  auto log_bytes = shell::required_arg<std::uint64_t>(invoke, "logBytes");
  if (!log_bytes) return invoke.responder.error(log_bytes.error());
  auto value = shell::required_arg<json>(invoke, value_key);
  if (!value) return invoke.responder.error(value.error());
  on_account(
      invoke,
      [version = std::move(*version), log_bytes = *log_bytes, value = std::move(*value), write](
          const TrainingFiles& files, TrainingStoreState&, const std::string& id) -> shell::Result<json> {
        auto written = (files.*write)(id, version, log_bytes, value);
        if (!written) return shell::fail(written.error());
        return json{{"written", *written}};
      });
}

}  // namespace

void write_training_digests(shell::Invoke& invoke) {
  write_beside_log(invoke, "digests", &TrainingFiles::write_digests);
}

void read_training_checkpoint(shell::Invoke& invoke) {
  auto version = shell::required_arg<std::string>(invoke, "version");
  if (!version) return invoke.responder.error(version.error());
  on_account(invoke,
             [version = std::move(*version)](const TrainingFiles& files, TrainingStoreState&,
                                             const std::string& id) -> shell::Result<json> {
               auto checkpoint = files.read_checkpoint(id, version);
               if (!checkpoint) return shell::fail(checkpoint.error());
               return json{{"checkpoint", std::move(*checkpoint)}};
             });
}

void write_training_checkpoint(shell::Invoke& invoke) {
  write_beside_log(invoke, "value", &TrainingFiles::write_checkpoint);
}

void write_training_meta(shell::Invoke& invoke) {
  auto meta = shell::required_arg<json>(invoke, "meta");
  if (!meta) return invoke.responder.error(meta.error());
  on_account(invoke, [meta = std::move(*meta)](const TrainingFiles& files, TrainingStoreState&,
                                               const std::string& id) { return files.write_meta(id, meta); });
}

void replace_training_account(shell::Invoke& invoke) {
  auto sessions = shell::required_arg<json>(invoke, "sessions");
  if (!sessions) return invoke.responder.error(sessions.error());
  auto meta = shell::required_arg<json>(invoke, "meta");
  if (!meta) return invoke.responder.error(meta.error());
  auto adopt = shell::optional_arg<bool>(invoke, "adoptLegacy");
  if (!adopt) return invoke.responder.error(adopt.error());
  on_account(invoke, [app = invoke.app, sessions = std::move(*sessions), meta = std::move(*meta),
                      adopt = adopt->value_or(false)](const TrainingFiles& files, TrainingStoreState& state,
                                                      const std::string& id) {
    auto done = files.replace_account(id, sessions, meta, adopt);
    // The new log's summary is built now, not on the next start.
    if (done && state.begin_summary_rebuild(id)) rebuild_summary(app, state_of(app), id);
    return done;
  });
}

namespace {

// Runs a read from the account's summary; one that found it not current has
// it rebuilt in the background, and the page asks again later. Such an
// answer says whether a rebuild is running and how many had ended before it,
// so a page may wait for that one rather than read the whole log itself.
void on_summary(
    shell::Invoke& invoke,
    std::function<shell::Result<json>(const TrainingFiles&, const std::string& account_id)> read) {
  const auto app = invoke.app;
  on_account(invoke,
             [app, read = std::move(read)](const TrainingFiles& files, TrainingStoreState& state,
                                           const std::string& id) -> shell::Result<json> {
               auto answer = read(files, id);
               if (!answer || answer->at("current").get<bool>()) return answer;
               // Counted before this rebuild: one that ends, current or not, counts above it.
               (*answer)["rebuildsEnded"] = state.summary_rebuilds_ended(id);
               const bool began = state.begin_summary_rebuild(id);
               if (began) rebuild_summary(app, state_of(app), id);
               (*answer)["rebuilding"] = began || state.summary_rebuilding(id);
               return answer;
             });
}

}  // namespace

void read_training_summary(shell::Invoke& invoke) {
  on_summary(invoke,
             [](const TrainingFiles& files, const std::string& id) { return files.read_summary(id); });
}

void locate_training_since(shell::Invoke& invoke) {
  auto since = shell::required_arg<double>(invoke, "since");
  if (!since) return invoke.responder.error(since.error());
  on_summary(invoke, [since = *since](const TrainingFiles& files, const std::string& id) {
    return files.locate_since(id, since);
  });
}

}  // namespace app
