// Reading the page through its accessibility tree: a short text digest of what it shows (one
// line per meaningful element) for whoever writes the next step, and the element a step's
// `Target` names. Both walk the tree in one order and compare names in one normal form, so a
// name read in a digest is a name the resolver matches.
#pragma once

#include "screenrec/page_session.hpp"
#include "screenrec/script.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

struct PageSnapshot {
  std::string url;
  std::string title;
  std::string text;
  std::uint64_t echoed_writes = 0;
  std::vector<std::string> blocked_offsite;
  static const core::record::Table& fields();
};

struct WalkEntry {
  const nlohmann::json* node = nullptr;
  std::string enclosing_name;  // normalised name of the nearest naming ancestor
};

// Document order (pre-order from the root); every node in list order when there is no root.
std::vector<WalkEntry> ax_walk_order(const nlohmann::json& nodes);
// Split at Unicode white space, joined with single spaces, full Unicode lower case.
std::string normalize_name(std::string_view text);
std::string canonical_role(std::string_view lowered_role);
std::string ax_value_text(const nlohmann::json& node, std::string_view key);

// The digest of a node list (at most 350 lines and 13,999 bytes, then a notice).
std::string snapshot_digest(const nlohmann::json& nodes);

std::expected<PageSnapshot, std::string> page_snapshot(const PageSession& session,
                                                       const Page& page);

// The remote object id of the element, searching until `allowed` passes.
std::expected<std::string, std::string> resolve_target(const PageSession& session, const Page& page,
                                                       const Target& target,
                                                       std::chrono::milliseconds allowed);

}  // namespace zorvik::screenrec
