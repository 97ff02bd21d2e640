/*
 * Lets one program at a time use a data directory, with a file lock and small request files. The
 * start that gets the lock is the first. A later one writes a request file and waits for it to
 * vanish, which the running program causes by presenting its window and deleting the file. If
 * nobody answers, the later start withdraws its request and tries for the lock until a second
 * deadline. The lock holder must call watch_present_requests with its window, or requests stay
 * unanswered.
 */
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "shell/file_io.hpp"
#include "shell/gobject_ptr.hpp"

namespace shell {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct InstanceLockAccess {
  // `fd` must already hold the lock; the new object takes it over and closes it.
  static std::unique_ptr<InstanceLock> make(fs::path dir, int fd) {
    return std::unique_ptr<InstanceLock>(new InstanceLock(std::move(dir), fd));
  }
};

// State shared by the signal handlers. A null window means it has been destroyed.
struct InstanceLock::Watch {
  GObjectPtr<GFileMonitor> monitor;
  GtkWindow* window = nullptr;
};

InstanceLock::InstanceLock(fs::path data_dir, int fd) : data_dir_(std::move(data_dir)), fd_(fd) {}

InstanceLock::~InstanceLock() {
  if (watch_ && watch_->monitor) g_file_monitor_cancel(watch_->monitor.get());
  ::close(fd_);
}

namespace {

bool is_request(GFile* file) {
  GCharPtr name(g_file_get_basename(file));
  return name && std::string(name.get()).starts_with(kPresentRequestPrefix);
}

}  // namespace

// Main thread only, like every signal of GTK and GIO here.
static void on_directory_changed(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer data) {
  // One request can raise both events. The second then presents the window again, and its delete
  // fails without consequence.
  if (event != G_FILE_MONITOR_EVENT_CREATED && event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) return;
  if (!is_request(file)) return;
  auto* watch = static_cast<InstanceLock::Watch*>(data);
  // A closing program no longer answers; the later start then waits for the lock.
  if (!watch->window) return;
  gtk_window_present(watch->window);
  // Deleting the request tells the later start that this program answered.
  g_file_delete(file, nullptr, nullptr);
}

static void on_window_destroyed(GtkWidget*, gpointer data) {
  static_cast<InstanceLock::Watch*>(data)->window = nullptr;
}

namespace {

// Requests left by earlier starts are answered now, too.
void answer_waiting_requests(const fs::path& dir, GtkWindow* window) {
  // With error codes, a file that vanishes or a directory that cannot be read ends the scan
  // without an exception.
  std::error_code ec;
  bool any = false;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().starts_with(kPresentRequestPrefix)) continue;
    std::error_code gone;
    fs::remove(it->path(), gone);
    any = true;
  }
  // Once is enough, however many requests were waiting.
  if (any) gtk_window_present(window);
}

int try_lock(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor out of launched programs; one that inherited it would hold the
  // lock after this program had ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  // close may change errno, which claim_instance reads to tell a held lock from a real failure.
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

}  // namespace

void InstanceLock::watch_present_requests(GtkWindow* window) {
  // Only the first call with a window takes effect.
  if (watch_ || !window) return;
  watch_ = std::make_unique<Watch>();
  watch_->window = window;
  GObjectPtr<GFile> dir(g_file_new_for_path(data_dir_.c_str()));
  watch_->monitor.reset(g_file_monitor_directory(dir.get(), G_FILE_MONITOR_NONE, nullptr, nullptr));
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), watch_.get());
  // If the directory cannot be monitored, only the requests already waiting are answered.
  if (watch_->monitor) {
    g_signal_connect(watch_->monitor.get(), "changed", G_CALLBACK(on_directory_changed), watch_.get());
  }
  // Scanned after the monitor is set up: a request written before that is found here, a later one
  // raises the signal. In the reverse order one could slip in between.
  answer_waiting_requests(data_dir_, window);
}

// Blocks the calling thread with sleeps, for about waits.answer plus waits.lock at worst.
std::expected<InstanceClaim, InstanceFailure> claim_instance(const fs::path& data_dir, InstanceWaits waits) {
  const auto failure = [](InstanceProblem problem, std::string message) {
    return std::unexpected(InstanceFailure{problem, std::move(message)});
  };
  const fs::path lock_path = data_dir / ".instance.lock";
  if (const int fd = try_lock(lock_path); fd >= 0)
    return InstanceClaim{InstanceStart::First, InstanceLockAccess::make(data_dir, fd)};
  // EWOULDBLOCK means another program holds the lock; anything else, such as a directory without
  // write permission, cannot be cured by waiting.
  if (errno != EWOULDBLOCK) {
    return failure(InstanceProblem::CannotLock,
                   "cannot lock " + lock_path.string() + ": " + os_error_text(errno));
  }

  // The process id gives starts running at the same time a request file each, so an answer to one
  // is not taken for an answer to another.
  const fs::path request = data_dir / (std::string(kPresentRequestPrefix) + std::to_string(::getpid()));
  if (auto made = replace_file_atomically(request, "present\n"); !made) {
    return failure(InstanceProblem::NotAnswering,
                   "cannot ask the running program to show itself: " + made.error());
  }
  const auto answer_deadline = std::chrono::steady_clock::now() + waits.answer;
  std::error_code ec;
  while (std::chrono::steady_clock::now() < answer_deadline) {
    if (!fs::exists(request, ec)) return InstanceClaim{InstanceStart::Presented, nullptr};
    std::this_thread::sleep_for(20ms);
  }
  // Withdrawn so that it does not raise a window later for a start that has stopped waiting.
  fs::remove(request, ec);
  // No answer: the running program is probably closing; take over once it has.
  const auto lock_deadline = std::chrono::steady_clock::now() + waits.lock;
  // The lock is free as soon as the other process has ended, even after a crash, because the
  // kernel drops it with the last descriptor.
  while (std::chrono::steady_clock::now() < lock_deadline) {
    if (const int fd = try_lock(lock_path); fd >= 0)
      return InstanceClaim{InstanceStart::First, InstanceLockAccess::make(data_dir, fd)};
    std::this_thread::sleep_for(50ms);
  }
  return failure(InstanceProblem::NotAnswering,
                 "another Tempovia is running with " + data_dir.string() + " and does not answer");
}

}  // namespace shell
