/*
 * Builds the web view and connects the handlers that keep it on the app's own pages. Navigation
 * elsewhere, new windows and drops from outside are refused, and script dialogs are answered
 * without showing anything. The handlers keep no state: each decides from its arguments alone, and
 * returning TRUE tells WebKit or GTK that the matter is settled.
 */
#include "shell/web_view.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/app_uri.hpp"

namespace shell {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // FALSE hands the decision back to WebKit, whose default is to go ahead.
      if (navigation_allowed(uri)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// Returning no view makes window.open fail in the page.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      // Nobody sees the question, so the page is told it was declined.
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Nobody can be asked; closing or reloading goes ahead.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:  // alert: nothing to answer; prompt: cancelled
      break;
  }
  // Keeps WebKit from showing its own dialog.
  return TRUE;
}

// Drags that start inside the page carry a source widget; anything dropped
// from outside (files above all) is refused.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) {
  // FALSE lets WebKit's own handler deal with the drag.
  if (gtk_drag_get_source_widget(drag)) return FALSE;
  // An empty action tells the source that a drop is not accepted here.
  gdk_drag_status(drag, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) {
  if (gtk_drag_get_source_widget(drag)) return FALSE;
  // Ends the drag as failed and without deletion, so the source keeps its data.
  gtk_drag_finish(drag, FALSE, FALSE, time);
  return TRUE;
}

}  // namespace

// A missing address is refused. The two about: addresses must match whole; srcdoc is what a frame
// with inline content loads.
bool navigation_allowed(const char* uri) {
  if (!uri) return false;
  const std::string_view u(uri);
  return is_app_uri(u) || u == "about:blank" || u == "about:srcdoc";
}

// Returns a new widget with a floating reference, as GTK does: the container it is added to takes
// ownership. With automation on, console messages also go to standard output.
WebKitWebView* create_web_view(WebKitWebContext* web_context, WebKitUserContentManager* content,
                               bool automation) {
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "javascript-can-open-windows-automatically", FALSE, "media-playback-requires-user-gesture", FALSE,
      "enable-developer-extras", FALSE, "enable-write-console-messages-to-stdout", automation, nullptr);
  // Context, content manager, policies and the automation flag can be set only during
  // construction, hence one call with everything.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, "website-policies",
      policies, "settings", settings, "is-controlled-by-automation", automation, nullptr));
  // The view holds its own references to both by now, so these drop ours.
  g_object_unref(policies);
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  return view;
}

}  // namespace shell
