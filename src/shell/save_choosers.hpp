#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "shell/dialog_plugin.hpp"
#include "shell/state_registry.hpp"

namespace shell {

// The desktop's native save dialog (GtkFileChooserNative), modal for the
// window that `parent` returns when the dialog opens (may return null).
std::shared_ptr<SaveChooser> native_save_chooser(std::function<GtkWindow*()> parent);

// Test seam for automated desktop runs only: answers every save dialog with
// the path in TEMPOVIA_TEST_SAVE_PATH (unset or empty: cancelled), read at
// each call. Never installed outside --automation.
inline constexpr const char* kTestSavePathVariable = "TEMPOVIA_TEST_SAVE_PATH";
std::shared_ptr<SaveChooser> environment_save_chooser();

// Registers the chooser the program runs with.
void install_save_chooser(StateRegistry& states, bool automation, std::function<GtkWindow*()> parent);

}  // namespace shell
