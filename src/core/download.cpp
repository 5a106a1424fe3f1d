#include "core/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/core_errors.hpp"
#include "core/http_redirect.hpp"
#include "core/quiet_fs.hpp"
#include "core/sha256.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace zorvik::core {
namespace {

using std::chrono::steady_clock;

// One run of the flow: what the reply handlers learn and own while the body arrives.
class DownloadRun {
 public:
  DownloadRun(std::filesystem::path part, std::uint64_t cap, const DownloadReport& report)
      : part_(std::move(part)), cap_(cap), report_(report) {}

  ~DownloadRun() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  DownloadRun(const DownloadRun&) = delete;
  DownloadRun& operator=(const DownloadRun&) = delete;

  // Checks the status and declared length, then opens the part file.
  bool on_head(const http::ResponseHead& head) {
    if (head.status != 200) {
      failure_ = error_with_detail(errors::download_failed(), fmt::format("HTTP {}", head.status));
      return false;
    }
    declared_ = head.content_length.value_or(0);
    if (declared_ > cap_) {
      failure_ = too_large_error(cap_, declared_);
      return false;
    }
    // Never through a link: one left at the part's name (in a project folder, say) would lead
    // the body anywhere, and the rename would then put the link itself in the target's place.
    const int fd =
        ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file_ == nullptr) {
      failure_ = app_error_io(errors::kSaveDownload, last_os_error());
      if (fd >= 0) {
        ::close(fd);
      }
      return false;
    }
    part_created_ = true;
    // The first piece is told at once, so a caller sees bytes arrive without waiting.
    last_report_ = steady_clock::now() - std::chrono::seconds(1);
    tell(false);
    return true;
  }

  bool on_piece(std::string_view piece) {
    received_ += piece.size();
    if (received_ > cap_) {
      failure_ = too_large_error(cap_, received_);
      return false;
    }
    sha_.update(piece);
    if (std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) {
      failure_ = app_error_io(errors::kSaveDownload, last_os_error());
      return false;
    }
    const auto now = steady_clock::now();
    if (now - last_report_ >= kDownloadReportInterval) {
      tell(false);
      last_report_ = now;
    }
    return true;
  }

  // Steps after the body: close, last report, length and digest checks, rename into place.
  Result<DownloadResult> finish(const std::filesystem::path& target,
                                const std::optional<std::string>& expected_sha256) {
    std::FILE* file = std::exchange(file_, nullptr);
    // Flushed to the disk before the rename, so a crash right after it never leaves a short
    // file under the target's name.
    const bool flushed = file != nullptr && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    if (file == nullptr || std::fclose(file) != 0 || !flushed) {
      const auto error = last_os_error();
      return fail(app_error_io(errors::kSaveDownload, error));
    }
    tell(true);

    std::string digest = sha_.hex();
    if (declared_ > 0 && received_ != declared_) {
      return fail(error_with_detail(errors::download_incomplete(),
                                    fmt::format("{}/{} bytes", received_, declared_)));
    }
    if (expected_sha256 && !ascii_equal_nocase(*expected_sha256, digest)) {
      return fail(
          error_with_detail(errors::checksum_mismatch(),
                            fmt::format("sha256 {} expected {}", digest, *expected_sha256)));
    }
    // One rename over the target: at every instant either the old or the new file is there.
    // When it fails the verified part file stays for the caller to look at.
    if (const auto error = move_into_place(part_, target)) {
      return std::unexpected(app_error_io(errors::kSaveDownload, error));
    }
    return DownloadResult{received_, std::move(digest)};
  }

  // Ends the run with `error`, leaving no part file behind.
  std::unexpected<AppError> fail(AppError error) {
    if (file_ != nullptr) {
      std::fclose(std::exchange(file_, nullptr));
    }
    if (part_created_) {
      remove_quietly(part_);
    }
    return std::unexpected(std::move(error));
  }

  // Why a handler stopped the transfer. Only the handlers above stop it, each recording why
  // first, so the failure is always there.
  AppError take_failure() { return std::move(failure_).value(); }

  bool part_created() const { return part_created_; }
  std::uint64_t declared() const { return declared_; }

 private:
  void tell(bool last) const {
    if (report_) {
      report_(received_, declared_, last);
    }
  }

  std::filesystem::path part_;
  std::uint64_t cap_;
  const DownloadReport& report_;
  std::optional<AppError> failure_;
  std::uint64_t declared_ = 0;
  std::uint64_t received_ = 0;
  std::FILE* file_ = nullptr;
  bool part_created_ = false;
  Sha256 sha_;
  steady_clock::time_point last_report_;
};

// `download_to_file`'s reports: phase "download", never above 99, with `expected_size` as the
// denominator while the reply declares no length.
DownloadReport percent_reports(const JobProgress& progress, std::uint64_t expected_size) {
  const std::uint64_t fallback = std::max<std::uint64_t>(expected_size, 1);
  return [&progress, fallback](std::uint64_t received, std::uint64_t declared, bool last) {
    std::uint64_t denominator = last ? std::max(declared, received) : declared;
    if (denominator == 0) {
      denominator = fallback;
    }
    progress.report("download", std::min(99.0, static_cast<double>(received) /
                                                   static_cast<double>(denominator) * 100));
  };
}

Status create_parent(const std::filesystem::path& target) {
  if (!target.has_parent_path()) {
    return {};
  }
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) {
    return std::unexpected(app_error_io(errors::kCreateDownloadFolder, error));
  }
  return {};
}

Result<DownloadResult> run_download(const http::Client& client, std::string_view url,
                                    const std::filesystem::path& target,
                                    const DownloadOptions& options) {
  DownloadRun run(part_path(target), options.cap_bytes, options.report);
  std::optional<AppError> refused;
  const http::RedirectWalk walk{
      .prepare = [&](const std::string&, int) -> std::optional<http::Hop> {
        http::Request request;
        request.cancel = options.cancel;
        if (options.deadline) {
          // What is left of the deadline is this hop's limit; one already passed still sends
          // the hop, which then times out at once.
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(
              *options.deadline - std::chrono::steady_clock::now());
          request.total_timeout = std::max(left, std::chrono::milliseconds(1));
        }
        return http::Hop{&client, std::move(request)};
      },
      .redirects =
          [&](const http::ResponseHead& head) {
            return options.redirects != nullptr && http::is_redirect(head);
          },
      .next = [&](const std::string& current, const http::ResponseHead& head,
                  int index) -> std::optional<std::string> {
        auto next = http::next_hop(current, head, *options.redirects, index);
        if (!next) {
          refused = std::move(next.error());
          return std::nullopt;
        }
        return std::move(*next);
      },
  };
  const auto end = http::follow_redirects(
      std::string(url), walk, [&](const http::ResponseHead& head) { return run.on_head(head); },
      [&](std::string_view piece) { return run.on_piece(piece); });
  if (refused) {
    return run.fail(std::move(*refused));
  }
  if (end.error) {
    using Kind = http::TransportError::Kind;
    switch (end.error->kind) {
      case Kind::stopped:
        return run.fail(run.take_failure());
      case Kind::cancelled:
        return run.fail(cancelled_error());
      case Kind::partial_body:
        // The connection closed before the declared length: the length check below names
        // what arrived, which says more than a generic network failure.
        if (run.part_created() && run.declared() > 0) {
          break;
        }
        return run.fail(http::http_error_to_app(*end.error));
      case Kind::timeout:
      case Kind::failed:
        return run.fail(http::http_error_to_app(*end.error));
    }
  }
  return run.finish(target, options.expected_sha256);
}

}  // namespace

AppError too_large_error(std::uint64_t limit_bytes, std::uint64_t actual_bytes) {
  return error_with_detail(errors::too_large(limit_bytes), fmt::format("{} bytes", actual_bytes));
}

Result<DownloadResult> download_to_file(std::string_view url, const std::filesystem::path& target,
                                        std::uint64_t cap_bytes,
                                        std::optional<std::string_view> expected_sha256,
                                        std::uint64_t expected_size, const JobProgress& progress,
                                        const CancelFlag& cancel) {
  if (auto created = create_parent(target); !created) {
    return std::unexpected(std::move(created.error()));
  }
  auto client = http::http_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  return download_to_file(**client, url, target, cap_bytes, expected_sha256, expected_size,
                          progress, cancel);
}

Result<DownloadResult> download_to_file(const http::Client& client, std::string_view url,
                                        const std::filesystem::path& target,
                                        std::uint64_t cap_bytes,
                                        std::optional<std::string_view> expected_sha256,
                                        std::uint64_t expected_size, const JobProgress& progress,
                                        const CancelFlag& cancel) {
  const DownloadOptions options{
      .cap_bytes = cap_bytes,
      .expected_sha256 =
          expected_sha256 ? std::optional<std::string>(*expected_sha256) : std::nullopt,
      .report = percent_reports(progress, expected_size),
      .cancel = cancel};
  return download_file(client, url, target, options);
}

Result<DownloadResult> download_file(const http::Client& client, std::string_view url,
                                     const std::filesystem::path& target,
                                     const DownloadOptions& options) {
  if (auto created = create_parent(target); !created) {
    return std::unexpected(std::move(created.error()));
  }
  return run_download(client, url, target, options);
}

}  // namespace zorvik::core
