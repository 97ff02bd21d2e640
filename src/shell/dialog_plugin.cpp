/*
 * Serves the dialog plugin's save command and remembers which paths the user picked. The options
 * are parsed and checked first, then the registered chooser is asked, and its callback records the
 * chosen path in DialogGrants before answering the page. The grants object is shared through the
 * app's states, so other code can ask whether a path was chosen.
 */
#include "shell/dialog_plugin.hpp"

#include "shell/args.hpp"

namespace shell {
namespace fs = std::filesystem;

void DialogGrants::allow(const fs::path& path) {
  std::lock_guard lock(mutex_);
  // Stored in normal form so that different spellings meet: "/a/../b" is kept as "/b". This works
  // on the text alone and does not resolve symbolic links.
  paths_.insert(path.lexically_normal());
}

bool DialogGrants::allowed(const fs::path& path) const {
  // A relative path depends on the working directory, so it never matches a grant.
  if (!path.is_absolute()) return false;
  std::lock_guard lock(mutex_);
  return paths_.contains(path.lexically_normal());
}

std::shared_ptr<DialogGrants> dialog_grants(const AppHandle& app) {
  // Callers must handle null, which save reports as having no dialog.
  if (!app.states) return nullptr;
  return app.states->get_or_manage<DialogGrants>([] { return std::make_shared<DialogGrants>(); });
}

Result<SaveDialogOptions> parse_save_options(const Invoke& invoke) {
  auto options = optional_arg<json>(invoke, "options");
  if (!options) return fail(options.error());
  // Missing or null options count as an empty object, which leaves the defaults in place.
  const json o = options->value_or(json::object());
  auto wrong = [&](const char* what) { return fail(arg_type_error(invoke, "options", what)); };
  if (!o.is_object()) return wrong("expected an object");
  SaveDialogOptions out;
  // Returns false only for a value of the wrong type; a missing or null key leaves the target
  // unchanged.
  auto text = [&](const char* key, std::string& into) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  if (!text("title", out.title)) return wrong("title must be a string");
  if (!text("defaultPath", out.default_path)) return wrong("defaultPath must be a string");
  if (auto it = o.find("filters"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) return wrong("filters must be an array");
    for (const auto& f : *it) {
      // The contains checks must come first, because indexing a const JSON object with an absent
      // key is undefined.
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
          !f["extensions"].is_array()) {
        return wrong("each filter needs a name and a list of extensions");
      }
      FileFilter filter{f["name"].get<std::string>(), {}};
      for (const auto& ext : f["extensions"]) {
        if (!ext.is_string()) return wrong("filter extensions must be strings");
        filter.extensions.push_back(ext.get<std::string>());
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

namespace {

void save(Invoke& invoke) {
  auto options = parse_save_options(invoke);
  if (!options) return invoke.responder.error(options.error());
  auto chooser = invoke.app.states ? invoke.app.states->get<SaveChooser>() : nullptr;
  auto grants = dialog_grants(invoke.app);
  if (!chooser || !grants) return invoke.responder.error("no save dialog is available");
  // The callback owns copies of the responder and the grants, so it does not depend on save's
  // invoke still existing.
  chooser->choose(*options, [responder = invoke.responder, grants](std::optional<fs::path> chosen) {
    // No choice is answered with null rather than an error.
    if (!chosen || chosen->empty()) return responder.ok(nullptr);
    std::error_code ec;
    const fs::path path = fs::absolute(*chosen, ec).lexically_normal();
    if (ec) return responder.error("cannot use the chosen path: " + ec.message());
    // Granted before the answer goes out, so a page that uses the path at once finds it allowed.
    grants->allow(path);
    responder.ok(path.string());
  });
}

}  // namespace

void dialog_command(std::string_view command, Invoke& invoke) {
  if (command == "save") return save(invoke);
  invoke.responder.error("dialog " + std::string(command) + " is not supported by this program");
}

}  // namespace shell
