// Openverse audio results as the music search receives them (`RawAudio`), the music hit the
// front end shows (`MusicResult`) and the one conversion between them, which is also the filter:
// an item the application must not offer comes back as the reason it was refused. The licence
// rules are stock footage's (licence.hpp); the music search and add use this conversion as it is.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::broll {

// What a music hit is for: background music or a short sound effect.
enum class MusicKind { music = 1, sfx };
core::record::Words record_words(MusicKind);

struct RawTag {
  std::optional<std::string> name;
  static const core::record::Table& fields();
};

// One Openverse audio result; every member may be absent (null counts as absent).
struct RawAudio {
  std::optional<std::string> id;
  std::optional<std::string> title;
  std::optional<std::string> foreign_landing_url;
  std::optional<std::string> url;
  std::optional<std::string> creator;
  std::optional<std::string> creator_url;
  std::optional<std::string> license;
  std::optional<std::string> license_version;
  std::optional<std::string> license_url;
  std::optional<std::string> source;
  std::optional<std::string> category;
  std::optional<std::string> filetype;
  std::optional<double> duration;  // milliseconds
  std::optional<std::string> attribution;
  std::optional<bool> mature;
  std::optional<std::vector<RawTag>> tags;
  static const core::record::Table& fields();
};

struct MusicResult {
  std::string id;  // a lower-case UUID
  std::string title;
  std::string creator;
  std::string creator_url;
  std::string license;  // "cc0", "pdm", "by" or "by-sa"
  std::string license_version;
  std::string license_label;
  std::string license_url;
  std::string landing_url;
  std::string audio_url;
  std::string source;
  std::string source_label;
  std::optional<double> duration_sec;  // one decimal; null when unknown
  std::string file_type;
  bool share_alike = false;
  std::optional<bool> instrumental;  // null when the tags do not tell
  std::vector<std::string> tags;
  MusicKind kind = MusicKind::music;

  bool operator==(const MusicResult&) const = default;
  static const core::record::Table& fields();
};

// Why a result was refused, in the order the checks run.
enum class AudioHitRefusal {
  bad_id = 1,
  licence_not_allowed,
  wrong_category,
  mature,
  bad_audio_url,
  too_long,
};

// The licence codes a kind accepts: the four of stock for music; cc0, pdm and by for sound
// effects (a share-alike sound would bind every clip that used it).
bool music_license_allowed(std::string_view code, MusicKind kind);

// The checks (id, licence, category and source, mature, audio host) and the hit's members.
std::expected<MusicResult, AudioHitRefusal> openverse_audio_hit(const RawAudio& raw,
                                                                MusicKind kind);

}  // namespace zorvik::broll
