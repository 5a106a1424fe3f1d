// Lenient readers of outside services' JSON replies (the Rorov account service, the voice
// service): the members of a reply read into core's record tables without refusing, and the body
// read as a record. A reply that is not JSON or not an object is none.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::core::reply {

// The readers of the members of the replies, for the records' tables. None refuses: a member of
// another kind than expected reads as absent, so one odd member never costs the rest of a reply.
// A count: integers as they are (negative 0), fractions truncated (negative 0, beyond 64 bits the
// largest value), anything else 0.
core::record::Read<std::uint64_t> read_count(const nlohmann::json& value);
// The same, given: a member that is there at all (null too) is a count.
core::record::Read<std::optional<std::uint64_t>> read_given_count(const nlohmann::json& value);
// A string of at least one character, else none.
core::record::Read<std::optional<std::string>> read_some_text(const nlohmann::json& value);
// A string, else the empty text.
core::record::Read<std::string> read_text_or_empty(const nlohmann::json& value);
// A JSON integer of 0 or more, else none.
core::record::Read<std::optional<std::uint64_t>> read_some_unsigned(const nlohmann::json& value);
// A boolean, else none.
core::record::Read<std::optional<bool>> read_some_bool(const nlohmann::json& value);
// True for JSON `true` only.
core::record::Read<bool> read_flag(const nlohmann::json& value);
// The list members of replies (speech timing: the characters and their times). Of an array, its
// string elements in order, the others skipped; anything else is none.
core::record::Read<std::optional<std::vector<std::string>>> json_text_list(
    const nlohmann::json& value);
// Of an array of numbers only (integers of either sign included), each as a double in order;
// an array holding anything else, or no array, is none.
core::record::Read<std::optional<std::vector<double>>> json_number_list(
    const nlohmann::json& value);

// A member object as its record (whose members all read as above), else none.
template <core::record::Record R>
core::record::Read<std::optional<R>> read_some_record(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  auto read = core::record::read<R>(value);
  return read ? std::optional<R>(std::move(*read)) : std::nullopt;
}

// The same with the empty record for anything but an object.
template <core::record::Record R>
core::record::Read<R> read_record_or_empty(const nlohmann::json& value) {
  auto some = read_some_record<R>(value);
  return some && *some ? std::move(**some) : R{};
}

// The body parsed by the one JSON reader, or nothing.
std::optional<nlohmann::json> parse_body(std::string_view body);

// The body as the record `R`, or none when it is not JSON or not an object.
template <core::record::Record R>
std::optional<R> read_reply(std::string_view body) {
  const auto parsed = parse_body(body);
  if (!parsed) {
    return std::nullopt;
  }
  auto read = core::record::read<R>(*parsed);
  return read ? std::optional<R>(std::move(*read)) : std::nullopt;
}

}  // namespace zorvik::core::reply
