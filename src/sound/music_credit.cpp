/*
 * Makes, stores and reads back the licence record that lies beside a track. `build_music_credit`
 * copies the item's details and composes the credit line once, so whoever shows it later needs no
 * rules of its own. `write_music_credit` and `read_music_credit` agree on the file through
 * `music_credit_path`, and on its members through the one field table. A reader gets a whole
 * credit or none, with no reason given.
 */
#include "sound/music_credit.hpp"

#include "catalogue/licence.hpp"
#include "catalogue/stock_text.hpp"
#include "core/write_atomic.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_texts.hpp"

#include <chrono>

namespace zorvik::sound {
namespace {

// Sixteen short members: a sidecar is well under a few kilobytes.
constexpr std::size_t kMaxCreditBytes = 256 * 1024;

std::uint64_t seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A system clock set before 1970 gives a negative count, which would turn into a huge number as
  // unsigned; it is stored as 0.
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

}  // namespace

const core::record::Table& MusicCredit::fields() {
  namespace record = core::record;
  // As each member is required, adding one here makes the sidecars already on disk unreadable, and
  // `music_add` then treats their tracks as not yet stored.
  static constexpr record::Field kFields[] = {
      record::required<&MusicCredit::provider>("provider"),
      record::required<&MusicCredit::id>("id"),
      record::required<&MusicCredit::title>("title"),
      record::required<&MusicCredit::creator>("creator"),
      record::required<&MusicCredit::creator_url>("creatorUrl"),
      record::required<&MusicCredit::license>("license"),
      record::required<&MusicCredit::license_version>("licenseVersion"),
      record::required<&MusicCredit::license_label>("licenseLabel"),
      record::required<&MusicCredit::license_url>("licenseUrl"),
      record::required<&MusicCredit::landing_url>("landingUrl"),
      record::required<&MusicCredit::source>("source"),
      record::required<&MusicCredit::source_label>("sourceLabel"),
      record::required<&MusicCredit::share_alike>("shareAlike"),
      record::required<&MusicCredit::line>("line"),
      record::required<&MusicCredit::attribution>("attribution"),
      record::required<&MusicCredit::downloaded_at>("downloadedAt"),
  };
  static constexpr record::Table kTable{"MusicCredit", kFields};
  return kTable;
}

MusicCredit build_music_credit(const MusicResult& result,
                               const std::optional<std::string>& attribution) {
  // `provider` is not set below and keeps its initial "openverse".
  MusicCredit credit;
  credit.id = result.id;
  credit.title = result.title;
  credit.creator = result.creator;
  credit.creator_url = result.creator_url;
  credit.license = result.license;
  credit.license_version = result.license_version;
  credit.license_label = result.license_label;
  credit.license_url = result.license_url;
  credit.landing_url = result.landing_url;
  credit.source = result.source;
  credit.source_label = result.source_label;
  credit.share_alike = result.share_alike;

  // For title "Rain", creator "Ann" and label "CC BY 4.0" the line holds the kind's word, :
  // "Rain", the "by" text with Ann, then · CC BY 4.0 with the licence address, and last the
  // source. An empty creator or landing address leaves its part out, joining words included.
  std::string line(result.kind == MusicKind::music ? texts::kCreditMusic : texts::kCreditSfx);
  line += ": \"" + result.title + "\"";
  if (!result.creator.empty()) {
    line += std::string(texts::kCreditBy) + result.creator;
  }
  line += " · " + result.license_label + " " + result.license_url;
  line += std::string(texts::kCreditSource) +
          (result.source_label.empty() ? std::string("Openverse") : result.source_label);
  // The fallback name goes into the line only; `credit.source_label` stays empty.
  if (!result.landing_url.empty()) {
    line += " " + result.landing_url;
  }
  credit.line = std::move(line);
  // An item without an attribution gets an empty text, which still satisfies the required member
  // when the sidecar is read.
  credit.attribution = catalogue::first_chars(attribution.value_or(""), kMaxAttributionChars);
  credit.downloaded_at = seconds_now();
  return credit;
}

std::filesystem::path music_credit_path(const std::filesystem::path& track) {
  std::filesystem::path sidecar = track;
  // Appended to the full name, so "a.mp3" gets "a.mp3.license.json". Replacing the extension
  // instead would give "a.mp3" and "a.wav" the same sidecar.
  sidecar += ".license.json";
  return sidecar;
}

core::Status write_music_credit(const std::filesystem::path& track, const MusicCredit& credit) {
  const auto text = core::record::write_text(
      credit, core::record::TextForm{.indent = 2, .replace_invalid = true});
  if (!text) {
    return std::unexpected(core::app_error_new("internal", std::string(texts::kCreditNotWritable)));
  }
  return core::write_atomic(music_credit_path(track), *text, texts::kSaveCredit);
}

std::optional<MusicCredit> read_music_credit(const std::filesystem::path& track) {
  const auto text = read_small_file(music_credit_path(track), kMaxCreditBytes);
  if (!text) {
    return std::nullopt;
  }
  auto credit = core::record::read_text<MusicCredit>(*text);
  // The licence is tested again because the file may have been edited or the accepted licences
  // changed since it was written.
  if (!credit || !catalogue::license_is_allowed(credit->license)) {
    return std::nullopt;
  }
  return std::move(*credit);
}

}  // namespace zorvik::sound
