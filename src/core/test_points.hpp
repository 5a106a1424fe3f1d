// Test-only control of the program's named test points (`core/test_point.hpp`): a test learns
// when a thread reaches one, and can hold threads there, to put two operations in a chosen order
// without timing. Only test binaries and the test host link the library that defines these
// functions; the app never does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zorvik::core::testing {

// From now on every thread that reaches `point` stops there until `resume(point)`.
void pause_at(std::string point);

// Lets every thread stopped at `point` go on; none stops there any more.
void resume(std::string_view point);

// Called on the reaching thread, with the point's name, each time a thread reaches a point
// (before it stops there when the point is paused). Replaces the earlier listener; an empty
// function listens to nothing.
void on_test_point(std::function<void(std::string_view)> listener);

}  // namespace zorvik::core::testing
