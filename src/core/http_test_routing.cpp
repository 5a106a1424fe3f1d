#include "core/http_test_routing.hpp"

#include "core/http_routing.hpp"

#include <mutex>

namespace zorvik::core::http {
namespace {

std::mutex routing_mutex;
std::shared_ptr<const detail::TestRouting> routing;  // guarded by routing_mutex

}  // namespace

std::shared_ptr<const detail::TestRouting> detail::current_test_routing() {
  std::lock_guard lock(routing_mutex);
  return routing;
}

void testing::set_test_routing(std::vector<std::string> connect_to, std::string ca_file) {
  auto next = std::make_shared<const detail::TestRouting>(
      detail::TestRouting{std::move(connect_to), std::move(ca_file)});
  std::lock_guard lock(routing_mutex);
  routing = std::move(next);
}

void testing::clear_test_routing() {
  std::lock_guard lock(routing_mutex);
  routing.reset();
}

}  // namespace zorvik::core::http
