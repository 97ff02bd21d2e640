#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "shell/result.hpp"

namespace app_update {

// Per-user install layout:
//   <root>/versions/<version>/   one unpacked package per version
//   <root>/current -> versions/<version>   switched atomically
struct InstallLayout {
  std::filesystem::path root;
  std::string executable_name;  // the program, at the top of every package
};

// Unpacks a verified .tar.gz package into a fresh staging folder (refusing
// absolute paths, "..", links that could lead outside, and any entry that is
// not a file, folder or symbolic link), checks that it holds the program,
// moves it to versions/<version> and switches `current` to it.
// Answers the new program's path through `current`.
shell::Result<std::filesystem::path> install_package(const InstallLayout& layout, const std::string& version,
                                                     std::span<const std::uint8_t> package);

}  // namespace app_update
