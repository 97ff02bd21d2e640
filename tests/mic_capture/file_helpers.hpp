/*
 * Reads and writes whole files as raw bytes and makes TempDir usable without its namespace.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

using test_support::TempDir;

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  // A file that can't be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
