/*
 * Connects the page's script messages to the command handler and carries the answers back.
 * install_bridge injects the user script and connects on_message, which checks the page's address,
 * parses the text and routes an Invoke. The Responder inside that Invoke holds what is needed to
 * settle the page's promise, so a command may answer after on_message has returned.
 */
#include "shell/bridge.hpp"

#include <webkit2/webkit2.h>

#include "shell/app_uri.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/bridge_script.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"

namespace shell {
namespace {

// Per-manager state passed to on_message as its signal data. The view is a plain pointer because a
// reference would close an ownership cycle through the content manager.
struct Bridge {
  WebKitWebView* view;  // owns the content manager, which owns this
  CommandHandler handler;
  AppHandle app;
};

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* r) const { webkit_script_message_reply_unref(r); }
};
using ReplyPtr = std::shared_ptr<WebKitScriptMessageReply>;

// Answers the page's promise on the main thread, whichever thread answers.
Responder::Deliver page_reply(WebKitScriptMessageReply* reply, JSCContext* js) {
  // WebKit's own reference covers only the signal call, so the reply and its script context are
  // both held here for a later answer.
  ReplyPtr held(webkit_script_message_reply_ref(reply), ReplyUnref{});
  auto context = std::make_shared<GObjectPtr<JSCContext>>(ref_object(js));
  return [held, context](Reply answer) {
    // The reply text is ASCII only; made from its bytes, the page's string is
    // taken from them as they are rather than through a wide copy.
    auto* text = new std::string(encode_bridge_reply(answer));
    // The GBytes borrows the string's buffer without a copy, and its free function deletes the
    // string once the last reference is gone.
    std::shared_ptr<GBytes> bytes(
        g_bytes_new_with_free_func(
            text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text),
        g_bytes_unref);
    // Encoding is done on the answering thread; the JavaScript value is created and returned on
    // the main thread.
    post_to_main([held, context, bytes] {
      GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context->get(), bytes.get()));
      webkit_script_message_reply_return_value(held.get(), value.get());
    });
  };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  // Made before the checks so that each refusal below can reject the page's promise. Returning
  // TRUE tells WebKit that the reply is taken care of, even if it comes later.
  Responder responder(page_reply(reply, jsc_value_get_context(value)));
  // The address is read again for each message, since the view may have navigated since the bridge
  // was installed.
  const char* uri = webkit_web_view_get_uri(bridge->view);
  if (!uri || !is_app_uri(uri)) {
    responder.error("the bridge answers only the app's own pages");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    responder.error("malformed bridge request");
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(value));
  auto request = parse_bridge_request(text.get());
  if (!request) {
    responder.error(request.error());
    return TRUE;
  }
  // The app handle is copied, because the bridge keeps its own for later messages.
  Invoke invoke{std::move(request->name), std::move(request->body), std::move(request->headers),
                std::move(responder), bridge->app};
  route_invoke(std::move(invoke), bridge->handler);
  return TRUE;
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandHandler handler,
                    AppHandle app) {
  const std::string script(bridge_user_script());
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user_script);
  webkit_user_script_unref(user_script);

  // The connection owns the bridge state and frees it with the manager.
  auto* bridge = std::make_unique<Bridge>(Bridge{view, std::move(handler), std::move(app)}).release();
  // The signal's detail after "::" selects messages for this handler name alone, so it must match
  // the name registered below.
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), bridge,
      [](gpointer data, GClosure*) { std::unique_ptr<Bridge>{static_cast<Bridge*>(data)}; }, GConnectFlags{});
  // Registered after the signal is connected, so no message can arrive with nobody listening.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName,
                                                                         nullptr);
}

}  // namespace shell
