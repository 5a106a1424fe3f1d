// Openverse audio results as the music search receives them (`RawAudio`), the music hit the
// front end shows (`MusicResult`) and the one conversion between them, which is also the filter:
// an item the application must not offer comes back as the reason it was refused. The licence
// rules are the ones stock footage shares (catalogue/licence.hpp). Also the recognition of an audio
// file by its first bytes and the too-large error of a track file, which the track download uses.
#pragma once

#include "catalogue/openverse_result.hpp"
#include "core/app_error.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::sound {

// The hosts of the Openverse audio sources' files (each with its subdomains): Jamendo's,
// Wikimedia's and Freesound's.
inline constexpr std::string_view kOpenverseAudioDomains[] = {"jamendo.com", "wikimedia.org",
                                                              "freesound.org"};

// What a music hit is for: background music or a short sound effect.
enum class MusicKind { music = 1, sfx };
core::record::Words record_words(MusicKind);

using RawTag = catalogue::OpenverseTag;

// One Openverse audio result: the fields every result carries (`work`) and those only audio has;
// every member may be absent (null counts as absent). Read with `catalogue::read_openverse_result`,
// which reads both from the one object.
struct RawAudio {
  catalogue::OpenverseWork work;
  std::optional<std::string> category;
  std::optional<double> duration;  // milliseconds
  std::optional<std::string> attribution;
  std::optional<bool> mature;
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
std::expected<MusicResult, AudioHitRefusal> music_result_from_raw(const RawAudio& raw,
                                                                  MusicKind kind);

// "mp3", "ogg", "wav", "flac" or "m4a" from a file's first bytes (at least 12), or none.
std::optional<std::string_view> sniff_audio_type(std::string_view head);

// The size cap of a downloaded track, 120 MB.
inline constexpr std::uint64_t kTrackMaxBytes = 120'000'000;

// `too_large` "ไฟล์เพลงใหญ่เกินกำหนด (สูงสุด 120 MB) ลองเลือกเพลงอื่น", detail "<n> bytes".
core::AppError track_too_large(std::uint64_t n);

}  // namespace zorvik::sound
