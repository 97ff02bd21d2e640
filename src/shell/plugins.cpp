#include "shell/plugins.hpp"

namespace shell {

bool acl_allows(const std::string&) { return false; }
bool dispatch_plugin(Invoke) { return false; }

}  // namespace shell
