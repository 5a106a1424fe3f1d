/*
 * Defines the weak getter that `analytics_api_secret` looks for, so a test's secret wins over the
 * build's; the mutex lets setter and getter run on different threads.
 */
#include "analytics/analytics_config_override.hpp"
#include "analytics/testing.hpp"

#include <mutex>

namespace zorvik::analytics {
namespace {

std::mutex override_mutex;
std::optional<std::string> secret_override;  // guarded by override_mutex

}  // namespace

std::optional<std::string> detail::api_secret_override() {
  std::lock_guard lock(override_mutex);
  return secret_override;
}

void testing::set_api_secret(std::optional<std::string> secret) {
  std::lock_guard lock(override_mutex);
  secret_override = std::move(secret);
}

}  // namespace zorvik::analytics
