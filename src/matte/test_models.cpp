#include "matte/test_models.hpp"

#include <mutex>

namespace zorvik::matte {
namespace {

std::mutex& specs_lock() {
  static std::mutex lock;
  return lock;
}

// Kept for the process once installed: callers hold references into it.
std::optional<std::array<MatteModelSpec, 2>>& installed_specs() {
  static std::optional<std::array<MatteModelSpec, 2>> specs;
  return specs;
}

}  // namespace

namespace detail {
const std::array<MatteModelSpec, 2>* test_model_specs() {
  const std::lock_guard lock(specs_lock());
  return installed_specs() ? &*installed_specs() : nullptr;
}
}  // namespace detail

namespace testing {
void set_test_model_specs(std::optional<std::array<MatteModelSpec, 2>> specs) {
  const std::lock_guard lock(specs_lock());
  installed_specs() = std::move(specs);
}
}  // namespace testing

}  // namespace zorvik::matte
