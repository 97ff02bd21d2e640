/*
 * Reads the url and body arguments, stopping at the first that fails, and answers with the outcome
 * of one post made through a libcurl client that lives for this call only.
 */
#include "app/record_upload_command.hpp"

#include "app/record_upload.hpp"
#include "app_update/curl_http_client.hpp"
#include "shell/answer.hpp"
#include "shell/args.hpp"

namespace app {

void post_training_records_command(shell::Invoke& invoke) {
  auto url = shell::required_arg<std::string>(invoke, "url");
  if (!url) return invoke.responder.error(url.error());
  auto body = shell::required_arg<std::string>(invoke, "body");
  if (!body) return invoke.responder.error(body.error());
  app_update::CurlHttpClient client;
  shell::answer(invoke.responder, post_training_records(invoke.app, client, *url, *body));
}

}  // namespace app
