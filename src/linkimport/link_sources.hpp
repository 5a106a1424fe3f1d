// The link check, the record of a clip brought into a project from a link, and "sources.json",
// the footage folder's note of where each downloaded clip came from.
#pragma once

#include "core/app_error.hpp"
#include "core/host_resolver.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::linkimport {

inline constexpr std::string_view kInvalidUrlMessage =
    "ลิงก์ไม่ถูกต้อง วางลิงก์คลิปที่ขึ้นต้นด้วย https:// เช่นลิงก์ YouTube หรือ TikTok";

// The link as the tool gets it: trimmed, "https://" put in front when it has no scheme, parsed
// and serialised normalised (lower-case host, "/" for a missing path). Refused with
// `invalid_url`: empty, longer than 2048 bytes, a leading "-", a control or white-space
// character, another scheme, user info, a host without a dot, "localhost", an IP address, and a
// host whose every address is local by `core::ip_is_local` (a name that does not resolve
// passes).
core::Result<std::string> validate_link_url(
    std::string_view text, const core::HostResolver& resolver = core::resolve_host);

struct LinkSource {
  std::string path;
  std::string file_name;
  std::string id;
  std::string title;
  double duration = 0;
  std::optional<std::string> uploader;
  std::string extractor;
  std::string webpage_url;
  std::optional<std::string> license;
  std::uint64_t size = 0;
  bool cached = false;

  // path, fileName, id, title, duration, uploader, extractor, webpageUrl, license, size, cached;
  // none as null.
  static const core::record::Table& fields();
};

struct SourceRecord {
  std::string file_name;  // the member's name
  std::string id;
  std::string title;
  std::string extractor;
  std::string url;
  std::optional<std::string> uploader;
  std::optional<std::string> license;
  std::uint64_t downloaded_at_ms = 0;

  // The member's value in "sources.json", keys in byte order as the file keeps them:
  // downloadedAt, extractor, id, license, title, uploader, url; none as null.
  static const core::record::Table& fields();
};

// Puts `record` under its file name in "sources.json" of `footage`, keeping the other members,
// members sorted by name, pretty-printed. Writes go through a temporary file and a rename under
// a lock per footage folder; a file that is not one JSON object is kept aside as
// "sources.json.bad" rather than lost. Answers false when the file could not be written (the
// import does not fail for it).
bool record_link_source(const std::filesystem::path& footage, const SourceRecord& record);

}  // namespace zorvik::linkimport
