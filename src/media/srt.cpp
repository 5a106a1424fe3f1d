/*
 * Turns caption cues into SubRip text and puts that text into a file. build_srt filters, orders
 * and numbers the cues, and formats their times and lines through srt_time and cue_lines.
 * Permission and writing are separate steps: write_srt_file does not ask whether the path was
 * picked, so a caller bound by that rule calls check_srt_picked first.
 */
#include "media/srt.hpp"

#include "core/app_error.hpp"
#include "core/atomic_file.hpp"
#include "core/quiet_fs.hpp"
#include "core/unique_fd.hpp"
#include "core/write_target.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zorvik::media {
namespace {

// Trims each line and drops blank ones, because an empty line ends a block in SubRip and would cut
// the caption short. "Hi\n\n there\n" becomes "Hi" and "there" joined by CR LF, with no line end
// after the last.
std::string cue_lines(std::string_view text) {
  std::string lines;
  while (true) {
    // Without a further line feed this is npos, and substr then takes the whole rest, so the last
    // line is handled before the return.
    const auto at = text.find('\n');
    // The same white space that makes a whole text blank, the carriage return included.
    const auto piece = core::trim_unicode(text.substr(0, at));
    if (!piece.empty()) {
      if (!lines.empty()) {
        lines += "\r\n";
      }
      lines += piece;
    }
    if (at == std::string_view::npos) {
      return lines;
    }
    text.remove_prefix(at + 1);
  }
}

}  // namespace

const core::record::Table& SrtCue::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&SrtCue::start>("start"),
      record::required<&SrtCue::end>("end"),
      record::required<&SrtCue::text>("text"),
  };
  static constexpr record::Table kTable{"SrtCue", kFields};
  return kTable;
}

bool srt_cue_usable(const SrtCue& cue) {
  // Finiteness is tested on its own because an infinite end would pass the comparison.
  return std::isfinite(cue.start) && std::isfinite(cue.end) && cue.start < cue.end &&
         !core::is_blank(cue.text);
}

std::string srt_time(double seconds) {
  std::uint64_t millis = 0;
  if (std::isfinite(seconds) && seconds > 0) {
    // Rounded before it is split into fields, so the carry reaches them all: 59.9996 becomes 60000
    // ms and prints as 00:01:00,000.
    const double scaled = std::round(seconds * 1000.0);
    // 2^64 as a double; anything from there on saturates.
    constexpr double kLimit = 18446744073709551616.0;
    // Converting a double of 2^64 or more to the integer type is undefined, hence the test before
    // the cast.
    millis = scaled >= kLimit ? std::numeric_limits<std::uint64_t>::max()
                              : static_cast<std::uint64_t>(scaled);
  }
  return fmt::format("{:02}:{:02}:{:02},{:03}", millis / 3'600'000, millis % 3'600'000 / 60'000,
                     millis % 60'000 / 1000, millis % 1000);
}

std::string build_srt(std::span<const SrtCue> cues) {
  // Points into the caller's cues, which saves copying their texts for the sort.
  std::vector<const SrtCue*> usable;
  for (const auto& cue : cues) {
    if (srt_cue_usable(cue)) {
      usable.push_back(&cue);
    }
  }
  // The filter above has removed NaN starts, which would break the ordering the sort requires.
  std::stable_sort(usable.begin(), usable.end(),
                   [](const SrtCue* a, const SrtCue* b) { return a->start < b->start; });
  std::string text;
  std::size_t number = 0;
  for (const SrtCue* cue : usable) {
    // Numbers are given after filtering and sorting, so a dropped cue leaves no gap.
    text += fmt::format("{}\r\n{} --> {}\r\n{}\r\n\r\n", ++number, srt_time(cue->start),
                        srt_time(cue->end), cue_lines(cue->text));
  }
  return text;
}

core::Status check_srt_picked(const std::filesystem::path& path) {
  if (!core::write_target_allowed(path)) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(kSrtNotPickedText)));
  }
  return {};
}

std::error_code write_srt_file(const std::filesystem::path& path, std::string_view text) {
  // The folder is opened, never made: a file asked for in a folder that is not there fails.
  const auto folder = path.parent_path();
  // A bare file name has an empty parent, which stands for the current folder. O_DIRECTORY makes
  // the open fail when the parent is not a folder.
  const core::UniqueFd folder_fd(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd) {
    return core::last_os_error();
  }
  const auto written = core::write_file_replace_in(folder_fd.get(), folder, path.filename(), text);
  if (!written) {
    // Only a path without a file name fails without an error of the system's.
    return written.error().error ? written.error().error
                                 : std::make_error_code(std::errc::invalid_argument);
  }
  return {};
}

}  // namespace zorvik::media
