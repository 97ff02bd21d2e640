#pragma once

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace shell {

// Creates the app's web view (a floating widget): Web Audio may start without
// a gesture; navigation away from the app's origin, new windows and files
// dropped from outside are refused; script dialogs are answered by the shell
// (confirm says no) so no native dialog ever shows. Under automation the view
// is marked as controlled by the automation session.
WebKitWebView* create_web_view(WebKitWebContext* web_context, WebKitUserContentManager* content,
                               bool automation);

// True for the addresses the view may navigate to: the app's origin and the
// empty documents frames start with.
bool navigation_allowed(const char* uri);

}  // namespace shell
