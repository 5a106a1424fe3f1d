// What the readers of the request records share on top of core/json_reader: a member's read
// stored into its record, and null read as absent for an optional member.
#pragma once

#include "core/json_reader.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace zorvik::ai {

// Stores a successful read into `target`, or hands the fault on.
template <typename T, typename Target>
std::optional<core::json_reader::Fault> store_read(core::json_reader::Read<T> read,
                                                   Target& target) {
  if (!read) {
    return std::move(read.error());
  }
  target = std::move(*read);
  return std::nullopt;
}

// An optional member: null reads as absent, any other value goes through `reader`.
template <typename T, typename Reader>
std::optional<core::json_reader::Fault> store_optional_read(const nlohmann::json& value,
                                                            std::optional<T>& target,
                                                            Reader reader) {
  if (value.is_null()) {
    target.reset();
    return std::nullopt;
  }
  return store_read(reader(value), target);
}

}  // namespace zorvik::ai
