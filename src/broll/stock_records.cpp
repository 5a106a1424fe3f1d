/*
 * Ties the search enums to their words and the search structs to the field tables that core reads
 * and writes them by, and tests a picture's shape. The word lookups work purely by position, so
 * each array has to follow the order of its enum. Each fields() hands out a reference to a table
 * that is a static constant, which stays valid after the call and is shared by every caller.
 */
#include "broll/stock_records.hpp"

#include <array>

namespace zorvik::broll {
namespace {

// The order is that of Orientation: portrait is 1 and sits at index 0, any is 4 and sits at index
// 3. A new enumerator needs its entry at the same place here and in the names below.
constexpr std::array<std::string_view, 4> kOrientationWords = {"portrait", "landscape", "square",
                                                               "any"};
// These go into the search cache key, so changing a spelling changes the keys built from it.
constexpr std::array<std::string_view, 4> kOrientationNames = {"Portrait", "Landscape", "Square",
                                                               "Any"};
constexpr std::array<std::string_view, 2> kMediaKindWords = {"video", "image"};
constexpr std::array<std::string_view, 4> kStyleWords = {"real", "animation", "vector",
                                                         "illustration"};
constexpr std::array<std::string_view, 4> kStyleNames = {"Real", "Animation", "Vector",
                                                         "Illustration"};

// The enums start at 1 and the arrays at 0, hence the subtraction: FootageStyle::vector is 3, so
// index 2 gives "vector". The value must be one of the named enumerators, as the index is not
// checked.
template <typename E, std::size_t N>
std::string_view word_of(const std::array<std::string_view, N>& words, E value) {
  return words[static_cast<std::size_t>(static_cast<int>(value) - 1)];
}

}  // namespace

// The parameter has no name because its value is unused; its type alone picks the overload, and so
// the word list for that enum.
core::record::Words record_words(Orientation) {
  return {kOrientationWords};
}
core::record::Words record_words(MediaKind) {
  return {kMediaKindWords};
}
core::record::Words record_words(FootageStyle) {
  return {kStyleWords};
}

std::string_view word(Orientation value) {
  return word_of(kOrientationWords, value);
}
std::string_view word(MediaKind value) {
  return word_of(kMediaKindWords, value);
}
std::string_view word(FootageStyle value) {
  return word_of(kStyleWords, value);
}
std::string_view display_name(Orientation value) {
  return word_of(kOrientationNames, value);
}
std::string_view display_name(FootageStyle value) {
  return word_of(kStyleNames, value);
}

// The query is the one field marked required. The others are marked defaulted, and their starting
// values are the initialisers in the struct: portrait, page 1, 24 per page, video, "pexels", real.
const core::record::Table& SearchQuery::fields() {
  namespace record = core::record;
  // Static storage matters here, since the table built from this list is returned by reference and
  // outlives the call.
  static constexpr record::Field kFields[] = {
      record::required<&SearchQuery::query>("query"),
      record::defaulted<&SearchQuery::orientation>("orientation"),
      record::defaulted<&SearchQuery::min_duration_sec>("minDurationSec"),
      record::defaulted<&SearchQuery::page>("page"),
      record::defaulted<&SearchQuery::per_page>("perPage"),
      record::defaulted<&SearchQuery::kind>("kind"),
      record::defaulted<&SearchQuery::source>("source"),
      record::defaulted<&SearchQuery::style>("style"),
  };
  static constexpr record::Table kTable{"SearchQuery", kFields};
  return kTable;
}

// The two entries marked optional are the std::optional members, which are empty when the
// catalogue gave no frame rate or quality word.
const core::record::Table& VideoFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&VideoFile::link>("link"),
      record::required<&VideoFile::width>("width"),
      record::required<&VideoFile::height>("height"),
      record::optional<&VideoFile::fps>("fps"),
      record::optional<&VideoFile::quality>("quality"),
      record::required<&VideoFile::file_type>("fileType"),
  };
  static constexpr record::Table kTable{"VideoFile", kFields};
  return kTable;
}

// The order of the entries is the order the keys are written in, so moving one changes the output.
// The last six, from kind on, are marked defaulted and the twelve before them required.
const core::record::Table& BrollResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&BrollResult::id>("id"),
      record::required<&BrollResult::provider>("provider"),
      record::required<&BrollResult::preview_url>("previewUrl"),
      record::required<&BrollResult::thumb_url>("thumbUrl"),
      record::required<&BrollResult::width>("width"),
      record::required<&BrollResult::height>("height"),
      record::required<&BrollResult::duration_sec>("durationSec"),
      record::required<&BrollResult::author>("author"),
      record::required<&BrollResult::author_url>("authorUrl"),
      record::required<&BrollResult::license>("license"),
      record::required<&BrollResult::page_url>("pageUrl"),
      record::required<&BrollResult::files>("files"),
      record::defaulted<&BrollResult::kind>("kind"),
      record::defaulted<&BrollResult::title>("title"),
      record::defaulted<&BrollResult::tags>("tags"),
      record::defaulted<&BrollResult::license_url>("licenseUrl"),
      record::defaulted<&BrollResult::share_alike>("shareAlike"),
      record::defaulted<&BrollResult::site>("site"),
  };
  static constexpr record::Table kTable{"BrollResult", kFields};
  return kTable;
}

const core::record::Table& Attribution::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&Attribution::text>("text"),
      record::required<&Attribution::url>("url"),
  };
  static constexpr record::Table kTable{"Attribution", kFields};
  return kTable;
}

// The results and attribution entries hold records with tables of their own, so a change to
// BrollResult or Attribution also changes the shape of this reply.
const core::record::Table& SearchPage::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&SearchPage::provider>("provider"),
      record::required<&SearchPage::results>("results"),
      record::required<&SearchPage::page>("page"),
      record::required<&SearchPage::per_page>("perPage"),
      record::required<&SearchPage::total_results>("totalResults"),
      record::required<&SearchPage::has_next>("hasNext"),
      record::optional<&SearchPage::rate_limit_remaining>("rateLimitRemaining"),
      record::required<&SearchPage::attribution>("attribution"),
      record::required<&SearchPage::cached>("cached"),
  };
  static constexpr record::Table kTable{"SearchPage", kFields};
  return kTable;
}

bool fits_orientation(Orientation orientation, std::uint32_t width, std::uint32_t height) {
  // This must come before the division, which has no usable ratio for a zero height. A hit of
  // unknown size is kept rather than filtered out.
  if (width == 0 || height == 0) {
    return true;
  }
  // Both sides are converted first because whole-number division would cut the ratio down: 1080 by
  // 1920 gives 0.5625, portrait, and 1920 by 1080 gives about 1.78, landscape.
  const double ratio = static_cast<double>(width) / static_cast<double>(height);
  switch (orientation) {
    case Orientation::portrait:
      return ratio < 0.9;
    case Orientation::landscape:
      return ratio > 1.1;
    // The band lets nearly square pictures through: 1000 by 950 is about 1.05 and fits, while 1000
    // by 900 is about 1.11 and counts as landscape.
    case Orientation::square:
      return ratio >= 0.9 && ratio <= 1.1;
    case Orientation::any:
      return true;
  }
  // Reached only by a value outside the four enumerators, which is then treated as fitting.
  return true;
}

}  // namespace zorvik::broll
