#include "shell/main_thread.hpp"

#include <glib.h>

#include <deque>
#include <mutex>
#include <utility>

namespace zorvik::shell {
namespace {

struct MainQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> work;  // guarded by mutex
  bool scheduled = false;                  // guarded by mutex: a drain is queued in the loop
};

MainQueue& queue() {
  static auto* instance = new MainQueue();  // never destroyed: threads may post until the end
  return *instance;
}

gboolean drain(gpointer) {
  auto& shared = queue();
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(shared.mutex);
      if (shared.work.empty()) {
        shared.scheduled = false;
        return G_SOURCE_REMOVE;
      }
      next = std::move(shared.work.front());
      shared.work.pop_front();
    }
    next();
  }
}

}  // namespace

void post_to_main(std::function<void()> work) {
  auto& shared = queue();
  std::lock_guard lock(shared.mutex);
  shared.work.push_back(std::move(work));
  if (!shared.scheduled) {
    shared.scheduled = true;
    // One source drains everything queued, so the order of posting is the order of running.
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
  }
}

}  // namespace zorvik::shell
