/*
 * Injects a script that reports the page's first painted content, and prints a line when the
 * report arrives. The script waits for the DOM, then either finds #root filled or watches for it
 * with a MutationObserver. Its message reaches on_painted through the benchPaint handler, so the
 * probe must be added before the page is loaded.
 */
#include "paint_probe.hpp"

#include <cstdio>

namespace {

constexpr const char* kProbe = R"JS(
(() => {
  const report = () => requestAnimationFrame(() => requestAnimationFrame(() =>
    window.webkit.messageHandlers.benchPaint.postMessage('painted')));
  const wait = () => {
    const root = document.getElementById('root');
    if (root && root.firstChild) { report(); return; }
    new MutationObserver((_, observer) => {
      const r = document.getElementById('root');
      if (r && r.firstChild) { observer.disconnect(); report(); }
    }).observe(document, { childList: true, subtree: true });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wait); else wait();
})();
)JS";

void on_painted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  // Shared by all views in the process, so later loads print nothing more.
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::printf("first-paint\n");
  // A piped stdout is buffered, and the line would otherwise reach the runner late.
  std::fflush(stdout);
}

}  // namespace

void add_paint_probe(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  WebKitUserScript* script =
      webkit_user_script_new(kProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-received::benchPaint", G_CALLBACK(on_painted), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "benchPaint");
}
