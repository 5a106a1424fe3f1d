/*
 * Turns the downloader's text lines into events and folds those events into one progress figure
 * for the whole job. parse_downloader_line picks a reader by the line's prefix and answers nothing
 * for lines it does not know; handle_downloader_event then stores the byte counts in the caller's
 * DownloadTracker and calls the sink. The tracker keeps one entry per stream beside the formats
 * expected from the start, so streams not yet begun still weigh on the fraction. Byte counts
 * saturate rather than wrap. Nothing here locks, so calls that share a tracker must not overlap.
 */
#include "linkimport/download_progress.hpp"

#include "core/ascii_text.hpp"
#include "core/number_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zorvik::linkimport {
namespace {

constexpr auto kReportInterval = std::chrono::milliseconds(250);
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  std::size_t i = 0;
  while ((i = text.find_first_not_of(kSpace, i)) != std::string_view::npos) {
    const auto end = text.find_first_of(kSpace, i);
    out.push_back(text.substr(i, end == std::string_view::npos ? end : end - i));
    // After the last token this is npos; the next search from npos finds nothing, which ends the
    // loop.
    i = end;
  }
  return out;
}

// Tokens by position: status, bytes done, exact total, estimated total, one that is not read,
// format id. "downloading 500 NA 2000 x 137" gives 500 of 2000 for format 137, since the estimate
// counts only when the exact total is no finite number from 0 up.
std::optional<DownloaderEvent> parse_zvprog(std::string_view rest) {
  const auto parts = tokens(rest);
  // A "post" line may hold fewer than five tokens, so it is read before the length check.
  if (!parts.empty() && parts[0] == "post") {
    PostProcessEvent event;
    event.status = parts.size() > 1 ? std::string(parts[1]) : std::string();
    event.name = parts.size() > 2 ? std::string(parts[2]) : std::string();
    return event;
  }
  if (parts.size() < 5) {
    return std::nullopt;
  }
  DownloadProgressEvent event;
  event.status = std::string(parts[0]);
  if (const auto done = core::parse_whole_double(parts[1]);
      done && std::isfinite(*done) && *done >= 0) {
    event.downloaded = saturating_count(std::floor(*done));
  }
  if (const auto total = core::parse_whole_double(parts[2]);
      total && std::isfinite(*total) && *total >= 0) {
    event.total = saturating_count(std::floor(*total));
    // A total of 0 stays unknown, which makes record use the format's expected size instead.
    event.total_known = event.total != 0;
  } else if (const auto estimate = core::parse_whole_double(parts[3]);
             estimate && std::isfinite(*estimate) && *estimate > 0) {
    event.total = saturating_count(std::floor(*estimate));
    event.total_known = true;
  }
  event.format_id = parts.size() > 5 ? std::string(parts[5]) : std::string();
  return event;
}

std::optional<DownloaderEvent> parse_download_line(std::string_view rest) {
  rest = core::trim_ascii_space(rest);
  const auto percent_at = rest.find('%');
  if (percent_at == std::string_view::npos) {
    return std::nullopt;
  }
  const auto percent = core::parse_whole_double(core::trim_ascii_space(rest.substr(0, percent_at)));
  auto after = core::trim_ascii_space(rest.substr(percent_at + 1));
  if (!percent || !after.starts_with("of")) {
    return std::nullopt;
  }
  after = core::trim_ascii_space(after.substr(2));
  while (after.starts_with('~')) {
    after.remove_prefix(1);
  }
  after = core::trim_ascii_space(after);
  const auto size_end = after.find_first_of(" \t\r\n\v\f");
  const auto total = parse_size_text(after.substr(0, size_end));
  if (!total) {
    return std::nullopt;
  }
  // "50.0% of 10.00MiB" has a total of 10485760 bytes and so 5242880 done. The line names no
  // format, so format_id stays empty and record chooses the entry.
  const double clamped = std::clamp(*percent, 0.0, 100.0);
  DownloadProgressEvent event;
  event.total = *total;
  event.total_known = true;
  event.downloaded = saturating_count(std::round(static_cast<double>(*total) * clamped / 100));
  event.status = *percent >= 100 ? "finished" : "downloading";
  return event;
}

}  // namespace

std::uint64_t saturating_count(double value) {
  // The negated test also catches NaN, for which "value <= 0" would be false.
  if (!(value > 0)) {
    return 0;
  }
  // As a double this literal is 2^64, the first value that does not fit; casting it or more would
  // be undefined behaviour.
  if (value >= 18446744073709551615.0) {
    return kMax;
  }
  return static_cast<std::uint64_t>(value);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares before adding because the unsigned sum could wrap, while kMax - b cannot.
  return a > kMax - b ? kMax : a + b;
}

std::optional<DownloaderEvent> parse_downloader_line(std::string_view line) {
  line = core::trim_ascii_space(line);
  if (line.size() >= 7 && line.starts_with("ZVFILE ")) {
    // The path is the whole remainder, not a token, so spaces inside it survive.
    const auto path = core::trim_ascii_space(line.substr(7));
    if (path.empty() || path == "NA") {
      return std::nullopt;
    }
    return FinalFileEvent{std::string(path)};
  }
  if (line.starts_with("ZVPROG")) {
    return parse_zvprog(line.substr(6));
  }
  if (line.size() >= 10 && line.starts_with("[download]")) {
    return parse_download_line(line.substr(10));
  }
  if (line.size() >= 8 && line.starts_with("[Merger]")) {
    // Shaped like a "post started Merger" line, so both lead to the same merge report.
    return PostProcessEvent{"started", "Merger"};
  }
  return std::nullopt;
}

std::optional<std::uint64_t> parse_size_text(std::string_view text) {
  text = core::trim_ascii_space(text);
  while (text.starts_with('~')) {
    text.remove_prefix(1);
  }
  text = core::trim_ascii_space(text);
  // The first letter parts number from unit: "12.34MiB" becomes 12.34 and "MiB", so 12.34 *
  // 1048576 rounds to 12939428. Text without a letter has no unit and is refused.
  const auto letter = std::find_if(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  if (letter == text.end()) {
    return std::nullopt;
  }
  const auto at = static_cast<std::size_t>(letter - text.begin());
  const auto number = core::parse_whole_double(core::trim_ascii_space(text.substr(0, at)));
  const auto unit = core::trim_ascii_space(text.substr(at));
  // Stays 0 for a unit not listed below, which the check after the chain refuses.
  double scale = 0;
  if (unit == "B") {
    scale = 1;
  } else if (unit == "KB" || unit == "kB") {
    scale = 1e3;
  } else if (unit == "MB") {
    scale = 1e6;
  } else if (unit == "GB") {
    scale = 1e9;
  } else if (unit == "KiB") {
    scale = 1024;
  } else if (unit == "MiB") {
    scale = 1048576;
  } else if (unit == "GiB") {
    scale = 1073741824;
  }
  if (!number || scale == 0 || !std::isfinite(*number) || *number < 0) {
    return std::nullopt;
  }
  return saturating_count(std::round(*number * scale));
}

// last_report starts a second back, further than kReportInterval, so the first progress event is
// reported at once.
DownloadTracker::DownloadTracker(std::vector<ClipFormat> formats)
    : last_report(Clock::now() - std::chrono::seconds(1)), formats_(std::move(formats)) {}

void DownloadTracker::record(std::string_view format_id, std::uint64_t downloaded,
                             std::uint64_t total, bool known) {
  std::string key(format_id);
  if (key.empty() || key == "NA") {
    // Without an id, a count that has not gone back belongs to the latest entry; a drop means a
    // new stream. Counts of 5, 8 and then 1 MB fill "#0" twice and then open "#1".
    if (!entries_.empty() && downloaded >= entries_.back().downloaded) {
      key = entries_.back().key;
    } else {
      key = fmt::format("#{}", entries_.size());
    }
  }
  std::uint64_t expected = 0;
  for (const auto& format : formats_) {
    if (format.format_id == key) {
      expected = format.expected_size;
      break;
    }
  }
  // The total is never below the bytes done, so an entry cannot pass 100% when the size was
  // unknown or set too low.
  const std::uint64_t entry_total = std::max(known ? total : expected, downloaded);
  for (auto& entry : entries_) {
    if (entry.key == key) {
      entry.downloaded = downloaded;
      entry.total = entry_total;
      return;
    }
  }
  entries_.push_back({std::move(key), downloaded, entry_total});
}

DownloadTracker::Sums DownloadTracker::sums() const {
  Sums out;
  for (const auto& entry : entries_) {
    out.downloaded = saturating_add(out.downloaded, entry.downloaded);
    out.total = saturating_add(out.total, entry.total);
  }
  for (const auto& format : formats_) {
    const bool started = std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
      return entry.key == format.format_id;
    });
    // Pending streams add their expected size; otherwise a finished 80 MB video would read as 100%
    // while 20 MB of audio is still to come, instead of 80%.
    if (!started) {
      out.total = saturating_add(out.total, format.expected_size);
    }
  }
  return out;
}

double DownloadTracker::overall_fraction() const {
  const auto average = [&] {
    double sum = 0;
    for (const auto& entry : entries_) {
      if (entry.total > 0) {
        sum +=
            std::min(1.0, static_cast<double>(entry.downloaded) / static_cast<double>(entry.total));
      }
    }
    // Counts pending formats as zero progress: one of two streams at half gives 0.25. The 1
    // prevents division by zero when both lists are empty.
    const auto count = std::max({entries_.size(), formats_.size(), std::size_t{1}});
    return std::clamp(sum / static_cast<double>(count), 0.0, 1.0);
  };
  // A pending format of unknown size would be missing from the byte sums and make the fraction too
  // high, so streams are then averaged with equal weight.
  const bool unknown_pending = std::any_of(formats_.begin(), formats_.end(), [&](const auto& f) {
    return f.expected_size == 0 &&
           std::none_of(entries_.begin(), entries_.end(),
                        [&](const auto& entry) { return entry.key == f.format_id; });
  });
  if (unknown_pending) {
    return entries_.empty() ? 0.0 : average();
  }
  const auto totals = sums();
  if (totals.total > 0) {
    return std::min(1.0,
                    static_cast<double>(totals.downloaded) / static_cast<double>(totals.total));
  }
  return average();
}

std::string DownloadTracker::size_text() const {
  const auto totals = sums();
  const auto total = std::max(totals.total, totals.downloaded);
  const double done_mb = static_cast<double>(totals.downloaded) / 1e6;
  if (total > 0) {
    return fmt::format("{:.1f} / {:.1f} MB", done_mb, static_cast<double>(total) / 1e6);
  }
  return fmt::format("{:.1f} MB", done_mb);
}

void handle_downloader_event(const DownloaderEvent& event, DownloadTracker& tracker,
                             std::optional<std::string>& last_file, const ClipProgressSink& sink) {
  if (const auto* file = std::get_if<FinalFileEvent>(&event)) {
    last_file = file->path;
    return;
  }
  if (const auto* post = std::get_if<PostProcessEvent>(&event)) {
    const bool merging = post->name == "Merger" || post->name.starts_with("Fixup") ||
                         post->name.starts_with("FFmpeg");
    if (post->status == "started" && merging) {
      sink("merge", 0.95, "กำลังรวมภาพและเสียง");
    }
    return;
  }
  const auto& progress = std::get<DownloadProgressEvent>(event);
  // Recorded before the interval check, so updates that are not reported still count in the next
  // report.
  tracker.record(progress.format_id, progress.downloaded, progress.total, progress.total_known);
  const auto now = DownloadTracker::Clock::now();
  if (now - tracker.last_report >= kReportInterval || progress.status == "finished") {
    tracker.last_report = now;
    // Downloading spans 0.05 to 0.93, which leaves the merge at 0.95 ahead of it; a half-done
    // download reports 0.49.
    sink("download", 0.05 + 0.88 * tracker.overall_fraction(),
         "กำลังดาวน์โหลด " + tracker.size_text());
  }
}

}  // namespace zorvik::linkimport
