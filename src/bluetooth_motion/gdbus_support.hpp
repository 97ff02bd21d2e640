#pragma once
#include <gio/gio.h>

#include <memory>
#include <string>

namespace bluetooth_motion::gdbus {

// Owning handles for the GLib objects the BlueZ backend keeps.
struct ObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct ContextUnref {
  void operator()(GMainContext* p) const { g_main_context_unref(p); }
};
struct LoopUnref {
  void operator()(GMainLoop* p) const { g_main_loop_unref(p); }
};
struct ErrorFree {
  void operator()(GError* p) const { g_error_free(p); }
};

using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;
using ContextPtr = std::unique_ptr<GMainContext, ContextUnref>;
using LoopPtr = std::unique_ptr<GMainLoop, LoopUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
// Shared, because cached properties are handed out to several readers.
using VariantPtr = std::shared_ptr<GVariant>;

inline VariantPtr adopt(GVariant* v) {
  return v ? VariantPtr(g_variant_ref_sink(v), g_variant_unref) : nullptr;
}

// "org.bluez.Error.Failed: Operation failed" for a remote error, the plain
// message otherwise.
std::string error_text(const GError* error);
bool is_remote_error(const GError* error, const char* name);

}  // namespace bluetooth_motion::gdbus
