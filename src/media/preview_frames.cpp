/*
 * Cuts JPEG stills from videos and images with ffmpeg, each into a temporary that takes its final
 * name only when committed. The plan functions turn a source into a list of steps and the names
 * they will have; run_plan hands the steps to run_steps_in_order and gives out the names if that
 * succeeds. Within a step, run makes the picture, keep commits it and discard drops it, all
 * working on one shared PlannedPicture. Video steps and the single-frame grabs share grab_frame,
 * with its second try at time 0, while image steps run ffmpeg once without seeking.
 */
#include "media/preview_frames.hpp"

#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/media_errors.hpp"
#include "media/source_seek.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// The temporary output of a picture beside `output`, removed unless committed.
core::Result<core::TempOutput> picture_temp(const fs::path& output) {
  auto temp = core::TempOutput::create(output, "part.jpg", core::TempNaming::per_process);
  if (!temp) {
    return std::unexpected(core::app_error_io(kSavePreviewContext, temp.error()));
  }
  return std::move(*temp);
}

// A value that tests true from commit() is a failure; the temporary is then removed at once, so a
// failed rename does not leave it lying beside the output.
core::Status commit_picture(core::TempOutput& temp) {
  if (const auto error = temp.commit()) {
    temp.remove();
    return std::unexpected(core::app_error_io(kSavePreviewContext, error));
  }
  return {};
}

// The seek options stand before the input so that ffmpeg applies them to it, and the trim that
// drops the lead heads the filter chain. Both come from the same SourceSeek and must stay in step:
// an early seek without its trim would yield a frame before the wanted time. With no seek, neither
// is added.
std::vector<std::string> frame_args(std::optional<SourceSeek> seek, const InputFile& input,
                                    std::string_view filter, const fs::path& temp) {
  auto args = ffmpeg_base_args();
  if (seek) {
    const auto from = accurate_seek_input_args(*seek);
    args.insert(args.end(), from.begin(), from.end());
  }
  const auto door = media_input(input);
  args.insert(args.end(), door.begin(), door.end());
  const std::string lead = seek ? seek_lead_trim(*seek, std::nullopt) : std::string();
  // With -update 1 ffmpeg writes to the plain file name instead of expecting a numbered pattern.
  args.insert(args.end(),
              {"-frames:v", "1", "-an", "-vf", jpeg_frame_filter(lead + std::string(filter)),
               "-q:v", "4", "-update", "1", ffmpeg_file_arg(temp)});
  return args;
}

}  // namespace

std::optional<std::string> sar_fix_filter(const MediaInfo& info) {
  // Just the equality of the two terms matters, so 1:1 and any other equal pair count as square.
  if (info.sar[0] == info.sar[1]) {
    return std::nullopt;
  }
  return fmt::format("scale={}:{},setsar=1", info.width, info.height);
}

std::string thumb_filter(const MediaInfo& info, std::string_view base) {
  if (auto fix = sar_fix_filter(info)) {
    // The fix must come before the base filter, which works out its missing or limited side from
    // the frame's pixel dimensions; after it, the stretched shape would already be lost.
    return *fix + "," + std::string(base);
  }
  return std::string(base);
}

std::vector<double> filmstrip_times(double duration) {
  // Written as a negated comparison so that a NaN duration also takes this branch.
  if (!(duration > 0)) {
    return {0.0};
  }
  std::vector<double> times;
  // Centres avoid the very first and last moments: a 12 s video gives 1, 3, 5, 7, 9 and 11, and a
  // 10 s one starts at 0.833 and ends at 9.167.
  for (int i = 0; i < 6; ++i) {
    // std::round rounds half away from zero.
    times.push_back(std::round((i + 0.5) / 6.0 * duration * 1000.0) / 1000.0);
  }
  return times;
}

std::string seek_text(double seconds) {
  // Infinity is turned into the start here and never reaches the cap below; a huge finite time
  // such as 1e300 does, and prints as 86400.000.
  if (!std::isfinite(seconds) || !(seconds > 0)) {
    return "0.000";
  }
  // Past any file's end, a moment is one day in: ffmpeg refuses a 300-digit time, where a time
  // past the end only finds no frame, which the callers answer as such.
  return fmt::format("{:.3f}", std::min(seconds, kLatestSeekSeconds));
}

namespace {

// Where a grab seeks to `seconds`: a probed source by its container (`format_name`, absent when
// the probe named none), or with ffmpeg's exact seek alone.
struct GrabSeek {
  // Keeps "never probed" apart from "probed, but no container named": both have an empty
  // format_name, yet the second still goes through source_seek.
  bool probed = false;
  std::optional<std::string> format_name;

  SourceSeek at(double seconds) const {
    // The cap and the fallback to 0 match those of seek_text, but are applied to the number before
    // source_seek splits it, so the input position and its offset are worked out from a finite
    // time in range.
    const double capped =
        std::isfinite(seconds) && seconds > 0 ? std::min(seconds, kLatestSeekSeconds) : 0.0;
    return probed ? source_seek(capped, format_name) : SourceSeek{.input = capped, .offset = 0};
  }
};

// The runs of `extract_frame_jpeg` into `temp`, which holds the frame when they succeed.
core::Status grab_frame(const InputFile& input, std::string_view filter, const fs::path& temp,
                        double seek, const GrabSeek& how, const core::CancelFlag& cancel,
                        const std::optional<GrabDeadline>& deadline) {
  // The asked time comes first and the start of the file is the fallback, so a time past the last
  // frame can still end in a picture.
  for (const double candidate : {seek, 0.0}) {
    // Checked before each candidate, so the fallback is not started once the time is up.
    if (deadline && std::chrono::steady_clock::now() >= deadline->deadline) {
      core::remove_quietly(temp);
      return std::unexpected(deadline->error);
    }
    FfmpegRun run;
    run.args = frame_args(how.at(candidate), input, filter, temp);
    input.pass_to(run.passed_files);
    run.step = std::string(kGrabPreviewStep);
    run.cancel = cancel;
    // Set by the watch, it tells a run stopped for time from one that failed by itself. The lambda
    // holds it by reference, which works because it outlives the run_ffmpeg call below.
    bool past_deadline = false;
    if (deadline) {
      run.watch = [&deadline, &past_deadline]() -> std::optional<core::AppError> {
        if (std::chrono::steady_clock::now() < deadline->deadline) {
          return std::nullopt;
        }
        past_deadline = true;
        return deadline->error;
      };
    }
    auto result = run_ffmpeg(run);
    if (!result) {
      core::remove_quietly(temp);
      // An expired deadline, a cancel or a missing ffmpeg would not be helped by another time, so
      // these return at once, as does a failure at 0, where nothing is left to try. Other failures
      // go on to the next candidate. The codes are C strings, so their text is compared, not their
      // pointers.
      if (past_deadline || std::strcmp(result.error().code, "cancelled") == 0 ||
          std::strcmp(result.error().code, "ffmpeg_missing") == 0 || candidate == 0) {
        return std::unexpected(std::move(result.error()));
      }
      continue;
    }
    // The output exists from the start; a run that decoded no frame leaves it empty.
    if (core::is_non_empty_file(temp)) {
      return {};
    }
  }
  // Reached only when the run at 0 ended without an error but left no data, since a failed run at
  // 0 has already returned its own error.
  return std::unexpected(ffmpeg_failed_error(kGrabPreviewStep, "no frame decoded"));
}

// One picture of a plan: made into a temporary name by a worker, renamed into place in order.
struct PlannedPicture {
  fs::path output;
  std::optional<core::TempOutput> temp;  // made by the run
};

// The step of one picture; `make` cuts it into the temporary path it is given.
OrderedStep picture_step(
    fs::path output,
    std::function<core::Status(const fs::path& temp, const core::CancelFlag& stop)> make,
    std::function<void()> after_kept) {
  // The three closures of a step share this object by pointer: the temporary that run stores is
  // the one that keep commits or discard drops.
  auto picture = std::make_shared<PlannedPicture>();
  picture->output = std::move(output);
  OrderedStep step;
  step.run = [picture, make = std::move(make)](const core::CancelFlag& stop) -> core::Status {
    auto temp = TRY(picture_temp(picture->output));
    // Stored before make is called, so that when make fails the picture still owns its temporary
    // and discard can clear it away.
    picture->temp = std::move(temp);
    return make(picture->temp->path(), stop);
  };
  step.keep = [picture, after_kept = std::move(after_kept)]() -> core::Status {
    // Needs a run that got as far as storing the temporary, because the optional is dereferenced
    // unchecked. The callback follows the rename, so whoever it tells can already open the
    // picture.
    if (auto placed = commit_picture(*picture->temp); !placed) {
      return placed;
    }
    if (after_kept) {
      after_kept();
    }
    return {};
  };
  // Destroying the TempOutput removes an uncommitted file; if run never stored one, the reset does
  // nothing.
  step.discard = [picture] { picture->temp.reset(); };
  return step;
}

}  // namespace

namespace {

core::Status extract_frame_jpeg_seeking(const InputFile& input, std::string_view filter,
                                        const fs::path& output, double seek, const GrabSeek& how,
                                        const core::CancelFlag& cancel,
                                        const std::optional<GrabDeadline>& deadline) {
  // Lives on this stack frame, so a failed grab removes the temporary on return and leaves
  // whatever stood at output untouched.
  auto temp = TRY(picture_temp(output));
  if (auto grabbed = grab_frame(input, filter, temp.path(), seek, how, cancel, deadline);
      !grabbed) {
    return grabbed;
  }
  return commit_picture(temp);
}

}  // namespace

core::Status extract_frame_jpeg(const InputFile& input, std::string_view filter,
                                const fs::path& output, double seek, const core::CancelFlag& cancel,
                                const std::optional<GrabDeadline>& deadline) {
  return extract_frame_jpeg_seeking(input, filter, output, seek, GrabSeek{}, cancel, deadline);
}

core::Status extract_frame_jpeg(const InputFile& input, std::string_view filter,
                                const fs::path& output, double seek,
                                const std::optional<std::string>& format_name,
                                const core::CancelFlag& cancel,
                                const std::optional<GrabDeadline>& deadline) {
  // probed is true even when format_name is empty, which leaves the choice of seek to source_seek.
  return extract_frame_jpeg_seeking(input, filter, output, seek,
                                    GrabSeek{.probed = true, .format_name = format_name}, cancel,
                                    deadline);
}

PreviewPlan plan_video_thumbs(const PreviewSource& source,
                              std::function<void(std::size_t)> after_frame) {
  const fs::path& input = source.input;
  const MediaInfo& info = source.info;
  const fs::path& source_folder = source.source_folder;
  const std::string_view suffix = source.suffix;
  // The container says how the grabs seek.
  const GrabSeek how{.probed = true, .format_name = info.format_name};
  // PreviewSource only holds references, and the steps run after this function has returned, so
  // each closure keeps its own copy of the path, the seek rule, the filter and the time.
  const auto grab = [input, how](std::string filter, double seek) {
    return [input, how, filter = std::move(filter), seek](const fs::path& temp,
                                                          const core::CancelFlag& stop) {
      return grab_frame(input, filter, temp, seek, how, stop, std::nullopt);
    };
  };
  PreviewPlan plan;
  plan.names.poster = fmt::format("poster{}.jpg", suffix);
  // A 20 s video is grabbed at 2 s and a 100 s one at 3 s. std::clamp lets a NaN through, which is
  // why it is tested again when the step is built.
  const double poster_seek = std::clamp(info.duration * 0.1, 0.0, 3.0);
  plan.steps.push_back(picture_step(
      source_folder / plan.names.poster,
      grab(thumb_filter(info, kPosterFilter), std::isnan(poster_seek) ? 0.0 : poster_seek),
      nullptr));
  const auto times = filmstrip_times(info.duration);
  const auto filter = thumb_filter(info, kFilmstripFilter);
  for (std::size_t i = 0; i < times.size(); ++i) {
    plan.names.filmstrip.push_back(fmt::format("filmstrip{}_{}.jpg", suffix, i));
    // Stays empty when the caller gave no callback, and the step's keep then skips the call.
    std::function<void()> reported;
    if (after_frame) {
      reported = [after_frame, i] { after_frame(i); };
    }
    plan.steps.push_back(picture_step(source_folder / plan.names.filmstrip.back(),
                                      grab(filter, times[i]), std::move(reported)));
  }
  return plan;
}

PreviewPlan plan_image_thumbs(const PreviewSource& source) {
  const fs::path& input = source.input;
  const MediaInfo& info = source.info;
  const std::string_view suffix = source.suffix;
  PreviewPlan plan;
  plan.names.poster = fmt::format("poster{}.jpg", suffix);
  plan.names.filmstrip.push_back(fmt::format("filmstrip{}_0.jpg", suffix));
  // The pairs refer to the names inside plan instead of copying them, so both names must be set
  // before this loop and not be moved during it.
  for (const auto& [name, base] :
       {std::pair<const std::string&, std::string_view>{plan.names.poster, kPosterFilter},
        {plan.names.filmstrip.front(), kFilmstripFilter}}) {
    // The filter text is built now and owned by the closure, since info may be gone when the step
    // runs.
    auto make = [input, filter = thumb_filter(info, base)](
                    const fs::path& temp, const core::CancelFlag& stop) -> core::Status {
      FfmpegRun run;
      run.args = frame_args(std::nullopt, input, filter, temp);
      run.step = std::string(kReadImageStep);
      run.cancel = stop;
      auto result = run_ffmpeg(run);
      if (!result) {
        core::remove_quietly(temp);
        return std::unexpected(std::move(result.error()));
      }
      if (!core::is_file(temp)) {
        return std::unexpected(ffmpeg_failed_error(kReadImageStep, "no frame decoded"));
      }
      return {};
    };
    plan.steps.push_back(picture_step(source.source_folder / name, std::move(make), nullptr));
  }
  return plan;
}

namespace {

core::Result<PreviewNames> run_plan(PreviewPlan plan, const core::CancelFlag& cancel,
                                    std::size_t max_children) {
  // TRY leaves on the first error, so names are returned only when the whole sequence succeeded.
  TRY(run_steps_in_order(std::move(plan.steps), max_children, cancel));
  return std::move(plan.names);
}

}  // namespace

core::Result<PreviewNames> make_video_thumbs(const PreviewSource& source,
                                             const core::CancelFlag& cancel,
                                             const std::function<void(std::size_t)>& after_frame,
                                             std::size_t max_children) {
  return run_plan(plan_video_thumbs(source, after_frame), cancel, max_children);
}

core::Result<PreviewNames> make_image_thumbs(const PreviewSource& source,
                                             const core::CancelFlag& cancel,
                                             std::size_t max_children) {
  return run_plan(plan_image_thumbs(source), cancel, max_children);
}

}  // namespace zorvik::media
