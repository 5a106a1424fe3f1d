// The clip downloader's output lines during a download, read as events, and the job progress they
// make: bytes per stream (video and audio arrive as separate streams before the merge), an
// overall fraction and a Thai megabyte text.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorvik::linkimport {

// Phase, fraction 0..1, optional message.
using ClipProgressSink =
    std::function<void(std::string_view phase, double fraction, std::optional<std::string>)>;

// One stream the download is expected to fetch.
struct ClipFormat {
  std::string format_id;
  std::uint64_t expected_size = 0;
};

struct DownloadProgressEvent {
  std::string status;
  std::uint64_t downloaded = 0;
  std::uint64_t total = 0;
  bool total_known = false;
  std::string format_id;
};
struct PostProcessEvent {
  std::string status;
  std::string name;
};
struct FinalFileEvent {
  std::string path;
};
using DownloaderEvent = std::variant<DownloadProgressEvent, PostProcessEvent, FinalFileEvent>;

std::optional<DownloaderEvent> parse_downloader_line(std::string_view line);

// A byte count given as a number: 0 for a negative or not-a-number value, the largest count from
// 2^64 on, else the whole part.
std::uint64_t saturating_count(double value);

// `a + b`, or the largest count when the sum does not fit.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

// "12.34MiB", "~ 5.0 MB" and the like, in bytes.
std::optional<std::uint64_t> parse_size_text(std::string_view text);

struct StreamProgress {
  std::string key;
  std::uint64_t downloaded = 0;
  std::uint64_t total = 0;
};

class DownloadTracker {
 public:
  using Clock = std::chrono::steady_clock;
  explicit DownloadTracker(std::vector<ClipFormat> formats);

  void record(std::string_view format_id, std::uint64_t downloaded, std::uint64_t total,
              bool known);
  struct Sums {
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
  };
  Sums sums() const;
  double overall_fraction() const;
  // "5.0 / 10.0 MB", or "5.0 MB" while no total is known.
  std::string size_text() const;

  const std::vector<StreamProgress>& entries() const { return entries_; }
  Clock::time_point last_report;

 private:
  std::vector<ClipFormat> formats_;
  std::vector<StreamProgress> entries_;
};

// Applies one event: a final file becomes `last_file`, a merge or fix-up start reports "merge",
// download progress is recorded and reported as "download" (at most every 0.25 s, and always
// for "finished").
void handle_downloader_event(const DownloaderEvent& event, DownloadTracker& tracker,
                             std::optional<std::string>& last_file, const ClipProgressSink& sink);

}  // namespace zorvik::linkimport
