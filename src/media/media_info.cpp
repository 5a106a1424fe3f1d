/*
 * Maps `MediaInfo` to and from JSON through one static field table and derives a picture's
 * orientation from its size. Both readers go through that table and differ only in whether they
 * start from parsed JSON or from text. Orientations are stored as words, whose array order is tied
 * to the enum's values.
 */
#include "media/media_info.hpp"

#include "core/json_reader.hpp"
#include "core/try.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>

namespace zorvik::media {
namespace {

namespace record = core::record;

// Indexed by the enum's value minus 1, so the order must follow `Orientation`, which starts at 1.
constexpr std::array<std::string_view, 3> kOrientationWords = {"portrait", "landscape", "square"};

// Two whole numbers, as the probe wrote them.
record::Read<std::array<std::uint32_t, 2>> read_sar(const nlohmann::json& value) {
  // `TRY` hands back the list reader's own error when the value is not a list of unsigned numbers.
  // After that only the length is checked: [4, 3] is accepted, [4] fails with "invalid length 1".
  auto numbers = TRY(record::list_of<std::uint32_t>(value));
  if (numbers.size() != 2) {
    return core::json_reader::fault(
        fmt::format("invalid length {}, expected two unsigned integers", numbers.size()));
  }
  return std::array<std::uint32_t, 2>{numbers[0], numbers[1]};
}

}  // namespace

std::string_view orientation_name(Orientation orientation) {
  // `at` checks the range: a value of 0 wraps to a huge index and throws instead of reading
  // outside the array.
  return kOrientationWords.at(static_cast<std::size_t>(orientation) - 1);
}

record::Words record_words(Orientation) {
  return {kOrientationWords, 1};
}

// Equality is tested first, so 0 x 0 counts as square; 1920 x 1080 is landscape and 1080 x 1920
// portrait.
Orientation orientation_of(std::uint32_t width, std::uint32_t height) {
  if (width == height) {
    return Orientation::square;
  }
  return width > height ? Orientation::landscape : Orientation::portrait;
}

// The keys are the stored format: renaming one makes records already written unreadable if it is
// required, or silently loses the value if it is optional. A new member added as required would
// likewise refuse older records. Both arrays are static because the returned reference outlives
// the call.
const record::Table& MediaInfo::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&MediaInfo::path>("path"),
      record::required<&MediaInfo::duration>("duration"),
      record::required<&MediaInfo::width>("width"),
      record::required<&MediaInfo::height>("height"),
      record::required<&MediaInfo::coded_width>("codedWidth"),
      record::required<&MediaInfo::coded_height>("codedHeight"),
      record::defaulted<&MediaInfo::sar, read_sar>("sar"),
      record::required<&MediaInfo::rotation>("rotation"),
      record::required<&MediaInfo::orientation>("orientation"),
      record::required<&MediaInfo::fps>("fps"),
      record::required<&MediaInfo::has_video>("hasVideo"),
      record::required<&MediaInfo::has_audio>("hasAudio"),
      record::optional<&MediaInfo::video_codec>("videoCodec"),
      record::optional<&MediaInfo::audio_codec>("audioCodec"),
      record::optional<&MediaInfo::pix_fmt>("pixFmt"),
      record::optional<&MediaInfo::color_transfer>("colorTransfer"),
      record::optional<&MediaInfo::color_space>("colorSpace"),
      record::optional<&MediaInfo::color_range>("colorRange"),
      record::required<&MediaInfo::hdr>("hdr"),
      record::optional<&MediaInfo::audio_sample_rate>("audioSampleRate"),
      record::optional<&MediaInfo::audio_channels>("audioChannels"),
      record::optional<&MediaInfo::format_name>("formatName"),
      record::required<&MediaInfo::size>("size"),
      record::optional<&MediaInfo::bit_rate>("bitRate"),
  };
  static constexpr record::Table kTable{"MediaInfo", kFields};
  return kTable;
}

std::expected<MediaInfo, std::string> read_media_info(const nlohmann::json& value) {
  return record::message_of(record::read<MediaInfo>(value));
}

std::expected<MediaInfo, std::string> read_media_info_text(std::string_view text) {
  return record::message_of(record::read_text<MediaInfo>(text));
}

}  // namespace zorvik::media
