#include "shell/main_thread.hpp"

#include <glib.h>

#include <deque>
#include <mutex>

namespace shell {
namespace {

// One queue drained by one scheduled callback keeps a single FIFO order. The
// drain is always deferred to the loop (an idle source on the default
// context), never run on the calling thread, unlike g_main_context_invoke,
// which runs at once on a thread that can acquire the context.
struct MainQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
  bool scheduled = false;
};

MainQueue& queue() {
  static auto* q = new MainQueue;  // never destroyed: work may be posted during exit
  return *q;
}

gboolean drain(gpointer) {
  auto& q = queue();
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(q.mutex);
      if (q.items.empty()) {
        q.scheduled = false;
        return G_SOURCE_REMOVE;
      }
      work = std::move(q.items.front());
      q.items.pop_front();
    }
    work();
  }
}

}  // namespace

void post_to_main(std::function<void()> work) {
  auto& q = queue();
  {
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(work));
    if (q.scheduled) return;
    q.scheduled = true;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, drain, nullptr, nullptr);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace shell
