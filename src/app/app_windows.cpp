#include "app/app_windows.hpp"

#include <mutex>

namespace zorvik::app {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<AppWindows> windows;  // guarded by mutex
};

Slot& slot() {
  static auto* instance = new Slot();  // never destroyed: commands may outlive main
  return *instance;
}

}  // namespace

void install_app_windows(std::shared_ptr<AppWindows> windows) {
  std::lock_guard lock(slot().mutex);
  slot().windows = std::move(windows);
}

std::shared_ptr<AppWindows> app_windows() {
  std::lock_guard lock(slot().mutex);
  return slot().windows;
}

}  // namespace zorvik::app
