#pragma once
#include <string>

namespace shell {

// An error message in a dialog of its own, for what must be said before any
// window exists. Returns when the user has closed it; without a display it
// shows nothing and returns at once.
void show_error_dialog(const std::string& title, const std::string& text);

}  // namespace shell
