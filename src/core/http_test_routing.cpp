/*
 * Keeps two independent process-wide settings behind one mutex: a routing record and a map from
 * host name to addresses. A setter replaces its whole value, and a reader gets a shared pointer or
 * a copy, so what it holds stays consistent after the lock is released, even while another thread
 * sets a new value.
 */
#include "core/http_test_routing.hpp"

#include "core/http_routing.hpp"

#include <mutex>

namespace zorvik::core::http {
namespace {

std::mutex routing_mutex;
std::shared_ptr<const detail::TestRouting> routing;              // guarded by routing_mutex
std::map<std::string, std::vector<std::string>> host_addresses;  // guarded by routing_mutex

}  // namespace

std::shared_ptr<const detail::TestRouting> detail::current_test_routing() {
  std::lock_guard lock(routing_mutex);
  return routing;
}

std::optional<std::vector<std::string>> detail::test_host_addresses(const std::string& host) {
  std::lock_guard lock(routing_mutex);
  // The match is exact. A host listed with no addresses gives an empty list, which differs from
  // the nullopt of an unlisted one.
  const auto found = host_addresses.find(host);
  if (found == host_addresses.end()) {
    return std::nullopt;
  }
  return found->second;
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

void testing::set_test_host_addresses(std::map<std::string, std::vector<std::string>> addresses) {
  std::lock_guard lock(routing_mutex);
  host_addresses = std::move(addresses);
}

void testing::clear_test_host_addresses() {
  std::lock_guard lock(routing_mutex);
  host_addresses.clear();
}

}  // namespace zorvik::core::http
