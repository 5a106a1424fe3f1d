// A refusal of a JSON record's reader and the place where it happened ("messages[1].role"), as
// values: what `json_reader.hpp` and the record table (`record.hpp`) answer. Light on purpose (no
// JSON library), so record headers can carry it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zorvik::core::json_reader {

// A refusal and the place where it happened ("messages[1].role"), built from the inside out.
struct Fault {
  std::string place;  // empty at the top
  std::string text;

  // "<place>: <text>", or the text alone at the top.
  std::string message() const;

  bool operator==(const Fault&) const = default;
};

template <typename T>
using Read = std::expected<T, Fault>;

// A refusal at the top, with no place yet.
std::unexpected<Fault> fault(std::string text);

// Puts `member` ("role" or "[3]") in front of the fault's place.
Fault under(std::string_view member, Fault inner);

}  // namespace zorvik::core::json_reader
