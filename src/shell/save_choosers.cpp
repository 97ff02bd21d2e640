/*
 * Asks the user for a save path, or takes it from the environment in automated runs. The native
 * chooser packs the call into an OpenRequest and hands it to the main thread, where open_dialog
 * builds the dialog and moves the callback into a PendingDialog. That object lives until the
 * response signal, whose handler calls the callback with the chosen path or nullopt. Each handover
 * through a C pointer releases a unique_ptr on one side and takes it back on the other.
 */
#include "shell/save_choosers.hpp"

#include <cctype>
#include <cstdlib>

namespace shell {
namespace fs = std::filesystem;

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Lets "*.png" also match "SHOT.PNG".
std::string case_insensitive_pattern(const std::string& extension) {
  // "png" becomes "*.[pP][nN][gG]" and "7z" becomes "*.7[zZ]".
  std::string pattern = "*.";
  for (const char c : extension) {
    // std::isalpha is undefined for negative values, which a plain char may hold for bytes above
    // 127.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Keeps the dialog alive while it is open: GTK leaves the reference to a native chooser with its
// creator.
struct PendingDialog {
  std::unique_ptr<GtkFileChooserNative, ObjectUnref> dialog;
  SaveChooser::Done done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back what open_dialog released, so the dialog and the callback are freed once the answer
  // is delivered.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  std::optional<fs::path> chosen;
  // Any other response, such as cancelling or closing the dialog, leaves `chosen` empty.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = fs::path(name);
      g_free(name);
    }
  }
  pending->done(std::move(chosen));
}

struct OpenRequest {
  std::function<GtkWindow*()> parent;
  SaveDialogOptions options;
  SaveChooser::Done done;
};

gboolean open_dialog(gpointer data) {
  std::unique_ptr<OpenRequest> request(static_cast<OpenRequest*>(data));
  const auto& o = request->options;
  // Asked only now, on the main thread, so the dialog gets the window that exists when it opens.
  GtkWindow* parent = request->parent ? request->parent() : nullptr;
  auto pending = std::make_unique<PendingDialog>();
  pending->dialog.reset(gtk_file_chooser_native_new(o.title.empty() ? nullptr : o.title.c_str(), parent,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pending->dialog.get()), TRUE);
  if (!o.default_path.empty()) {
    const fs::path default_path(o.default_path);
    // "/home/a/x.png" opens /home/a with "x.png" filled in; a relative "x.png" only fills in the
    // name.
    if (default_path.is_absolute() && default_path.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, default_path.parent_path().c_str());
    }
    gtk_file_chooser_set_current_name(chooser, default_path.filename().c_str());
  }
  for (const auto& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser takes it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions)
      gtk_file_filter_add_pattern(filter, case_insensitive_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // Moved out before the request is freed at the end of this function; the dialog outlasts it.
  pending->done = std::move(request->done);
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(pending->dialog.get());
  // From here on the signal handler owns the pending dialog.
  g_signal_connect(native, "response", G_CALLBACK(on_response), pending.release());
  gtk_native_dialog_show(native);
  // Run as an idle source, the function must remove itself or it would be called again with a
  // freed request.
  return G_SOURCE_REMOVE;
}

class NativeSaveChooser final : public SaveChooser {
 public:
  explicit NativeSaveChooser(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}
  void choose(const SaveDialogOptions& options, Done done) override {
    // GTK belongs to the main thread; this runs at once when already there.
    auto request = std::make_unique<OpenRequest>(OpenRequest{parent_, options, std::move(done)});
    // The released request belongs to open_dialog. From another thread this only queues the call,
    // so choose may return before the dialog is up.
    g_main_context_invoke(nullptr, open_dialog, request.release());
  }

 private:
  std::function<GtkWindow*()> parent_;
};

class EnvironmentSaveChooser final : public SaveChooser {
 public:
  // Calls `done` before returning, on the caller's thread; the native chooser calls it on the main
  // thread.
  void choose(const SaveDialogOptions&, Done done) override {
    const char* value = std::getenv(kTestSavePathVariable);
    if (!value || !*value) return done(std::nullopt);
    done(fs::path(value));
  }
};

}  // namespace

std::shared_ptr<SaveChooser> native_save_chooser(std::function<GtkWindow*()> parent) {
  return std::make_shared<NativeSaveChooser>(std::move(parent));
}

std::shared_ptr<SaveChooser> environment_save_chooser() { return std::make_shared<EnvironmentSaveChooser>(); }

void install_save_chooser(StateRegistry& states, bool automation, std::function<GtkWindow*()> parent) {
  // Registered under the interface type, so code that looks up SaveChooser need not know which one
  // runs.
  states.manage<SaveChooser>(automation ? environment_save_chooser()
                                        : native_save_chooser(std::move(parent)));
}

}  // namespace shell
