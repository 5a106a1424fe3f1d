// The project's credits file, broll/credits.json: one attribution entry per stock hit taken into
// the project (a later download of the same provider and id replaces its entry), read back with
// a ready-made credit line per entry. Updates of one file take turns under a keyed lock from the
// read to the rename; a file that exists but does not read is first kept aside as
// "credits.json.bad-<seconds since 1970>", never silently replaced.
#pragma once

#include "broll/stock_records.hpp"
#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::broll {

inline constexpr std::string_view kCreditsFileName = "credits.json";
inline constexpr std::uint64_t kMaxCreditsFileBytes = 16 * 1024 * 1024;

struct Credit {
  std::string provider;
  std::string id;
  std::string file;  // the project-relative name of the clip or photo
  std::string author;
  std::string author_url;
  std::string page_url;
  std::string license;
  std::uint64_t downloaded_at = 0;  // seconds since 1970
  MediaKind kind = MediaKind::video;
  std::string title;
  std::string license_url;
  bool share_alike = false;
  std::string site;
  std::optional<std::string> motion_file;  // the motion clip made from a photo; left out when none

  bool operator==(const Credit&) const = default;
  static const core::record::Table& fields();
};

struct CreditsFile {
  std::uint32_t version = 1;
  std::vector<Credit> items;

  bool operator==(const CreditsFile&) const = default;
  static const core::record::Table& fields();
};

struct BrollCreditsReply {
  std::vector<Credit> items;
  std::vector<std::string> lines;  // one per item, in the same order
  static const core::record::Table& fields();
};

// The file as it is; a missing, unreadable, oversized or malformed file (one bad entry included)
// reads as version 1 with no items.
CreditsFile read_credits_file(const std::filesystem::path& file);

// The entry of a downloaded hit: texts cut to their limits (characters), the clock read now.
Credit credit_from_result(const BrollResult& hit, std::string file,
                          std::optional<std::string> motion_file);

// Adds or replaces the entry of `credit` (same provider and id) in the project's
// broll/credits.json, written whole through core's writer. Failures: `io` with `io_context`
// (the folder, the move aside of an unreadable file, the write), `invalid_request` for a broll
// folder that leads out of the project, `cancelled` while waiting for another update.
core::Result<CreditsFile> append_broll_credit(const std::filesystem::path& project,
                                              const Credit& credit, std::string_view io_context,
                                              const core::CancelFlag& cancel);

// "Video by Ann on Pexels: <page>"; the open-licence sources with title and licence.
std::string credit_line(const Credit& credit);

// The command: the project checked, its credits read, a line per entry.
core::Result<BrollCreditsReply> broll_credits(std::string_view project_dir);

}  // namespace zorvik::broll
