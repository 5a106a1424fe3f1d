// Inside the HTTP layer: where it looks for test routing. The getter is defined only by the
// test-routing library (http_test_routing.cpp). The app never links that library, so in the app
// the weak reference stays unresolved, reads as null, and no routing code exists at all.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zorvik::core::http::detail {

struct TestRouting {
  std::vector<std::string> connect_to;  // curl's "HOST:PORT:ADDRESS:PORT" entries
  std::string ca_file;                  // PEM bundle trusted instead of the system's
};

// The routing in force right now, or null when none is set.
[[gnu::weak]] std::shared_ptr<const TestRouting> current_test_routing();

}  // namespace zorvik::core::http::detail
