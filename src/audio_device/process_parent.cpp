#include "audio_device/process_parent.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace audio_device {

int parent_process_of(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The name in parentheses may hold spaces; the fields after its last ')' are plain.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  int parent = 0;
  rest >> state >> parent;
  return rest ? parent : 0;
}

}  // namespace audio_device
