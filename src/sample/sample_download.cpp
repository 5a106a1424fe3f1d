/*
 * Fetches a sample file into the project's sample folder and answers its path. The request's
 * address, name, hash and size are checked before the disk or the network is touched. A file
 * already in place with the right hash is kept; otherwise the download runs inside the job runner
 * that the caller passes in, which supplies progress and cancellation.
 */
#include "sample/sample_download.hpp"

#include "core/ascii_text.hpp"
#include "core/asset_scope.hpp"
#include "core/download.hpp"
#include "core/http_redirect.hpp"
#include "core/jobs.hpp"
#include "core/sha256.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/project_files.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace zorvik::sample {
namespace {

constexpr char kNotAllowedMessage[] = "ลิงก์ไฟล์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ";

// The name becomes part of a path, so slashes, capitals and a leading dot are refused:
// "clip-1.mp4" passes, while "a/b.jpg", "Clip.mp4" and ".mp4" do not.
bool is_sample_file_name(std::string_view name) {
  if (name.size() < 4 || name.size() > 80 || name.starts_with('.') ||
      !(name.ends_with(".mp4") || name.ends_with(".jpg"))) {
    return false;
  }
  return std::ranges::all_of(name, [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
  });
}

}  // namespace

bool is_sha256_hex(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char ch) {
           return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
         });
}

// When no digest can be had, the answer is false, and sample_download fetches the file. Case is
// ignored because is_sha256_hex accepts both.
bool file_sha256_matches(const std::filesystem::path& path, std::string_view expected) {
  const auto digest = core::sha256_file_hex(path);
  return digest && core::ascii_equal_nocase(*digest, expected);
}

core::Result<std::string> sample_download(const SampleDownloadRequest& request,
                                          const SampleFetchJob& as_job) {
  if (!core::http::https_host_allowed(request.url, sample_allowed_hosts())) {
    return std::unexpected(core::app_error_new("invalid_request", kNotAllowedMessage));
  }
  if (!is_sample_file_name(request.file)) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("bad_path", "ชื่อไฟล์ตัวอย่างไม่ถูกต้อง"), request.file));
  }
  if (!is_sha256_hex(request.sha256)) {
    return std::unexpected(core::app_error_new("bad_index", "ข้อมูลไฟล์ตัวอย่างไม่ครบ (sha256)"));
  }
  if (request.bytes < 1 || request.bytes > kSampleMaxBytes) {
    return std::unexpected(
        core::error_with_detail(core::app_error_new("too_large", "ไฟล์ตัวอย่างใหญ่เกินกำหนด"),
                                fmt::format("{} bytes", request.bytes)));
  }
  auto project = TRY(files::require_project_dir(request.project_dir));
  // The download lands in this folder, so it must not lead out of the project.
  auto folder = TRY(files::checked_folder_beneath(project, "sample", true, "สร้างโฟลเดอร์ดาวน์โหลด"));
  // The name holds no slash by now, so this is an entry directly inside the folder.
  const auto target = folder / request.file;
  if (!file_sha256_matches(target, request.sha256)) {
    // The lambda captures by reference, so as_job must have finished with it by the time it
    // returns.
    TRY(as_job(project, [&](const core::JobContext& job) -> core::Status {
      // Each hop of a redirect is checked here, so the client leaves them all to us.
      auto client = TRY(core::http::http_client(core::http::ClientProfile::general_no_redirect));
      const core::http::RedirectRule rule{
          .domains = sample_allowed_hosts(),
          .refusal = core::app_error_new("invalid_request", kNotAllowedMessage)};
      auto final_url = TRY(core::http::resolve_final_url(*client, request.url, rule, job.cancel));
      TRY(core::download_to_file(*client, final_url, target, kSampleMaxBytes, request.sha256,
                                 request.bytes, job.progress, job.cancel));
      job.progress.report("done", 100);
      return {};
    }));
  }
  // Reached only after a hash match or a job that succeeded, so a failed download adds nothing to
  // the scope.
  core::asset_scope_allow_file(target);
  return storage::path_text(target);
}

}  // namespace zorvik::sample
