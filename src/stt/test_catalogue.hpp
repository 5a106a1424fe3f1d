// Test-only replacement of the pinned catalogue: tests install a catalogue whose models are
// small files they serve themselves. The test host takes one from the JSON file named by
// ZORVIK_TEST_STT_CATALOGUE. Only test binaries and the test host link this; the app never does.
#pragma once

#include "stt/catalogue.hpp"

#include <memory>

namespace zorvik::stt::testing {

// Replaces the catalogue for requests made afterwards; null goes back to the pinned one.
void set_test_catalogue(std::shared_ptr<const Catalogue> catalogue);

}  // namespace zorvik::stt::testing
