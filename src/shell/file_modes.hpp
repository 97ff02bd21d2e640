#pragma once
#include <sys/types.h>

namespace shell {

// From here on everything the program creates is for its user alone
// (folders 0700, files 0600); the user's own file-creation mask is kept
// for the files the user saves somewhere of their choosing.
void keep_created_files_private();

// Mode of a file the user saved through a dialog: what the user's
// file-creation mask would have given it.
mode_t user_chosen_file_mode();

// The user's own file-creation mask, for the programs this one starts (the
// updated program above all, which would otherwise save the user's files
// for its user alone). Safe to call between fork and exec.
mode_t user_file_creation_mask();

}  // namespace shell
