/*
 * Brings a stock hit into a project's broll folder and records its credit. broll_download checks
 * the request, picks a rendition, makes the folder and takes a lock before handing over to
 * download_clip or download_photo. Both reuse a file that passes its check and download it
 * otherwise; a photo that is not wanted as a still then goes through motion_clip, which encodes a
 * video from it. Both paths end in record_and_finish, so a reused file is credited too. Access for
 * the web view is granted last, after the credit has been saved.
 */
#include "broll/stock_download.hpp"

#include "broll/broll_texts.hpp"
#include "broll/motion_clip.hpp"
#include "broll/preview.hpp"
#include "broll/stock_fetch.hpp"
#include "broll/stock_sources.hpp"
#include "core/asset_scope.hpp"
#include "core/core_errors.hpp"
#include "core/keyed_lock.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/temp_output.hpp"
#include "files/beneath.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/image_checks.hpp"
#include "media/probe.hpp"
#include "storage/path_text.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::broll {
namespace {

// These shares lay out the progress scale. A clip or a still fills 0 to 95 while it downloads. A
// photo to be animated stops at 40, because the encode reports 45 to 95; the check reports 96 and
// the end 100.
constexpr double kClipDownloadShare = 95;
constexpr double kPhotoStillShare = 95;
constexpr double kPhotoMotionShare = 40;
// Sits just above 30, so 29.97 and 30 fps count as normal while 50 and 60 count as high.
constexpr double kHighRateFps = 31.0;

// Shared by all downloads in the process, so two jobs for the same file meet at the same lock.
core::KeyedLocks& download_locks() {
  static core::KeyedLocks locks;
  return locks;
}

// A rendition that does not state its rate counts as normal and is not held back in a tie.
bool is_high_rate(const VideoFile& file) {
  return file.fps && *file.fps > kHighRateFps;
}

// Comparing the short side treats both orientations alike: 1920x1080 and 1080x1920 are both 1080.
std::uint32_t short_side(const VideoFile& file) {
  return std::min(file.width, file.height);
}

// The download's reports while the body arrives: phase "download" within the share, only when
// the reply declares its length, and once at the end.
core::DownloadReport share_reports(const core::JobProgress& progress, double share) {
  // The callback keeps a reference to progress, so the job must outlive it. It is used within
  // download_rendition, whose caller holds the job.
  return [&progress, share](std::uint64_t received, std::uint64_t declared, bool last) {
    if (!last) {
      if (declared > 0) {
        // With a share of 95, 5 MB received of 20 MB declared reports 23.75. The cap at 1 keeps
        // the figure within the share when more arrives than was declared.
        progress.report("download", share * std::min(1.0, static_cast<double>(received) /
                                                              static_cast<double>(declared)));
      }
      return;
    }
    // Taking the larger count makes an undeclared length (0) finish at the full share, and a body
    // longer than declared does not exceed it. An empty body reports nothing, which also avoids
    // dividing by zero.
    const std::uint64_t whole = std::max(declared, received);
    if (whole > 0) {
      progress.report("download",
                      share * static_cast<double>(received) / static_cast<double>(whole));
    }
  };
}

core::Status download_rendition(const BrollResult& hit, const VideoFile& rendition,
                                const std::filesystem::path& target, std::uint64_t cap,
                                double share, const core::JobContext& job) {
  // The hosts come from the hit's provider, so a link is fetched under the rules of the catalogue
  // it claims to come from.
  auto domains = broll_source_hosts(hit.provider);
  if (!domains) {
    return std::unexpected(std::move(domains.error()));
  }
  const StockFetch fetch{.domains = *domains,
                         .refusal_message = texts::kLinkNotAllowed,
                         .cap_bytes = cap,
                         .report = share_reports(job.progress, share),
                         .cancel = job.cancel};
  return fetch_stock_file(rendition.link, target, fetch);
}

// A failed probe, a cancelled one and a file without a video stream all become nullopt. A caller
// that must tell a cancel from a bad file has to check the flag itself.
std::optional<media::MediaInfo> video_probe(const std::filesystem::path& file,
                                            const core::CancelFlag& cancel) {
  auto info = media::probe_media(file, cancel);
  if (!info || !info->has_video) {
    return std::nullopt;
  }
  return std::move(*info);
}

// A size that cannot be read becomes 0, so a photo already saved does not fail for want of this
// number.
std::uint64_t file_size_or_zero(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

// The paths of one file of the hit: as the reply names it and where it lies.
struct HitFile {
  std::string rel;
  std::filesystem::path path;
};

HitFile hit_file(const std::filesystem::path& project, std::string rel) {
  // The path is built before rel is moved into the result; the other order would join an emptied
  // name.
  std::filesystem::path path = project / rel;
  return {std::move(rel), std::move(path)};
}

// The values describe the file on disk. They can differ from what the catalogue listed for the
// hit.
void fill_from_probe(BrollDownloadReply& reply, const media::MediaInfo& info) {
  reply.width = info.width;
  reply.height = info.height;
  reply.duration_sec = info.duration;
  reply.video_codec = info.video_codec;
  reply.size = info.size;
}

// Saving the credit is part of success: if it fails, the caller gets the error and no "done"
// report, though the media file stays on disk. For a motion clip, file_rel names the source photo
// and motion_rel the encoded video.
core::Result<BrollDownloadReply> record_and_finish(const std::filesystem::path& project,
                                                   BrollDownloadReply reply, const BrollResult& hit,
                                                   const std::string& file_rel,
                                                   std::optional<std::string> motion_rel,
                                                   const core::JobContext& job) {
  reply.credit = credit_from_result(hit, file_rel, std::move(motion_rel));
  const auto context =
      hit.kind == MediaKind::image ? texts::kSavePhotoCredit : texts::kSaveClipCredit;
  if (auto added = append_broll_credit(project, reply.credit, context, job.cancel); !added) {
    return std::unexpected(std::move(added.error()));
  }
  job.progress.report("done", 100, std::string(texts::kDone));
  return reply;
}

core::Result<BrollDownloadReply> download_clip(const std::filesystem::path& project,
                                               const BrollResult& hit, const VideoFile& rendition,
                                               const core::JobContext& job) {
  const HitFile clip = hit_file(project, clip_rel_name(hit));
  BrollDownloadReply reply;
  reply.path = storage::path_text(clip.path);
  reply.rel_path = clip.rel;
  reply.kind = MediaKind::video;
  std::optional<media::MediaInfo> info;
  // An existing file is trusted only after it probes as video, so a damaged leftover leads to a
  // new download instead of being returned.
  if (core::is_file(clip.path)) {
    info = video_probe(clip.path, job.cancel);
  }
  reply.cached = info.has_value();
  if (!info) {
    job.progress.report("download", 0, std::string(texts::kDownloadingClip));
    if (auto fetched =
            download_rendition(hit, rendition, clip.path, kClipMaxBytes, kClipDownloadShare, job);
        !fetched) {
      return std::unexpected(std::move(fetched.error()));
    }
    job.progress.report("probe", 96, std::string(texts::kCheckingFile));
    info = video_probe(clip.path, job.cancel);
    if (!info) {
      // A cancel also makes the probe come back empty. Checking the flag first reports the cancel
      // as such and spares a good download from being deleted as bad_media.
      if (auto stop = core::check_cancelled(job.cancel); !stop) {
        return std::unexpected(std::move(stop.error()));
      }
      // Removed so that the rejected file does not stay in the project under the clip's name.
      core::remove_quietly(clip.path);
      return std::unexpected(core::app_error_new("bad_media", std::string(texts::kClipNotVideo)));
    }
  }
  fill_from_probe(reply, *info);
  return record_and_finish(project, std::move(reply), hit, clip.rel, std::nullopt, job);
}

// The motion clip of the photo: reused when one of its name probes as a video, else encoded.
// Answers its probe and whether it was reused.
core::Result<std::pair<media::MediaInfo, bool>> motion_clip(const std::filesystem::path& project,
                                                            const HitFile& photo,
                                                            const HitFile& motion,
                                                            const OutputSize& output,
                                                            const core::JobContext& job) {
  // An existing clip that does not probe as video is not deleted here; the commit of the new
  // encode puts the finished file at that name.
  if (core::is_file(motion.path)) {
    if (auto info = video_probe(motion.path, job.cancel)) {
      return std::pair{std::move(*info), true};
    }
  }
  job.progress.report("motion", 45, std::string(texts::kMakingMotion));
  // A temporary output of this call's own, made and renamed inside the broll folder as opened
  // beneath the project: ffmpeg overwrites its output, so a shared fixed name would let another
  // call's encode, or a link left at that name, meet this one.
  auto folder = files::open_folder_beneath(project, "broll", true);
  if (!folder) {
    return std::unexpected(
        files::folder_beneath_error(folder.error(), core::errors::kCreateDownloadFolder));
  }
  auto part = core::TempOutputAt::create(folder->fd(), motion.path.filename(), "part.mp4",
                                         core::TempNaming::per_process);
  if (!part) {
    return std::unexpected(core::app_error_io(texts::kSaveMotion, part.error()));
  }
  media::FfmpegRun run;
  run.args = motion_clip_args(photo.path, part->child_path(), output.width, output.height);
  run.step = "broll-motion";
  run.cancel = job.cancel;
  run.progress = true;
  run.priority = media::RunPriority::background;
  const double seconds_total = kMotionFrames / kMotionFps;
  // Maps encoded seconds onto 45 to 95, so half of the clip reports 70. A value that is not finite
  // is skipped, since clamp would not turn a NaN into a usable number.
  run.on_progress = [&job, seconds_total](double seconds) {
    if (std::isfinite(seconds)) {
      job.progress.report("motion", 45 + 50 * std::clamp(seconds / seconds_total, 0.0, 1.0));
    }
  };
  // The encode has a deadline of its own, counted from here, so the time spent downloading the
  // photo does not shorten it.
  run.watch = media::deadline_watch(std::chrono::steady_clock::now() + kMotionDeadline,
                                    std::string(texts::kMotionTooSlow));
  auto ran = media::run_ffmpeg(run);
  if (!ran) {
    return std::unexpected(std::move(ran.error()));
  }
  // The finished name appears only after ffmpeg has succeeded. A failed or cancelled encode
  // returns before this and leaves the target name as it was.
  if (const auto error = part->commit()) {
    return std::unexpected(core::app_error_io(texts::kSaveMotion, error));
  }
  job.progress.report("probe", 96, std::string(texts::kCheckingFile));
  auto info = video_probe(motion.path, job.cancel);
  if (!info) {
    // As with a downloaded clip, an empty probe may mean a cancel, which must not be reported as a
    // bad file.
    if (auto stop = core::check_cancelled(job.cancel); !stop) {
      return std::unexpected(std::move(stop.error()));
    }
    return std::unexpected(core::app_error_new("bad_media", std::string(texts::kMotionNotVideo)));
  }
  return std::pair{std::move(*info), false};
}

core::Result<BrollDownloadReply> download_photo(const std::filesystem::path& project,
                                                const BrollDownloadRequest& request,
                                                const VideoFile& rendition,
                                                const core::JobContext& job) {
  const BrollResult& hit = request.result;
  const HitFile photo = hit_file(project, photo_rel_name(hit));
  // The check reads the first bytes with the rules for thumbnails and needs no probe. A file under
  // 12 bytes fails it and is downloaded again.
  bool photo_reused = core::is_file(photo.path) && media_head_matches(photo.path, "thumb");
  if (!photo_reused) {
    core::remove_quietly(photo.path);
    job.progress.report("download", 0, std::string(texts::kDownloadingPhoto));
    // A still has no encode to come, so its download may fill nearly the whole scale.
    const double share = request.still ? kPhotoStillShare : kPhotoMotionShare;
    if (auto fetched = download_rendition(hit, rendition, photo.path, kPhotoMaxBytes, share, job);
        !fetched) {
      return std::unexpected(std::move(fetched.error()));
    }
    // An unreadable head is treated as empty bytes and goes through the same check, so there is
    // one way to refuse the file.
    if (!media::sniff_image_mime(core::read_file_head(photo.path, 16).value_or(""))) {
      core::remove_quietly(photo.path);
      return std::unexpected(core::app_error_new("bad_media", std::string(texts::kPhotoNotImage)));
    }
  }
  BrollDownloadReply reply;
  reply.kind = MediaKind::image;
  reply.image_path = storage::path_text(photo.path);
  reply.image_rel_path = photo.rel;
  // A still is its own result: path and image_path name the same file. Its dimensions are the ones
  // the hit states, as nothing here measures the photo.
  if (request.still) {
    reply.path = *reply.image_path;
    reply.rel_path = photo.rel;
    reply.width = hit.width;
    reply.height = hit.height;
    reply.size = file_size_or_zero(photo.path);
    reply.cached = photo_reused;
    return record_and_finish(project, std::move(reply), hit, photo.rel, std::nullopt, job);
  }
  // The output size goes into the clip's name, so one photo can have a separate motion clip for
  // each size.
  const HitFile motion =
      hit_file(project, motion_clip_name(hit, request.output.width, request.output.height));
  auto made = motion_clip(project, photo, motion, request.output, job);
  if (!made) {
    return std::unexpected(std::move(made.error()));
  }
  reply.path = storage::path_text(motion.path);
  reply.rel_path = motion.rel;
  fill_from_probe(reply, made->first);
  // Counts as cached when neither step did any work; a new encode from a photo already on disk
  // answers false.
  reply.cached = photo_reused && made->second;
  return record_and_finish(project, std::move(reply), hit, photo.rel, motion.rel, job);
}

}  // namespace

// The table and its fields are static, so the returned reference stays valid after the call.
const core::record::Table& OutputSize::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&OutputSize::width>("width"),
      record::required<&OutputSize::height>("height"),
  };
  static constexpr record::Table kTable{"OutputSize", kFields, record::Form::object_or_list};
  return kTable;
}

// The two image paths are filled for photos alone. A clip leaves them unset, and they are the
// fields marked to be omitted when empty.
const core::record::Table& BrollDownloadReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BrollDownloadReply::path>("path"),
      record::written<&BrollDownloadReply::rel_path>("relPath"),
      record::written<&BrollDownloadReply::width>("width"),
      record::written<&BrollDownloadReply::height>("height"),
      record::written<&BrollDownloadReply::duration_sec>("durationSec"),
      record::written<&BrollDownloadReply::video_codec>("videoCodec"),
      record::written<&BrollDownloadReply::size>("size"),
      record::written<&BrollDownloadReply::cached>("cached"),
      record::written<&BrollDownloadReply::credit>("credit"),
      record::written<&BrollDownloadReply::kind>("kind"),
      record::written<&BrollDownloadReply::image_path>("imagePath", record::Empty::omit),
      record::written<&BrollDownloadReply::image_rel_path>("imageRelPath", record::Empty::omit),
  };
  static constexpr record::Table kTable{"BrollDownloadReply", kFields};
  return kTable;
}

// Returns an index into hit.files, not into the filtered list, so the caller can use it directly.
// For a target of 1080, the sides 720, 1080 at 60 fps, 1080 at 30 fps and 2160 give the third; for
// 4000 the same list gives 2160.
std::optional<std::size_t> choose_rendition(const BrollResult& hit, std::uint32_t target) {
  const bool photo = hit.kind == MediaKind::image;
  std::vector<std::size_t> usable;
  for (std::size_t i = 0; i < hit.files.size(); ++i) {
    if (photo ? is_photo_type(hit.files[i].file_type) : is_usable_video_file(hit.files[i])) {
      usable.push_back(i);
    }
  }
  if (usable.empty()) {
    return std::nullopt;
  }
  const auto side = [&](std::size_t i) { return short_side(hit.files[i]); };
  // A photo has no meaningful rate, so a stray fps value on one must not decide a tie.
  const auto high = [&](std::size_t i) { return !photo && is_high_rate(hit.files[i]); };
  std::optional<std::size_t> best;
  // Renditions that reach the target: the smallest, a normal rate before a high one, the first
  // listed on a full tie.
  for (const std::size_t i : usable) {
    if (side(i) < target) {
      continue;
    }
    // On equal sides a later rendition wins only by replacing a high rate with a normal one, which
    // is why the first listed stays on a full tie.
    if (!best || side(i) < side(*best) || (side(i) == side(*best) && high(*best) && !high(i))) {
      best = i;
    }
  }
  if (best) {
    return best;
  }
  // None reaches it: the largest, a normal rate before a high one, the last listed on a tie.
  for (const std::size_t i : usable) {
    // Here an equal side also wins when both rates are alike, so the last listed stays. A high
    // rate still does not displace a normal one.
    if (!best || side(i) > side(*best) || (side(i) == side(*best) && (!high(i) || high(*best)))) {
      best = i;
    }
  }
  return best;
}

core::Result<BrollDownloadReply> broll_download(const std::filesystem::path& project,
                                                const BrollDownloadRequest& request,
                                                const core::JobContext& job) {
  const BrollResult& hit = request.result;
  if (auto checked = check_broll_source(hit); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // The limit comes before any folder or file is made, as these numbers later become the encoder's
  // frame size and part of a file name.
  if (request.output.width > kMaxOutputSide || request.output.height > kMaxOutputSide) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kBadOutputSize)));
  }
  // An output of 1920x1080 asks for a short side of 1080. A side of 0 is raised to 1, a target
  // that the smallest usable rendition with known dimensions already meets.
  const std::uint32_t target =
      std::max<std::uint32_t>(std::min(request.output.width, request.output.height), 1);
  const auto chosen = choose_rendition(hit, target);
  if (!chosen) {
    return std::unexpected(core::app_error_new(
        "no_rendition", std::string(hit.kind == MediaKind::image ? texts::kNoPhotoRendition
                                                                 : texts::kNoClipRendition)));
  }
  // The folder is reached without leaving the project before anything is written in it.
  auto folder =
      files::checked_folder_beneath(project, "broll", true, core::errors::kCreateDownloadFolder);
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  const std::string rel = hit.kind == MediaKind::image ? photo_rel_name(hit) : clip_rel_name(hit);
  // Held until the function returns, so it also covers the credit. The key is the photo's own name
  // even when a motion clip is wanted, so encodes of different sizes from one photo take turns and
  // share a single download.
  auto held = download_locks().lock_path(project / rel, job.cancel);
  if (!held) {
    return std::unexpected(std::move(held.error()));
  }
  const VideoFile& rendition = hit.files[*chosen];
  auto reply = hit.kind == MediaKind::image ? download_photo(project, request, rendition, job)
                                            : download_clip(project, hit, rendition, job);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  core::asset_scope_allow_file(reply->path);
  // The web view needs the source photo as well as the motion clip. For a still both paths are the
  // same file, which is simply allowed twice.
  if (reply->image_path) {
    core::asset_scope_allow_file(*reply->image_path);
  }
  return reply;
}

}  // namespace zorvik::broll
