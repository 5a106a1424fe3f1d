/*
 * Downloads a file whose size and SHA-256 are known beforehand, continuing from a part file left
 * by an earlier attempt. The bytes on disk are hashed first, then a ranged request appends the
 * rest and feeds the same running hash, so the final digest covers the whole file without a second
 * read. That hash and the byte count live in one Resume object, which the transfer changes by
 * reference and the final check reads. Interrupted transfers keep the part file for the next call;
 * content shown to be wrong removes it.
 */
#include "core/download_verified.hpp"

#include <unistd.h>

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/core_errors.hpp"
#include "core/download.hpp"
#include "core/http.hpp"
#include "core/jobs.hpp"
#include "core/quiet_fs.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::core {
namespace {

using std::chrono::steady_clock;

constexpr std::size_t kHashBuffer = 1'048'576;
constexpr std::string_view kReadPartContext = "อ่านไฟล์ที่ดาวน์โหลดไว้";

AppError incomplete_error() {
  return app_error_new("download_incomplete", "ดาวน์โหลดยังไม่ครบ ลองใหม่อีกครั้ง ระบบจะดาวน์โหลดต่อจากเดิม");
}

// What is already on disk from an earlier attempt.
struct Resume {
  // Has taken in exactly the first `done` bytes of the part file; both must move together, or a
  // resumed digest would be wrong.
  Sha256 hasher;
  std::uint64_t done = 0;
};

// With an expected size of 1000, a part of 400 bytes resumes at 400, one of 1000 needs no request,
// and one of 1200 cannot be a prefix of the file, so it is deleted and the download starts at
// zero. A missing or empty part, or one that is not a regular file, also starts at zero. Only a
// failure to read the part while hashing is an error.
Result<Resume> resume_from(const std::filesystem::path& part, std::uint64_t expected_size) {
  std::error_code error;
  const auto status = std::filesystem::status(part, error);
  const auto length = !error && std::filesystem::is_regular_file(status)
                          ? std::filesystem::file_size(part, error)
                          : std::uint64_t{0};
  if (error || length == 0) {
    return Resume{};
  }
  if (length > expected_size) {
    remove_quietly(part);
    return Resume{};
  }
  auto digest = sha256_file(part);
  if (!digest) {
    return std::unexpected(app_error_io(kReadPartContext, digest.error()));
  }
  // The byte count comes from the read itself, not from the earlier file size, so it agrees with
  // what the hasher saw.
  return Resume{std::move(digest->hasher), digest->bytes};
}

// One request of the download: what the reply handlers decide and own while the body arrives.
class Transfer {
 public:
  Transfer(std::filesystem::path part, std::string url, std::uint64_t expected_size, Resume& resume,
           const DownloadProgressFn& progress)
      : part_(std::move(part)),
        url_(std::move(url)),
        size_(expected_size),
        resume_(resume),
        progress_(progress) {}

  // Covers every early exit; after finish_body() or close() the handle is already null and this
  // does nothing.
  ~Transfer() { close(); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Chooses between restarting and appending by the reply's status. Returning false stops the
  // transfer, and the reason is left in failure_ or verify_now_ for fetch() to read.
  bool on_head(const http::ResponseHead& head) {
    const char* mode = nullptr;
    if (head.status == 200) {
      // The whole file again, whatever was asked for.
      resume_.done = 0;
      // A server may ignore the Range header and answer 200. The old count and hash are dropped
      // together with the old bytes, which "wb" truncates.
      resume_.hasher = Sha256();
      mode = "wb";
    } else if (head.status == 206 && resume_.done > 0) {
      // Accepted only when a range was asked for, since the hasher already holds the bytes that
      // precede the appended ones. A 206 with nothing on disk ends in the failure branch below.
      mode = "ab";
    } else if (head.status == 416) {
      // Nothing left to send: what is on disk is the whole answer.
      verify_now_ = true;
      return false;
    } else {
      failure_ = error_with_detail(errors::download_failed(),
                                   fmt::format("HTTP {} {}", head.status, url_));
      return false;
    }
    file_ = std::fopen(part_.c_str(), mode);
    if (file_ == nullptr) {
      failure_ = app_error_io(errors::kSaveDownload, last_os_error());
      return false;
    }
    // Backdated past the report interval, so the first piece is reported without waiting.
    last_report_ = steady_clock::now() - std::chrono::seconds(1);
    report();
    return true;
  }

  bool on_piece(std::string_view piece) {
    // Written as a subtraction so that it cannot overflow; done never exceeds size_, so it cannot
    // wrap either. With size 100 and 90 done, a piece of 11 is refused before any of it is
    // written.
    if (piece.size() > size_ - resume_.done) {
      // Closing first empties file_, so the later close() calls find nothing to do. The part is
      // deleted because a file longer than expected cannot be completed by resuming.
      close();
      remove_quietly(part_);
      failure_ = error_with_detail(errors::checksum_mismatch(),
                                   fmt::format("larger than {} bytes", size_));
      return false;
    }
    resume_.hasher.update(piece);
    if (std::fwrite(piece.data(), 1, piece.size(), file_) != piece.size()) {
      failure_ = app_error_io(errors::kSaveDownload, last_os_error());
      return false;
    }
    // Advanced only after the whole piece was written. A failed write ends the attempt, and the
    // next one counts and hashes the file from disk again.
    resume_.done += piece.size();
    const auto now = steady_clock::now();
    if (now - last_report_ >= kDownloadReportInterval && size_ != 0) {
      last_report_ = now;
      report();
    }
    return true;
  }

  // Flushes and closes the part file after the body ended; the error when that failed.
  std::optional<AppError> finish_body() {
    // Taking the handle out first means the destructor cannot close it a second time, whichever
    // way this returns.
    std::FILE* file = std::exchange(file_, nullptr);
    if (file == nullptr) {
      return std::nullopt;
    }
    // The data reaches the disk before the caller renames the part into place.
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // Read before fclose, which may overwrite errno. A flush failure reports this value; when only
    // the close failed, the error is read afresh.
    const auto error = last_os_error();
    if (std::fclose(file) != 0 || !flushed) {
      return app_error_io(errors::kSaveDownload, flushed ? last_os_error() : error);
    }
    return std::nullopt;
  }

  // Keeps what was written for the next attempt; a flush failure changes nothing then.
  void close() {
    if (file_ != nullptr) {
      std::fflush(file_);
      std::fclose(std::exchange(file_, nullptr));
    }
  }

  bool verify_now() const { return verify_now_; }
  std::optional<AppError> take_failure() { return std::exchange(failure_, std::nullopt); }

 private:
  void report() const {
    if (progress_) {
      progress_(resume_.done, size_);
    }
  }

  std::filesystem::path part_;
  std::string url_;
  std::uint64_t size_;
  // Owned by download_verified(), which reads the final count and hash after the transfer is gone.
  Resume& resume_;
  const DownloadProgressFn& progress_;
  std::FILE* file_ = nullptr;
  std::optional<AppError> failure_;
  bool verify_now_ = false;
  steady_clock::time_point last_report_;
};

// Sends one GET (ranged when bytes are on disk) and writes its body to the part file.
Status fetch(const http::Client& client, std::string_view url, const std::filesystem::path& part,
             std::uint64_t expected_size, Resume& resume, const DownloadProgressFn& progress,
             const CancelFlag& cancel) {
  http::Request request;
  request.url = std::string(url);
  request.cancel = cancel;
  if (resume.done > 0) {
    // Byte offsets start at zero, so 400 bytes on disk ask for "bytes=400-", the first one
    // missing.
    request.headers.push_back({"Range", fmt::format("bytes={}-", resume.done)});
  }
  Transfer transfer(part, request.url, expected_size, resume, progress);
  const auto sent = client.stream(
      request, [&](const http::ResponseHead& head) { return transfer.on_head(head); },
      [&](std::string_view piece) { return transfer.on_piece(piece); });
  // A body that ended normally may still be short; the caller compares the size.
  if (sent) {
    if (auto failed = transfer.finish_body()) {
      return std::unexpected(std::move(*failed));
    }
    return {};
  }
  // Must come before the caller can try again: buffered bytes go to the part file, where the next
  // attempt will count them.
  transfer.close();
  using Kind = http::TransportError::Kind;
  switch (sent.error().kind) {
    case Kind::stopped:
      // The handler's stop after a 416 counts as success here, leaving the verdict to the caller's
      // size and digest check.
      if (transfer.verify_now()) {
        return {};
      }
      if (auto failure = transfer.take_failure()) {
        return std::unexpected(std::move(*failure));
      }
      return std::unexpected(download_error(sent.error()));
    case Kind::cancelled:
      return std::unexpected(cancelled_error());
    case Kind::partial_body:
    case Kind::timeout:
    case Kind::failed:
      // The part file stays in place, so the next call resumes from it.
      break;
  }
  return std::unexpected(download_error(sent.error()));
}

}  // namespace

Result<void> download_verified(std::string_view url, const std::filesystem::path& destination,
                               std::uint64_t expected_size, std::string_view expected_sha256,
                               const DownloadProgressFn& progress, const CancelFlag& cancel) {
  auto client = http::http_client(http::ClientProfile::verified_download);
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  return download_verified(**client, url, destination, expected_size, expected_sha256, progress,
                           cancel);
}

Result<void> download_verified(const http::Client& client, std::string_view url,
                               const std::filesystem::path& destination,
                               std::uint64_t expected_size, std::string_view expected_sha256,
                               const DownloadProgressFn& progress, const CancelFlag& cancel) {
  if (destination.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(destination.parent_path(), error);
    if (error) {
      return std::unexpected(app_error_io(errors::kCreateDownloadFolder, error));
    }
  }
  const auto part = part_path(destination);
  auto resume = resume_from(part, expected_size);
  if (!resume) {
    return std::unexpected(std::move(resume.error()));
  }
  // A part that already has the full size skips the network and goes straight to the check.
  if (resume->done < expected_size) {
    if (auto fetched = fetch(client, url, part, expected_size, *resume, progress, cancel);
        !fetched) {
      return fetched;
    }
  }

  // The last pieces may have fallen inside the report interval, so the final count is told here.
  // It comes before the verdict, so a full count does not yet mean success.
  if (expected_size != 0 && progress) {
    progress(resume->done, expected_size);
  }
  const std::string digest = resume->hasher.hex();
  const bool good = resume->done == expected_size && digest.size() == expected_sha256.size() &&
                    ascii_equal_nocase(digest, expected_sha256);
  if (good) {
    remove_quietly(destination);
    if (const auto error = move_into_place(part, destination)) {
      return std::unexpected(app_error_io(errors::kSaveDownload, error));
    }
    return {};
  }
  std::string detail = fmt::format("size {}/{}, sha256 {} expected {}", resume->done, expected_size,
                                   digest, expected_sha256);
  // The body ended early without a transport error. The part is kept, as the message promises that
  // the next try continues.
  if (resume->done < expected_size) {
    return std::unexpected(error_with_detail(incomplete_error(), std::move(detail)));
  }
  // Here the size is right but the digest is not. Keeping the part would make each later call hash
  // the same bytes and fail again without a request.
  remove_quietly(part);
  return std::unexpected(error_with_detail(errors::checksum_mismatch(), std::move(detail)));
}

AppError disk_full_error(std::uint64_t needed_bytes, std::uint64_t free_bytes) {
  // Sizes are in decimal gigabytes: 2,500,000,000 bytes shows as 2.5.
  return app_error_new(
      "disk_full",
      fmt::format("พื้นที่ว่างในเครื่องไม่พอ ต้องใช้อีกประมาณ {:.1f} GB แต่เหลือ {:.1f} GB "
                  "ลบไฟล์ที่ไม่ใช้แล้วลองใหม่",
                  static_cast<double>(needed_bytes) / 1e9, static_cast<double>(free_bytes) / 1e9));
}

// Only a timeout gets its own code; the other transport failures, a connection cut mid-body
// included, become "network".
AppError download_error(const http::TransportError& error) {
  AppError base =
      error.kind == http::TransportError::Kind::timeout
          ? app_error_new("timeout",
                          "การดาวน์โหลดช้าเกินไปหรือหยุดไป ลองใหม่อีกครั้ง ระบบจะดาวน์โหลดต่อจากเดิม")
          : app_error_new("network",
                          "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่ ระบบจะดาวน์โหลดต่อจากเดิม");
  return error_with_detail(std::move(base), error.text);
}

// Returns the hasher still open to more input rather than a finished digest, which lets a resumed
// download carry on from it.
std::expected<FileDigest, std::error_code> sha256_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return std::unexpected(last_os_error());
  }
  FileDigest digest;
  std::vector<char> buffer(kHashBuffer);
  for (;;) {
    const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
    if (read == 0) {
      break;
    }
    digest.hasher.update(std::string_view(buffer.data(), read));
    digest.bytes += read;
  }
  // fread returns 0 both at the end and on an error, so the stream flag tells them apart. The
  // error code is saved before fclose can change it.
  const bool failed = std::ferror(file) != 0;
  const auto error = last_os_error();
  std::fclose(file);
  if (failed) {
    return std::unexpected(error);
  }
  return digest;
}

}  // namespace zorvik::core
