/*
 * Turns raw catalogue hits into the hits the application offers, or into the reason for leaving
 * one out. `music_result_from_raw` makes its refusals first and then fills the display members,
 * with small helpers for links, labels and tags. The field tables tie struct members to their
 * names in the exchanged records. Apart from that, `sniff_audio_type` and `track_too_large` serve
 * the code that stores tracks. Nothing here keeps changing state between calls.
 */
#include "sound/openverse_audio.hpp"

#include "catalogue/licence.hpp"
#include "catalogue/stock_text.hpp"
#include "core/ascii_text.hpp"
#include "core/http_redirect.hpp"
#include "core/unicode_case.hpp"
#include "sound/sound_texts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorvik::sound {
namespace {

// Listed in the order of the `MusicKind` values; a new kind needs its word at the matching place.
constexpr std::array<std::string_view, 2> kMusicKindWords = {"music", "sfx"};
constexpr std::size_t kMaxMusicTags = 12;
constexpr double kMaxSoundEffectMillis = 30000;

// The match is case-sensitive. A link that fails it costs the hit only that link, not its place in
// the results.
std::string https_or_empty(std::string text) {
  return text.starts_with("https://") ? text : std::string();
}

std::string source_label(const std::string& source) {
  if (source == "jamendo") {
    return "Jamendo";
  }
  if (source == "wikimedia" || source == "wikimedia_audio") {
    return "Wikimedia Commons";
  }
  if (source == "freesound") {
    return "Freesound";
  }
  return source;
}

// "instrumental" wins wherever it stands: tags "vocals", "instrumental" give true, because a vocal
// tag is only noted while the search goes on. Without either kind of tag the answer stays unknown
// instead of false.
std::optional<bool> instrumental_of(const std::vector<RawTag>& tags) {
  bool vocal = false;
  for (const auto& tag : tags) {
    if (!tag.name) {
      continue;
    }
    if (core::ascii_equal_nocase(*tag.name, "instrumental")) {
      return true;
    }
    vocal = vocal || core::ascii_equal_nocase(*tag.name, "vocal") ||
            core::ascii_equal_nocase(*tag.name, "vocals");
  }
  return vocal ? std::optional<bool>(false) : std::nullopt;
}

std::vector<std::string> music_tags(const std::vector<RawTag>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) {
    if (out.size() >= kMaxMusicTags) {
      break;
    }
    // Lowered before the comparison, so "Rock" and "rock" end up as one tag. Empty and repeated
    // names do not use up any of the 12 places.
    std::string name = core::unicode_lower(catalogue::clean_field(tag.name, 40));
    if (name.empty() || std::find(out.begin(), out.end(), name) != out.end()) {
      continue;
    }
    out.push_back(std::move(name));
  }
  return out;
}

}  // namespace

core::record::Words record_words(MusicKind) {
  return {kMusicKindWords};
}

const core::record::Table& RawAudio::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&RawAudio::category>("category"),
      record::optional<&RawAudio::duration>("duration"),
      record::optional<&RawAudio::attribution>("attribution"),
      record::optional<&RawAudio::mature>("mature"),
  };
  static constexpr record::Table kTable{"RawAudio", kFields};
  return kTable;
}

// Only the length and the instrumental flag are optional, as both can be unknown. A text without a
// value is an empty string and is still required.
const core::record::Table& MusicResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&MusicResult::id>("id"),
      record::required<&MusicResult::title>("title"),
      record::required<&MusicResult::creator>("creator"),
      record::required<&MusicResult::creator_url>("creatorUrl"),
      record::required<&MusicResult::license>("license"),
      record::required<&MusicResult::license_version>("licenseVersion"),
      record::required<&MusicResult::license_label>("licenseLabel"),
      record::required<&MusicResult::license_url>("licenseUrl"),
      record::required<&MusicResult::landing_url>("landingUrl"),
      record::required<&MusicResult::audio_url>("audioUrl"),
      record::required<&MusicResult::source>("source"),
      record::required<&MusicResult::source_label>("sourceLabel"),
      record::optional<&MusicResult::duration_sec>("durationSec"),
      record::required<&MusicResult::file_type>("fileType"),
      record::required<&MusicResult::share_alike>("shareAlike"),
      record::optional<&MusicResult::instrumental>("instrumental"),
      record::defaulted<&MusicResult::tags>("tags"),
      record::defaulted<&MusicResult::kind>("kind"),
  };
  static constexpr record::Table kTable{"MusicResult", kFields};
  return kTable;
}

bool music_license_allowed(std::string_view code, MusicKind kind) {
  // Folded before both tests; otherwise " BY-SA" would miss the comparison that keeps share-alike
  // sounds out.
  const std::string folded = core::ascii_lower(core::trim_unicode(code));
  if (kind == MusicKind::sfx && folded == "by-sa") {
    return false;
  }
  return catalogue::license_is_allowed(folded);
}

// The first check that fails decides the reason, so a hit with several problems reports just one.
// The members filled up to then are dropped with `hit`.
std::expected<MusicResult, AudioHitRefusal> music_result_from_raw(const RawAudio& raw,
                                                                  MusicKind kind) {
  MusicResult hit;
  // Lowered before the check, which gives the hit the same spelling of the identifier that
  // `openverse_file_stem` uses for the file.
  hit.id = core::ascii_lower(catalogue::clean_field(raw.work.id, 64));
  if (!catalogue::is_uuid(hit.id)) {
    return std::unexpected(AudioHitRefusal::bad_id);
  }
  hit.license = core::ascii_lower(catalogue::clean_field(raw.work.license, 20));
  if (!music_license_allowed(hit.license, kind)) {
    return std::unexpected(AudioHitRefusal::licence_not_allowed);
  }
  const std::string category = core::ascii_lower(catalogue::clean_field(raw.category, 40));
  hit.source = catalogue::clean_field(raw.work.source, 40);
  if (kind == MusicKind::music) {
    if (category != "music") {
      return std::unexpected(AudioHitRefusal::wrong_category);
    }
  } else {
    // A sound effect may lack a category, unlike music, but its source must then still be one of
    // the two below.
    if (!category.empty() && category != "sound_effect") {
      return std::unexpected(AudioHitRefusal::wrong_category);
    }
    if (hit.source != "wikimedia_audio" && hit.source != "freesound") {
      return std::unexpected(AudioHitRefusal::wrong_category);
    }
    // Written as a negated range so that NaN, infinity, zero and negative lengths are refused
    // along with those over 30000 ms. An absent length passes.
    if (raw.duration && !(std::isfinite(*raw.duration) && *raw.duration > 0 &&
                          *raw.duration <= kMaxSoundEffectMillis)) {
      return std::unexpected(AudioHitRefusal::too_long);
    }
  }
  if (raw.mature.value_or(false)) {
    return std::unexpected(AudioHitRefusal::mature);
  }
  hit.audio_url = catalogue::clean_field(raw.work.url, 1000);
  // The same host list guards `download_track`, so a hit whose address failed here could not be
  // downloaded anyway.
  if (!core::http::https_host_allowed(hit.audio_url, kOpenverseAudioDomains)) {
    return std::unexpected(AudioHitRefusal::bad_audio_url);
  }

  hit.title = catalogue::clean_field(raw.work.title, 200);
  if (hit.title.empty()) {
    hit.title =
        std::string(kind == MusicKind::music ? texts::kUntitledMusic : texts::kUntitledSound);
  }
  hit.creator = catalogue::clean_field(raw.work.creator, 200);
  hit.creator_url = https_or_empty(catalogue::clean_field(raw.work.creator_url, 500));
  hit.license_version = catalogue::clean_field(raw.work.license_version, 10);
  hit.license_label = catalogue::license_label(hit.license, hit.license_version);
  hit.license_url = catalogue::license_url(hit.license, hit.license_version,
                                           catalogue::clean_field(raw.work.license_url, 300));
  hit.landing_url = https_or_empty(catalogue::clean_field(raw.work.foreign_landing_url, 500));
  hit.source_label = source_label(hit.source);
  // Music with an unusable length is kept and merely shows none. Rounding to tenths of a second:
  // 187340 ms / 100 = 1873.4, rounded to 1873, / 10 = 187.3.
  if (raw.duration && std::isfinite(*raw.duration) && *raw.duration > 0) {
    hit.duration_sec = std::round(*raw.duration / 100) / 10;
  }
  hit.file_type = catalogue::clean_field(raw.work.filetype, 10);
  hit.share_alike = catalogue::license_is_share_alike(hit.license);
  // A named empty list lets `tags` refer to one of two existing vectors without copying either.
  const std::vector<RawTag> no_tags;
  const auto& tags = raw.work.tags ? *raw.work.tags : no_tags;
  hit.instrumental = instrumental_of(tags);
  hit.tags = music_tags(tags);
  hit.kind = kind;
  return hit;
}

// The 12-byte minimum comes from the WAV test, which reads bytes 8 to 11, and it also keeps the
// other fixed offsets in range.
std::optional<std::string_view> sniff_audio_type(std::string_view head) {
  if (head.size() < 12) {
    return std::nullopt;
  }
  // `char` may be signed, in which case a raw 0xFF byte would compare as -1 and never match.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  // Without an ID3 tag an MP3 begins with a frame header: eleven set bits, then a layer field that
  // must not be zero. FF FB passes (FB & 06 = 02), while FF F1, as in ADTS AAC, gives 0 and is
  // refused.
  if (head.starts_with("ID3") || (byte(0) == 0xFF && byte(1) >= 0xE0 && (byte(1) & 0x06) != 0)) {
    return "mp3";
  }
  if (head.starts_with("OggS")) {
    return "ogg";
  }
  if (head.starts_with("RIFF") && head.substr(8, 4) == "WAVE") {
    return "wav";
  }
  if (head.starts_with("fLaC")) {
    return "flac";
  }
  if (head.substr(4, 4) == "ftyp") {
    return "m4a";
  }
  return std::nullopt;
}

// `n` is the announced length or the bytes received so far, depending on which check in the
// download stopped it. The limit in the message is derived from the constant, so the two stay in
// step.
core::AppError track_too_large(std::uint64_t n) {
  return core::error_with_detail(
      core::app_error_new("too_large", std::string(texts::kTrackTooLargeBefore) +
                                           std::to_string(kTrackMaxBytes / 1'000'000) +
                                           std::string(texts::kTrackTooLargeAfter)),
      std::to_string(n) + " bytes");
}

}  // namespace zorvik::sound
