// Work handed to the runtime's blocking pool with a future for its result (or what it threw).
// Unlike std::async's, dropping the future does not wait for the work: a caller that stops
// waiting (a cancelled step, an abandoned browser start) leaves the work to finish on its own,
// and what it made is released when it does.
#pragma once

#include "core/runtime.hpp"

#include <future>
#include <memory>
#include <utility>

namespace zorvik::screenrec {

template <typename T, typename Work>
std::future<T> run_on_pool(Work work) {
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
  std::future<T> done = task->get_future();
  core::Runtime::instance().spawn_blocking([task] { (*task)(); });
  return done;
}

}  // namespace zorvik::screenrec
