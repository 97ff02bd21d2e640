/*
 * Carries the process from its start to its exit status. run_with builds the context first because
 * the package identifier in it names the data folder; start_data_folder then yields the instance
 * lock and the training state, which move into the builder, and the built application runs its
 * event loop. Control does not return to the caller: a failed step, a start handed to the running
 * program and the end of the loop all end the process.
 */
#include "app/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "app/context.hpp"
#include "app/embedded_assets.hpp"
#include "app/handle_invoke.hpp"
#include "app/managed_states.hpp"
#include "app/setup.hpp"
#include "app/start_data_folder.hpp"
#include "shell/application.hpp"
#include "shell/fatal.hpp"
#include "shell/file_modes.hpp"

namespace app {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextTask {
  ContextBody make;
  shell::AssetSet assets;
  std::optional<shell::Context> context;
  std::string error;
};

// An exception that left a thread's start function would terminate the process without the
// message, so it is turned into text for build_context to print.
void* context_thread(void* data) {
  auto& task = *static_cast<ContextTask*>(data);
  pthread_setname_np(pthread_self(), "gen-context");
  try {
    task.context = task.make(task.assets);
  } catch (const std::exception& e) {
    task.error = e.what();
  } catch (...) {
    task.error = "unknown failure";
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack, so a large context
// cannot overflow the main thread's stack. A failed creation ends the process
// with status 101 and one line on standard error.
shell::Context build_context(ContextBody make) {
  // The thread works on this local object through a pointer; the join below keeps it alive long
  // enough and makes the results visible here.
  ContextTask task{make, embedded_assets(), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int started = pthread_create(&thread, &attr, context_thread, &task);
  pthread_attr_destroy(&attr);
  if (started != 0) shell::fatal("unable to create thread with 8MiB stack");
  if (const int joined = pthread_join(thread, nullptr); joined != 0) {
    shell::fatal(std::string("failed to wait for the context thread: ") + std::strerror(joined));
  }
  if (!task.context) {
    std::fprintf(stderr, "tempovia: failed to create the generated application context: %s\n",
                 task.error.c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*task.context);
}

}  // namespace

void run_with(ContextBody make, const std::function<void(shell::Builder&)>& adjust,
              const ShowStartNotice& show_notice) {
  shell::Context context = build_context(make);

  // Comes before start_data_folder so that it already applies when that step creates things on
  // disk.
  shell::keep_created_files_private();
  auto folder = start_data_folder(shell::app_data_dir(context.package.identifier));
  if (!folder) end_failed_start(folder.error(), show_notice);
  if (!folder->lock) std::exit(0);  // the running program was brought to the front

  shell::Builder builder;
  builder.instance_lock(std::move(folder->lock));
  // Without this state, state_of in the training commands would make a fresh one with no migration
  // error, and a failed migration would go unnoticed.
  builder.manage(std::move(folder->training));
  register_managed_states(builder.states());
  builder.invoke_handler(handle_invoke);
  builder.setup([](const shell::AppHandle& app, const shell::Context& ctx, shell::WindowGeometry* window) {
    return setup_app(app, ctx, window);
  });
  if (adjust) adjust(builder);
  auto app = builder.build(std::move(context));
  if (!app) shell::fatal("error while building the application: " + app.error());
  const int status = (*app)->run();
  std::exit(status);
}

void run() { run_with(make_context); }

}  // namespace app
