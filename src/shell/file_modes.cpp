#include "shell/file_modes.hpp"

#include <sys/stat.h>

#include <atomic>

namespace shell {
namespace {

std::atomic<mode_t> user_mask{022};

}  // namespace

void keep_created_files_private() { user_mask = ::umask(077); }

mode_t user_chosen_file_mode() { return 0666 & ~user_mask.load(); }

}  // namespace shell
