// Test-only replacement of the pinned model records: tests install records of small files they
// serve themselves. Only test binaries link this; the app never does.
#pragma once

#include "matte/model_files.hpp"

#include <array>
#include <optional>

namespace zorvik::matte::testing {

// Replaces the records for calls made afterwards; none goes back to the pinned ones.
void set_test_model_specs(std::optional<std::array<MatteModelSpec, 2>> specs);

}  // namespace zorvik::matte::testing
