// Readers for the records of other programs' output (the speech service's answers, the engine's
// JSON), which speech to text reads leniently: what it does not need is never a reason to throw
// away what it does. A value of another type than expected counts as absent, and an item of a
// list that does not read is passed over.
#pragma once

#include "core/record.hpp"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zorvik::stt::lenient {

// The value when it reads as a T, else none.
template <typename T>
core::record::Read<std::optional<T>> value(const core::record::Json& json) {
  auto read = core::record::read_value<T>(json);
  if (!read) {
    return std::nullopt;
  }
  return std::optional<T>(std::move(*read));
}

template <typename T>
core::record::Read<void> add_if_read(const core::record::Json& item, void* out) {
  if (auto read = core::record::read_value<T>(item)) {
    static_cast<std::vector<T>*>(out)->push_back(std::move(*read));
  }
  return {};
}

// The items that read as a T, or none when the value is not a list.
template <typename T>
core::record::Read<std::optional<std::vector<T>>> list(const core::record::Json& json) {
  std::vector<T> items;
  if (!core::record::read_each(json, &items, &add_if_read<T>)) {
    return std::nullopt;
  }
  return std::optional<std::vector<T>>(std::move(items));
}

// The items of a list read with `list`, none when there was no list.
template <typename T>
std::span<const T> items(const std::optional<std::vector<T>>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

}  // namespace zorvik::stt::lenient
