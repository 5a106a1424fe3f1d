/*
 * Keeps keyed work in one list, in submission order, from `submit` until `finish` erases it, so
 * work that is running still holds back what must follow it. Both change the list under the mutex,
 * let `take_ready` pick what may run, and start it after the lock is released.
 */
#include "commands/ordered_work.hpp"

#include "core/runtime.hpp"

#include <utility>

namespace zorvik::commands {

bool must_follow(const WorkKey& later, const WorkKey& earlier) {
  if (later.group != earlier.group || (later.read_only && earlier.read_only)) {
    return false;
  }
  return later.item.empty() || earlier.item.empty() || later.item == earlier.item;
}

OrderedWork& OrderedWork::instance() {
  static auto* const queue = new OrderedWork();  // pool threads may outlive static destructors
  return *queue;
}

void OrderedWork::submit(std::optional<WorkKey> key, Work work) {
  // The shared pointer makes the lambda below copyable, which a captured move-only function would
  // not be.
  auto shared = std::make_shared<Work>(std::move(work));
  if (!key) {
    core::Runtime::instance().spawn_blocking([shared] { (*shared)(); });
    return;
  }
  Ready ready;
  {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(*key), std::move(shared)});
    ready = take_ready();
  }
  for (auto& [entry, ready_work] : ready) {
    start(entry, std::move(ready_work));
  }
}

// Needs `mutex_` held by the caller.
OrderedWork::Ready OrderedWork::take_ready() {
  Ready ready;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!it->work) {
      continue;
    }
    bool blocked = false;
    // Started entries count too, even those picked in this pass. With a write of "a" followed by
    // two reads of "a", both reads wait; once the write is erased, both start together.
    for (auto earlier = entries_.begin(); earlier != it && !blocked; ++earlier) {
      blocked = must_follow(it->key, earlier->key);
    }
    if (!blocked) {
      ready.emplace_back(it, std::move(it->work));
      it->work = nullptr;
    }
  }
  return ready;
}

void OrderedWork::start(Entries::iterator entry, std::shared_ptr<Work> work) {
  core::Runtime::instance().spawn_blocking([this, entry, work = std::move(work)] {
    (*work)();
    // Reached only when the work returns: an entry left in the list would block its followers for
    // good.
    finish(entry);
  });
}

void OrderedWork::finish(Entries::iterator entry) {
  Ready ready;
  {
    std::lock_guard lock(mutex_);
    entries_.erase(entry);
    ready = take_ready();
  }
  for (auto& [next, work] : ready) {
    start(next, std::move(work));
  }
}

}  // namespace zorvik::commands
