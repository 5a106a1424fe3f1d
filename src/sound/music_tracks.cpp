/*
 * Fetches one audio file over HTTPS into a folder and finds it there again later. `download_track`
 * makes up to three attempts under one deadline; an attempt opens the reply, checks its head,
 * streams the body into a part file and renames that once its content is recognised.
 * `find_cached_track` applies the same recognition to files already in the folder. The part file
 * has a fixed name and `download_track` takes no lock itself, so a caller has to hold `lock_track`
 * for the same folder and stem throughout the download.
 */
#include "sound/music_tracks.hpp"

#include "catalogue/licence.hpp"
#include "catalogue/pacing.hpp"
#include "core/ascii_text.hpp"
#include "core/core_errors.hpp"
#include "core/file_copy.hpp"
#include "core/http.hpp"
#include "core/http_redirect.hpp"
#include "core/http_service.hpp"
#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "sound/openverse_audio.hpp"
#include "sound/openverse_client.hpp"
#include "sound/sound_texts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// Has to cover every type `sniff_audio_type` can return, because `receive` names the file after
// that type: one missing here would be downloaded but never found again. The order decides which
// file wins when a stem has several.
constexpr std::array<std::string_view, 5> kTrackExtensions = {"mp3", "ogg", "wav", "flac", "m4a"};
// Must stay at 12 or more: with a shorter head `sniff_audio_type` recognises nothing and every
// download would end as `bad_media`.
constexpr std::size_t kKeptHeadBytes = 16;
constexpr std::chrono::milliseconds kTrackReportInterval{250};

core::AppError cancelled_error() {
  return core::app_error_new("cancelled", std::string(texts::kCancelled));
}

// A transfer stopped by the user gets the same `cancelled` error as a cancel between two attempts,
// and that code is not one `worth_retrying` accepts.
core::AppError transport_error(const core::http::TransportError& error) {
  if (error.kind == core::http::TransportError::Kind::cancelled) {
    return cancelled_error();
  }
  return core::http::http_error_to_app(error);
}

// An empty text passes, so an empty content type goes on to the comparison in `check_content_type`
// and is refused there.
bool visible_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

// The refusal of a reply other than 200, its detail "HTTP <status>".
core::AppError status_error(const core::http::ResponseHead& head) {
  core::AppError error;
  if (head.status == 404 || head.status == 410) {
    error = core::app_error_new("not_found", std::string(texts::kTrackGone));
  } else if (head.status == 429) {
    error = openverse_http_error(429, "", catalogue::rate_limit_count(head.header("retry-after")));
  } else {
    error = core::app_error_new("download_failed", std::string(texts::kTrackDownloadFailed));
  }
  // `worth_retrying` reads the status back out of this text, so its form matters: a 503 becomes
  // "HTTP 503" and is tried again, while a 403 has the same `download_failed` code but is not.
  error.detail = "HTTP " + std::to_string(head.status);
  return error;
}

// A content type that does not say audio refuses the reply; none, or one with bytes outside
// visible ASCII, is taken as it comes.
core::Status check_content_type(const core::http::ResponseHead& head) {
  const auto value = head.header("content-type");
  if (!value || !visible_ascii(*value)) {
    return {};
  }
  // Parameters are cut off and case is folded, so "Audio/MPEG; rate=44100" is compared as
  // "audio/mpeg". Without a semicolon `find` gives npos and the whole value is kept.
  const std::string essence = core::ascii_lower(
      core::trim_ascii_space(std::string_view(*value).substr(0, value->find(';'))));
  // The two octet-stream types say nothing about the content, so they pass here and the first
  // bytes decide in `receive`.
  if (essence.starts_with("audio/") || essence == "application/ogg" ||
      essence == "binary/octet-stream" || essence == "application/octet-stream") {
    return {};
  }
  return std::unexpected(core::error_with_detail(
      core::app_error_new("bad_media", std::string(texts::kNotAudioType)), *value));
}

bool worth_retrying(const core::AppError& error) {
  const std::string_view code = error.code;
  return code == "network" || code == "timeout" || code == "download_incomplete" ||
         (code == "download_failed" && error.detail && error.detail->starts_with("HTTP 5"));
}

// The static is built on first use, once even if several threads arrive together, and every later
// call shares it.
core::KeyedLocks& track_locks() {
  static core::KeyedLocks locks;
  return locks;
}

using Until = std::optional<std::chrono::steady_clock::time_point>;

// What is left of the download's deadline for one request (none: no limit); a deadline already
// passed is `timeout` before anything is sent.
core::Result<std::chrono::milliseconds> time_left(const Until& until) {
  if (!until) {
    // Zero means "no limit" to the caller, which is why a spent deadline is an error below and not
    // a zero.
    return std::chrono::milliseconds(0);
  }
  // Rounded up so that any positive remainder still counts: 0.4 ms left becomes 1 ms, where
  // truncation would give 0 and report the timeout early.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
  if (left <= std::chrono::milliseconds(0)) {
    return std::unexpected(core::errors::http_timeout());
  }
  return left;
}

// The reply's head with its body still to read, redirects followed only to the audio hosts.
core::Result<core::http::OpenedReply> open_track(
    const std::shared_ptr<const core::http::Client>& client, std::string url,
    const core::CancelFlag& cancel, const Until& until) {
  const core::http::RedirectRule rule{
      .domains = kOpenverseAudioDomains,
      .refusal = core::app_error_new("invalid_request", std::string(texts::kTrackLinkNotAllowed))};
  // The loop has no bound of its own: it ends with a reply that is not a redirect, with an error,
  // or when `next_hop`, which is given the count, refuses. The time left is worked out anew for
  // each hop, so a chain of redirects shares one deadline.
  for (int hops = 0;; ++hops) {
    const auto left = time_left(until);
    if (!left) {
      return std::unexpected(left.error());
    }
    // The exchange's own limit covers its body: a trickle ends when the deadline does.
    core::http::ServiceRequest request{
        .method = core::http::Method::get, .url = url, .timeout = *left};
    auto opened = core::http::service_open(client, std::move(request), cancel);
    if (!opened) {
      return std::unexpected(transport_error(opened.error().transport));
    }
    if (!core::http::is_redirect(opened->head)) {
      return std::move(*opened);
    }
    auto next = core::http::next_hop(url, opened->head, rule, hops);
    if (!next) {
      return std::unexpected(std::move(next.error()));
    }
    url = std::move(*next);
  }
}

// One try from address to finished file. It holds references and views of the caller's arguments,
// so it must not outlive the call that made it. Nothing carries over to the next try, which starts
// again from the first byte.
class TrackAttempt {
 public:
  TrackAttempt(const fs::path& folder, std::string_view stem, const core::CancelFlag& cancel,
               const core::JobProgress* progress, const Until& until)
      : folder_(folder), stem_(stem), cancel_(cancel), progress_(progress), until_(until) {}

  core::Result<fs::path> run(std::string_view url) {
    // `open_track` applies the host rule to redirect targets only, so the first address has to be
    // checked here, before a folder is made or a request sent.
    if (!core::http::https_host_allowed(url, kOpenverseAudioDomains)) {
      return std::unexpected(
          core::app_error_new("invalid_request", std::string(texts::kTrackLinkNotAllowed)));
    }
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
      return std::unexpected(core::app_error_io(texts::kCreateMusicFolder, error));
    }
    // The client leaves redirects alone so that each new address goes through `next_hop` and its
    // host rule in `open_track`.
    auto client = core::http::http_client(core::http::ClientProfile::general_no_redirect);
    if (!client) {
      return std::unexpected(std::move(client.error()));
    }
    auto opened = open_track(*client, std::string(url), cancel_, until_);
    if (!opened) {
      return std::unexpected(std::move(opened.error()));
    }
    const auto& head = opened->head;
    if (head.status != 200) {
      return std::unexpected(status_error(head));
    }
    if (auto checked = check_content_type(head); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    // Zero stands for a length that was not announced. The cap then rests on the running total
    // alone, the completeness check is skipped and progress is reported only at the end.
    const std::uint64_t expected = head.content_length.value_or(0);
    if (expected > kTrackMaxBytes) {
      return std::unexpected(track_too_large(expected));
    }
    return receive(*opened->body, expected);
  }

 private:
  core::Result<fs::path> receive(core::http::ServiceBody& body, std::uint64_t expected) {
    const fs::path base = folder_ / stem_;
    // The part file of a download that never finished is ours to replace: the track is locked.
    core::remove_quietly(core::fixed_temp_path(base, "part"));
    auto temp = core::TempOutput::create(base, "part", core::TempNaming::fixed);
    if (!temp) {
      return std::unexpected(core::app_error_io(texts::kSaveTrack, temp.error()));
    }
    // There is no O_CREAT because `TempOutput` has already made the file. O_NOFOLLOW makes the
    // open fail if that name is a symbolic link.
    const core::UniqueFd out(::open(temp->path().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!out) {
      return std::unexpected(core::app_error_io(texts::kSaveTrack, core::last_os_error()));
    }
    std::string head_bytes;
    std::uint64_t total = 0;
    auto last_report = std::chrono::steady_clock::now();
    while (true) {
      auto piece = body.next_chunk();
      if (!piece && piece.error().kind == core::http::TransportError::Kind::partial_body) {
        break;  // fewer bytes than announced: told below
      }
      if (!piece) {
        return std::unexpected(transport_error(piece.error()));
      }
      // The outer layer of a piece carries an error; an empty inner one marks the regular end of
      // the body.
      if (!*piece) {
        break;
      }
      const std::string& bytes = **piece;
      total += bytes.size();
      // Tested before the write, so the part file never grows past the cap even when no length was
      // announced.
      if (total > kTrackMaxBytes) {
        return std::unexpected(track_too_large(total));
      }
      // Chunks may be of any size, so the head is gathered across them: a first chunk of 10 bytes
      // leaves room for 6 from the next.
      if (head_bytes.size() < kKeptHeadBytes) {
        head_bytes.append(bytes, 0, kKeptHeadBytes - head_bytes.size());
      }
      if (const auto error = core::write_all(out.get(), bytes)) {
        return std::unexpected(core::app_error_io(texts::kSaveTrack, error));
      }
      const auto now = std::chrono::steady_clock::now();
      if (now - last_report >= kTrackReportInterval) {
        last_report = now;
        if (expected > 0) {
          report(total, expected);
        }
      }
    }
    // Synced before the rename, so that a crash does not leave the track's final name on content
    // that had not reached the disk.
    if (::fsync(out.get()) != 0) {
      return std::unexpected(core::app_error_io(texts::kSaveTrack, core::last_os_error()));
    }
    // With 5000000 bytes announced and 4200000 received, the detail reads "4200000/5000000 bytes";
    // `worth_retrying` accepts this code.
    if (expected > 0 && total != expected) {
      return std::unexpected(core::error_with_detail(
          core::app_error_new("download_incomplete", std::string(texts::kTrackIncomplete)),
          std::to_string(total) + "/" + std::to_string(expected) + " bytes"));
    }
    const auto type = sniff_audio_type(head_bytes);
    if (!type) {
      return std::unexpected(core::app_error_new("bad_media", std::string(texts::kNotAudioFile)));
    }
    if (std::max(total, expected) > 0) {
      report(total, std::max(total, expected));
    }
    const fs::path track = folder_ / (std::string(stem_) + "." + std::string(*type));
    // A failed move leaves no file under the track's name; the part file goes with `temp`.
    if (const auto error = temp->commit_as(track)) {
      return std::unexpected(core::app_error_io(texts::kSaveTrack, error));
    }
    return track;
  }

  void report(std::uint64_t received, std::uint64_t of) const {
    if (progress_ != nullptr) {
      // `of` must not be zero, which both callers check first. The share is capped at 1 in case
      // more arrives than was announced; 30 MB of 120 MB gives 5 + 90 * 0.25 = 27.5.
      const double share = std::min(1.0, static_cast<double>(received) / static_cast<double>(of));
      progress_->report("download", 5 + 90 * share);
    }
  }

  const fs::path& folder_;
  std::string_view stem_;
  const core::CancelFlag& cancel_;
  const core::JobProgress* progress_;
  const Until& until_;
};

}  // namespace

// Only a UUID gets into the file name, which keeps path separators out of it. Lowering the letters
// gives two spellings of one identifier the same file and the same lock.
core::Result<std::string> openverse_file_stem(std::string_view id) {
  if (!catalogue::is_uuid(id)) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kBadTrackId)));
  }
  return "openverse-" + core::ascii_lower(id);
}

std::optional<fs::path> find_cached_track(const fs::path& folder, std::string_view stem) {
  for (const std::string_view extension : kTrackExtensions) {
    const fs::path file = folder / (std::string(stem) + "." + std::string(extension));
    // O_NONBLOCK keeps the open from hanging if the name turns out to be a FIFO without a writer.
    const core::UniqueFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in) {
      continue;
    }
    std::array<char, 12> head{};
    std::size_t got = 0;
    // `read` may return less than was asked for, so it is repeated until 12 bytes are in. A
    // shorter file is passed over and the next extension tried.
    while (got < head.size()) {
      const ssize_t n = ::read(in.get(), head.data() + got, head.size() - got);
      if (n <= 0) {
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (got == head.size() && sniff_audio_type(std::string_view(head.data(), head.size()))) {
      return file;
    }
  }
  return std::nullopt;
}

core::Result<core::KeyedLockGuard> lock_track(const fs::path& base,
                                              const core::CancelFlag& cancel) {
  return track_locks().lock_path(base, cancel);
}

void sleep_track_retry(std::chrono::milliseconds wait) {
  std::this_thread::sleep_for(wait);
}

core::Result<fs::path> download_track(std::string_view url, const fs::path& folder,
                                      std::string_view stem, const core::CancelFlag& cancel,
                                      const core::JobProgress* progress, const TrackRetryWait& wait,
                                      std::chrono::milliseconds deadline) {
  // Fixed once, before the first attempt, as a point on the steady clock, so retries do not extend
  // it and changes to the system time do not move it.
  const Until until = deadline > std::chrono::milliseconds(0)
                          ? Until(std::chrono::steady_clock::now() + deadline)
                          : std::nullopt;
  for (int attempt = 1;; ++attempt) {
    auto track = TrackAttempt(folder, stem, cancel, progress, until).run(url);
    if (track || attempt == kTrackDownloadAttempts || !worth_retrying(track.error())) {
      return track;
    }
    // A deadline spent, or a cancel during the wait, is no reason for another attempt.
    if (!time_left(until)) {
      // The attempt's own error is returned, not the one from `time_left`, so the caller learns
      // what actually failed.
      return track;
    }
    // If the deadline passes during this wait, the next attempt ends in `time_left` with `timeout`
    // before it sends a request.
    wait(kTrackRetryStep * attempt);
    if (cancel.is_set()) {
      return std::unexpected(cancelled_error());
    }
  }
}

}  // namespace zorvik::sound
