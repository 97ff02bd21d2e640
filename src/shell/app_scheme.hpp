#pragma once
#include "shell/context.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace shell {

// Registers the app scheme on a web context: secure, CORS-enabled and local,
// answering every request from the embedded files (with the fallback to the
// entry page) and adding the policy header to HTML answers. The context must
// outlive the web context.
void register_app_scheme(WebKitWebContext* web_context, const Context& context);

}  // namespace shell
