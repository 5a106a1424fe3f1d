// Inside the analytics library: where it looks for a test's API secret. The getter is defined
// only by the test library (testing_override.cpp). The app never links that library, so in the
// app the weak reference stays unresolved, reads as null, and the build's secret always holds.
#pragma once

#include <optional>
#include <string>

namespace zorvik::analytics::detail {

// The secret a test put in place of the build's, or nothing.
[[gnu::weak]] std::optional<std::string> api_secret_override();

}  // namespace zorvik::analytics::detail
