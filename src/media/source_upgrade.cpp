/*
 * Brings a stored source record up to kManifestVersion. A first read without locks answers when
 * there is nothing to do; otherwise the record is read again under the locks and the work runs in
 * a fixed order: still, probe, previews, record. Each step feeds the next, since the still decides
 * which file is probed and the probe decides whether previews are remade. The record is written
 * last, so a run that is cancelled or fails leaves the old version number on disk and a later call
 * starts over.
 */
#include "media/source_upgrade.hpp"

#include "core/quiet_fs.hpp"
#include "core/try.hpp"
#include "media/image_checks.hpp"
#include "media/preview_frames.hpp"
#include "media/probe.hpp"
#include "media/still.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// The code is a C string, so its characters are compared; == would compare addresses.
bool is_cancelled(const core::AppError& error) {
  return std::strcmp(error.code, "cancelled") == 0;
}

// The probe data a photo claims: three seconds of picture without sound.
void apply_photo_defaults(MediaInfo& info) {
  info.duration = 3.0;
  // The negated comparison also catches a NaN rate, which `fps <= 0` would let through.
  if (!(info.fps > 0)) {
    info.fps = 30;
  }
  info.has_audio = false;
  info.audio_codec.reset();
  info.audio_sample_rate.reset();
  info.audio_channels.reset();
}

core::Result<std::optional<UpgradedSource>> upgrade_under_locks(const fs::path& source_folder,
                                                                const core::CancelFlag& cancel) {
  // Read again: an upgrade that held the lock before may have done the work already.
  auto record = read_source_manifest(source_folder);
  if (!record) {
    return std::optional<UpgradedSource>();
  }
  if (record->version >= kManifestVersion) {
    return std::optional<UpgradedSource>(UpgradedSource{std::move(*record), false});
  }
  Manifest manifest = std::move(*record);

  bool made_still = false;
  // A record that already names a still keeps it, and an original that is gone or is no image is
  // not an error here.
  if (!manifest.still && is_image_path(manifest.original_path) &&
      core::is_file(manifest.original_path)) {
    auto still = make_still(manifest.original_path, source_folder, cancel);
    if (!still) {
      if (is_cancelled(still.error())) {
        return std::unexpected(std::move(still.error()));
      }
      // Without a still the photo goes on being decoded from the imported file.
    } else if (*still) {
      // The first star opens the Result, the second the optional name. An empty optional means the
      // photo needs no still and is left as it is.
      manifest.still = std::move(**still);
      made_still = true;
    }
  }

  // Chosen after the still step, so a still made just now is what gets probed and previewed.
  const fs::path input = source_input_path(source_folder, manifest);
  auto probed = probe_media(input, cancel);
  if (!probed) {
    if (is_cancelled(probed.error())) {
      return std::unexpected(std::move(probed.error()));
    }
    // Left unwritten, so a later call tries again.
    return std::optional<UpgradedSource>(UpgradedSource{std::move(manifest), false});
  }
  MediaInfo info = std::move(*probed);
  // A new still counts by itself because turning a picture need not change its size: 4000x3000
  // turned by 180 degrees is still 4000x3000.
  const bool picture_changed =
      made_still || info.width != manifest.info.width || info.height != manifest.info.height;
  const bool input_is_image = is_image_path(input.string());

  if (picture_changed && info.has_video && manifest.poster) {
    const auto suffix = fmt::format("-v{}", kManifestVersion);
    // The grabs of a new picture run side by side, one per processor.
    const PreviewSource previewed{
        .input = input, .info = info, .source_folder = source_folder, .suffix = suffix};
    // A failure returns here, before any old preview is removed and before the record is written.
    auto previews = TRY(input_is_image ? make_image_thumbs(previewed, cancel, 0)
                                       : make_video_thumbs(previewed, cancel, nullptr, 0));
    std::vector<std::string> old_names = manifest.filmstrip;
    old_names.push_back(*manifest.poster);
    for (const auto& name : old_names) {
      // A name the new set uses again now holds a new picture and must survive the cleanup.
      const bool still_used =
          name == previews.poster || std::find(previews.filmstrip.begin(), previews.filmstrip.end(),
                                               name) != previews.filmstrip.end();
      if (!still_used) {
        std::error_code ignored;
        fs::remove(source_folder / name, ignored);
      }
    }
    manifest.poster = std::move(previews.poster);
    manifest.filmstrip = std::move(previews.filmstrip);
  }

  // Moved out before the next line overwrites manifest.info, so the record keeps its path
  // whichever file was probed.
  info.path = std::move(manifest.info.path);
  manifest.info = std::move(info);
  if (input_is_image && manifest.info.has_video) {
    apply_photo_defaults(manifest.info);
  }
  // Raised only on this path; the return after a failed probe keeps the old number, which is what
  // makes a later call try again.
  manifest.version = kManifestVersion;
  TRY(write_source_manifest(source_folder, manifest));
  return std::optional<UpgradedSource>(UpgradedSource{std::move(manifest), picture_changed});
}

// Current records and folders without a record are answered without any lock.
std::optional<std::optional<UpgradedSource>> answer_without_lock(const fs::path& source_folder) {
  auto record = read_source_manifest(source_folder);
  if (!record) {
    return std::optional<UpgradedSource>();
  }
  if (record->version >= kManifestVersion) {
    return std::optional<UpgradedSource>(UpgradedSource{std::move(*record), false});
  }
  // An empty outer optional means an upgrade is due. The first return above differs: its outer
  // optional is filled and the inner one is empty, meaning there is no record.
  return std::nullopt;
}

}  // namespace

core::Result<std::optional<UpgradedSource>> upgrade_source_manifest(const fs::path& source_folder,
                                                                    const core::CancelFlag& cancel,
                                                                    const SourceFolderLock&) {
  if (auto answer = answer_without_lock(source_folder)) {
    return std::move(*answer);
  }
  // Held in a named variable so that it lasts until the work below has returned.
  auto upgrade_lock = TRY(lock_source_upgrade(cancel));
  return upgrade_under_locks(source_folder, cancel);
}

core::Result<std::optional<UpgradedSource>> upgrade_source_manifest(
    const fs::path& source_folder, const core::CancelFlag& cancel) {
  if (auto answer = answer_without_lock(source_folder)) {
    return std::move(*answer);
  }
  auto folder_lock = TRY(lock_source_folder(source_folder, cancel));
  // This overload reads the record once more, so one that was upgraded during the wait for the
  // folder is answered without the upgrade lock.
  return upgrade_source_manifest(source_folder, cancel, folder_lock);
}

}  // namespace zorvik::media
