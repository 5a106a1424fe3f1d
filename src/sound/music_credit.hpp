// The licence record of a stored Openverse track (`MusicCredit`): built from the item as
// Openverse gave it at the time of the add, kept beside the track as its sidecar
// `<track file>.license.json` (indented JSON, written whole) and read back only when every
// member is there with its type and the licence is still one the program accepts.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"
#include "sound/openverse_audio.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::sound {

inline constexpr std::size_t kMaxAttributionChars = 600;

struct MusicCredit {
  std::string provider = "openverse";
  std::string id;
  std::string title;
  std::string creator;
  std::string creator_url;
  std::string license;
  std::string license_version;
  std::string license_label;
  std::string license_url;
  std::string landing_url;
  std::string source;
  std::string source_label;
  bool share_alike = false;
  std::string line;                 // the ready credit line
  std::string attribution;          // Openverse's own text, at most 600 characters
  std::uint64_t downloaded_at = 0;  // seconds since 1970
  static const core::record::Table& fields();
};

// The credit of `result`, its line made for its kind, stamped now.
MusicCredit build_music_credit(const MusicResult& result,
                               const std::optional<std::string>& attribution);

// `<track>.license.json`.
std::filesystem::path music_credit_path(const std::filesystem::path& track);

// Writes the sidecar whole; `io` "บันทึกข้อมูลสัญญาอนุญาต ไม่สำเร็จ ..." when it cannot.
core::Status write_music_credit(const std::filesystem::path& track, const MusicCredit& credit);

// The sidecar's credit, or none when it is missing, unreadable, incomplete or names a licence
// outside cc0, pdm, by and by-sa.
std::optional<MusicCredit> read_music_credit(const std::filesystem::path& track);

}  // namespace zorvik::sound
