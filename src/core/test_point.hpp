// Named places in the program where a test can learn that a thread got there, or hold the thread
// there until it lets it go (`core/test_points.hpp`). Only test binaries and the test host link
// the library that acts on them; in the app the weak hook below stays unresolved, reads as null,
// and a point costs one test of an address.
#pragma once

#include <string_view>

namespace zorvik::core {

namespace detail {
[[gnu::weak]] void reach_test_point(std::string_view name);
}  // namespace detail

inline void test_point(std::string_view name) {
  if (detail::reach_test_point) {
    detail::reach_test_point(name);
  }
}

}  // namespace zorvik::core
