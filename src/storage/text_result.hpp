// Projects and storage fail with one Thai text that the commands reject with unchanged.
#pragma once

#include <expected>
#include <string>

namespace zorvik::storage {

template <typename T>
using TextResult = std::expected<T, std::string>;
using TextStatus = std::expected<void, std::string>;

}  // namespace zorvik::storage
