#include "media/project_thumb.hpp"

#include "core/cancel.hpp"
#include "core/checked_file.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "files/beneath.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/media_errors.hpp"
#include "media/preview_frames.hpp"
#include "media/probe.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStemChars = 48;

// Whole seconds since 1970 of a file's modification time; 0 before 1970.
std::uint64_t mtime_secs(const struct stat& metadata) {
  return metadata.st_mtim.tv_sec > 0 ? static_cast<std::uint64_t>(metadata.st_mtim.tv_sec) : 0;
}

void delete_stale(const files::FolderBeneath& folder, const std::string& prefix,
                  const std::string& keep) {
  std::error_code error;
  fs::directory_iterator it(folder.path(), error);
  if (error) {
    return;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      return;
    }
    const auto file_name = it->path().filename();
    const std::string name = storage::path_text(file_name);
    if (name.starts_with(prefix) && name != keep) {
      ::unlinkat(folder.fd(), file_name.c_str(), 0);  // a failure leaves one stale picture
    }
  }
}

}  // namespace

std::string project_thumb_stem(const fs::path& video) {
  const std::string name = core::utf8_lossy(video.filename().native());
  // The last extension goes; a name whose only dot leads keeps it all.
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string stem;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < base.size() && chars < kStemChars; ++chars) {
    const auto byte = static_cast<unsigned char>(base[at]);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '-';
    stem += kept ? static_cast<char>(byte) : '_';
    // One "_" per character: skip the continuation bytes of a multi-byte character.
    ++at;
    while (at < base.size() && (static_cast<unsigned char>(base[at]) & 0xC0) == 0x80) {
      ++at;
    }
  }
  return stem.empty() ? "render" : stem;
}

std::string project_thumb_name(std::string_view stem, std::uint64_t size_bytes,
                               std::uint64_t mtime_secs) {
  return fmt::format("thumb-{}-{}-{}.jpg", stem, size_bytes, mtime_secs);
}

core::Result<std::optional<std::string>> make_project_thumb(const fs::path& project,
                                                            const std::optional<std::string>& video,
                                                            std::optional<double> at,
                                                            std::chrono::milliseconds limit) {
  if (!video || core::is_blank(*video)) {
    return std::optional<std::string>();
  }
  const fs::path video_path(*video);
  std::error_code error;
  if (!fs::is_regular_file(video_path, error)) {
    return std::optional<std::string>();
  }
  // Opened once through the project's folder: the file measured, and the one ffmpeg reads
  // through this descriptor, is the one inside it, whatever is renamed over its name meanwhile.
  const auto opened = core::open_checked_file(project, video_path);
  if (!opened) {
    return std::unexpected(video_outside_project_error());
  }
  const struct stat& metadata = opened->info;
  const std::string stem = project_thumb_stem(video_path);
  const std::string name =
      project_thumb_name(stem, static_cast<std::uint64_t>(metadata.st_size), mtime_secs(metadata));
  // Pictures are made and old ones deleted in this folder, so it must not lead out of the project.
  auto folder = files::open_folder_beneath(project, fs::path("render") / "thumbs", true);
  if (!folder) {
    return std::unexpected(files::folder_beneath_error(folder.error(), kThumbFolderContext));
  }
  const fs::path thumb = folder->path() / name;
  if (files::is_regular_file_in(*folder, name)) {
    return std::optional<std::string>(storage::path_text(thumb));
  }
  delete_stale(*folder, "thumb-" + stem + "-", name);

  double seek = 0;
  if (at && std::isfinite(*at) && *at > 0) {
    seek = std::min(*at, 3600.0);
  }
  // Nobody outside can cancel a card picture; the time limit ends a grab that hangs.
  const core::CancelFlag nobody_cancels;
  const GrabDeadline deadline{std::chrono::steady_clock::now() + limit,
                              ffmpeg_failed_error(kProjectThumbStep, "timeout")};
  // The video may be a user's camcorder file: its container decides how the grab seeks. A probe
  // that cannot tell leaves the grab seeking early, which suits every container.
  const auto file = InputFile::opened(opened->fd.get());
  const auto probed = probe_media(file, video_path, nobody_cancels);
  const std::optional<std::string> format_name = probed ? probed->format_name : std::nullopt;
  TRY(extract_frame_jpeg(file, "scale=480:480:force_original_aspect_ratio=decrease", thumb, seek,
                         format_name, nobody_cancels, deadline));
  return std::optional<std::string>(storage::path_text(thumb));
}

}  // namespace zorvik::media
