// Inside the HTTP layer: where it looks for test routing. The getter is defined only by the
// test-routing library (http_test_routing.cpp). The app never links that library, so in the app
// the weak reference stays unresolved, reads as null, and no routing code exists at all.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::core::http::detail {

struct TestRouting {
  std::vector<std::string> connect_to;  // curl's "HOST:PORT:ADDRESS:PORT" entries
  std::string ca_file;                  // PEM bundle trusted instead of the system's
};

// The routing in force right now, or null when none is set.
[[gnu::weak]] std::shared_ptr<const TestRouting> current_test_routing();

// The addresses a test gave `host` (core/host_resolver.hpp asks before the system resolver), or
// nothing when no test named it. Defined by the same library.
[[gnu::weak]] std::optional<std::vector<std::string>> test_host_addresses(const std::string& host);

}  // namespace zorvik::core::http::detail
