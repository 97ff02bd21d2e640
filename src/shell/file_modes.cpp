#include "shell/file_modes.hpp"

#include <sys/stat.h>

#include <atomic>

namespace shell {
namespace {

// Lock-free, so a child may read it between fork and exec.
std::atomic<mode_t> user_mask{022};
static_assert(std::atomic<mode_t>::is_always_lock_free);

}  // namespace

void keep_created_files_private() { user_mask = ::umask(077); }

mode_t user_chosen_file_mode() { return 0666 & ~user_mask.load(); }

mode_t user_file_creation_mask() { return user_mask.load(); }

}  // namespace shell
