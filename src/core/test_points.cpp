#include "core/test_points.hpp"

#include "core/test_point.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace zorvik::core {
namespace {

struct TestPoints {
  std::mutex mutex;
  std::condition_variable resumed;
  std::set<std::string, std::less<>> paused;  // guarded by mutex
  // Shared, so a listener replaced meanwhile can still finish its call.
  std::shared_ptr<const std::function<void(std::string_view)>> listener;  // guarded by mutex
};

// Never destroyed: a thread may still reach a point while the process exits.
TestPoints& points() {
  static auto* instance = new TestPoints();
  return *instance;
}

}  // namespace

void detail::reach_test_point(std::string_view name) {
  auto& state = points();
  std::shared_ptr<const std::function<void(std::string_view)>> listener;
  {
    std::lock_guard lock(state.mutex);
    listener = state.listener;
  }
  if (listener && *listener) {
    (*listener)(name);
  }
  std::unique_lock lock(state.mutex);
  state.resumed.wait(lock, [&] { return !state.paused.contains(name); });
}

void testing::pause_at(std::string point) {
  auto& state = points();
  std::lock_guard lock(state.mutex);
  state.paused.insert(std::move(point));
}

void testing::resume(std::string_view point) {
  auto& state = points();
  {
    std::lock_guard lock(state.mutex);
    if (const auto it = state.paused.find(point); it != state.paused.end()) {
      state.paused.erase(it);
    }
  }
  state.resumed.notify_all();
}

void testing::on_test_point(std::function<void(std::string_view)> listener) {
  auto shared = std::make_shared<const std::function<void(std::string_view)>>(std::move(listener));
  auto& state = points();
  std::lock_guard lock(state.mutex);
  state.listener = std::move(shared);
}

}  // namespace zorvik::core
