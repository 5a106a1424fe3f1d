#include "render/render_job.hpp"

#include "core/crash_session.hpp"
#include "core/job_context.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "core/write_atomic.hpp"
#include "core/write_target.hpp"
#include "files/beneath.hpp"
#include "media/capabilities.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/ordered_steps.hpp"
#include "media/probe.hpp"
#include "render/compose_pass.hpp"
#include "render/final_encode.hpp"
#include "render/loudnorm.hpp"
#include "render/render_job_texts.hpp"
#include "render/segments.hpp"
#include "render/sound_plan.hpp"
#include "render/sound_texts.hpp"
#include "render/stab_data.hpp"
#include "render/timeline.hpp"
#include "storage/paths.hpp"

#include <fcntl.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

// The temporary output beside the target ("clip.part.mp4").
constexpr std::string_view kPartSuffix = "part.mp4";

// The progress scale, its phases weighted by their share of the time in each way the body is
// built. Cuts that encode the picture (the composition then only copies it) take most of it:
// cutting fills 0..60, joining 60..63, measuring 63..70, the speaker mattes 70..82 when there are
// any, composing the rest up to 99. When the composition encodes the picture again it takes most
// of the time (the page's short list: lossless cuts 6.2 s, join 0.5 s, composition 25 s; drawn
// inside the composition, the sound's cuts 0.6 s, its join 0.5 s, the composition 19 s), so
// the bar leaves it the most room.
struct ProgressScale {
  double cut_span = 60;
  double join_start = 60;
  double join_span = 3;
  double measure_start = 63;
  double measure_span = 7;
  double matte_span = 12;  // from the measure's end
  // After the measure, and after the mattes when there are any; up to 99.
  double compose_start() const { return measure_start + measure_span; }
};

ProgressScale progress_scale(CutPicture picture) {
  switch (picture) {
    case CutPicture::encoded:
      break;
    case CutPicture::lossless:
      return ProgressScale{.cut_span = 20,
                           .join_start = 20,
                           .join_span = 2,
                           .measure_start = 22,
                           .measure_span = 5,
                           .matte_span = 12};
    case CutPicture::in_composition:
      return ProgressScale{.cut_span = 4,
                           .join_start = 4,
                           .join_span = 2,
                           .measure_start = 6,
                           .measure_span = 5,
                           .matte_span = 12};
  }
  return ProgressScale{};
}

constexpr double kComposeEnd = 99;

core::AppError invalid_edl(std::string message) {
  return core::app_error_new("invalid_edl", std::move(message));
}

double fraction(double done, double whole) {
  if (!(whole > 0) || !std::isfinite(done)) {
    return 0;
  }
  return std::clamp(done / whole, 0.0, 1.0);
}

double round_ms(double seconds) {
  return std::isfinite(seconds) ? std::round(seconds * 1000.0) / 1000.0 : 0.0;
}

struct ProbedSource {
  fs::path path;
  media::MediaInfo info;
};

struct Plan {
  std::map<std::string, ProbedSource, std::less<>> sources;
  std::vector<Segment> segments;
  double body_duration = 0;
  double total_duration = 0;
  EncoderSettings encoder;
  bool has_zscale = false;
  std::map<std::string, StabData> stabilisation;  // by source id
  std::vector<std::uint64_t> cuts;                // frames where one segment ends
  std::uint64_t body_frames = 0;
  PicturePlan picture;
  SoundPlan sound;
  CutPicture cut_picture = CutPicture::encoded;
  ProgressScale scale;
};

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// Compared component by component, as paths; a path that cannot be resolved is compared as
// given.
bool same_file_path(const fs::path& a, const fs::path& b) {
  std::error_code error;
  auto resolved_a = fs::weakly_canonical(a, error);
  if (error) {
    resolved_a = a.lexically_normal();
  }
  auto resolved_b = fs::weakly_canonical(b, error);
  if (error) {
    resolved_b = b.lexically_normal();
  }
  return resolved_a.compare(resolved_b) == 0;
}

// Whether `path` is `folder` or lies beneath it, both resolved as far as they exist.
bool inside_folder(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const auto resolved_path = fs::weakly_canonical(path, error);
  const auto resolved_folder = fs::weakly_canonical(folder, error);
  if (error) {
    return false;
  }
  const auto relative = resolved_path.lexically_relative(resolved_folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The one check of the output that needs the sources: a render never replaces its own source.
core::Status check_output_not_source(const fs::path& out, const Plan& plan) {
  for (const auto& [id, source] : plan.sources) {
    if (same_file_path(out, source.path)) {
      return std::unexpected(
          core::app_error_new("invalid_request", std::string(texts::kOutIsSource)));
    }
  }
  return {};
}

core::Status probe_sources(const RenderJob& job, Plan& plan) {
  const Edl& edl = *job.edl;
  for (std::size_t i = 0; i < edl.ranges.size(); ++i) {
    const Range& range = edl.ranges[i];
    if (plan.sources.contains(range.source)) {
      continue;
    }
    const auto listed = edl.sources.find(range.source);
    if (listed == edl.sources.end()) {
      // The checks refuse such a list; met here only when a caller skipped them.
      return std::unexpected(
          invalid_edl(fmt::format(fmt::runtime(texts::kSourceNotListed), i + 1, range.source)));
    }
    const fs::path path = media::ffmpeg_path_arg(listed->second, job.project_dir);
    media::MediaInfo info = TRY(media::probe_media(path, job.cancel));
    if (!info.has_video) {
      return std::unexpected(
          invalid_edl(fmt::format(fmt::runtime(texts::kSourceHasNoPicture), path.string())));
    }
    plan.sources.emplace(range.source, ProbedSource{path, std::move(info)});
  }
  return {};
}

core::Status plan_segments(const RenderJob& job, Plan& plan) {
  const Edl& edl = *job.edl;
  std::vector<double> lengths;
  plan.segments.reserve(edl.ranges.size());
  for (std::size_t i = 0; i < edl.ranges.size(); ++i) {
    const Range& range = edl.ranges[i];
    const ProbedSource& source = plan.sources.find(range.source)->second;
    Segment segment;
    segment.index = i;
    segment.range = &range;
    segment.source = source.path;
    segment.info = &source.info;
    segment.still = media::is_image_path(source.path.string());
    double length = range.end - range.start;
    if (!segment.still) {
      segment.start = range.start;
      double end = range.end;
      if (source.info.duration > 0 && end > source.info.duration) {
        end = source.info.duration;
      }
      length = end - range.start;
    }
    if (!(length >= 0.04)) {
      return std::unexpected(invalid_edl(fmt::format(fmt::runtime(texts::kRangeAfterEnd), i + 1)));
    }
    lengths.push_back(length);
    plan.segments.push_back(segment);
  }
  const double rate = snap_fps(edl.output.fps);
  const auto timings = quantise_segments(lengths, rate);
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    Segment& segment = plan.segments[i];
    segment.frames = timings[i].frames;
    segment.samples = timings[i].samples;
    segment.length = static_cast<double>(segment.frames) / rate;
    segment.reach = segment.length + 0.5;
  }
  plan.body_frames = total_frames(timings);
  plan.cuts = cut_frames(timings, plan.body_frames);
  plan.body_duration = static_cast<double>(plan.body_frames) / rate;
  if (auto beyond = item_time_beyond_body(edl, plan.body_duration)) {
    return std::unexpected(invalid_edl(std::move(*beyond)));
  }
  return {};
}

// How the cuts hand the composition their picture. When it encodes the picture again, it draws
// the segments from their sources in its own graph, so nothing is written twice; but a face
// bubble reads the body's finished picture again at its own time, which needs the joined file,
// and long lists are cut side by side without loss first.
CutPicture cut_picture_of(const RenderJob& job, const Plan& plan) {
  if (composition_copies_picture(plan.picture, plan.sound.has_bumpers, job.edl->output)) {
    return CutPicture::encoded;
  }
  if (!job.cuts_in_composition) {
    return CutPicture::lossless;
  }
  const bool bubble = std::ranges::any_of(plan.picture.broll, [](const BrollEntry& entry) {
    return entry.overlay->bubble.has_value();
  });
  // Every range's decoder is open for the whole run and their memory adds up: a list that would
  // take more than the goal is cut side by side without loss first.
  const OutputSpec& output = job.edl->output;
  const bool heavy = composition_memory_bytes(plan.segments, output.width, output.height) >
                     composition_memory_goal(plan.segments);
  return bubble || heavy ? CutPicture::lossless : CutPicture::in_composition;
}

// A runner callback that turns ffmpeg's output time, of `whole` seconds in all, into the job's
// percentage within `share`.
std::function<void(double)> reporter(const RenderJob& job, std::string phase, std::string message,
                                     core::ProgressShare share, double whole) {
  return [progress = job.progress, phase = std::move(phase), message = std::move(message), share,
          whole](double seconds) {
    progress.report(phase, share.at(fraction(seconds, whole)), message);
  };
}

media::FfmpegRun progress_run(std::vector<std::string> args, std::string step,
                              const core::CancelFlag& cancel,
                              std::function<void(double)> on_progress) {
  media::FfmpegRun run;
  run.args = std::move(args);
  run.step = std::move(step);
  run.cancel = cancel;
  run.progress = true;
  run.on_progress = std::move(on_progress);
  return run;
}

core::Status run_pass(std::vector<std::string> args, std::string step,
                      const core::CancelFlag& cancel, std::function<void(double)> on_progress) {
  TRY(media::run_ffmpeg(
      progress_run(std::move(args), std::move(step), cancel, std::move(on_progress))));
  return {};
}

// The progress of the cuts as one run in range order gives it: the bar follows the finished
// seconds of the segments kept so far plus the output of the segment whose turn it is, and the
// message names the last segment whose cut has started. The children that run ahead only note
// how far they got, so neither the bar nor the message ever goes back.
class CutProgress {
 public:
  CutProgress(const RenderJob& job, const Plan& plan)
      : job_(job), plan_(plan), ahead_(plan.segments.size(), 0.0) {}

  // On a worker thread, as the segment's cut starts.
  void started(std::size_t index) {
    std::lock_guard lock(mutex_);
    started_ = std::max(started_, index);
    report_locked();
  }

  // On the caller's thread: every segment before `index` is kept.
  void begin(std::size_t index) {
    std::lock_guard lock(mutex_);
    turn_ = index;
    report_locked();
  }

  // On a child's reader thread: the segment's output has reached `seconds`.
  void advance(std::size_t index, double seconds) {
    std::lock_guard lock(mutex_);
    if (!(seconds > ahead_[index])) {
      return;
    }
    ahead_[index] = seconds;
    if (index == turn_) {
      report_locked();
    }
  }

  // On the caller's thread, once the segment's files are in place.
  void keep(std::size_t index) {
    std::lock_guard lock(mutex_);
    finished_ += plan_.segments[index].length;
  }

 private:
  void report_locked() {
    const double own = std::min(ahead_[turn_], plan_.segments[turn_].length);
    last_ = std::max(last_, plan_.scale.cut_span * fraction(finished_ + own, plan_.body_duration));
    job_.progress.report("extract", last_,
                         fmt::format(fmt::runtime(texts::kCutting), std::max(started_, turn_) + 1,
                                     plan_.segments.size()));
  }

  const RenderJob& job_;
  const Plan& plan_;
  std::mutex mutex_;
  std::vector<double> ahead_;  // the output seconds each segment's child has reached
  std::size_t turn_ = 0;
  std::size_t started_ = 0;
  double finished_ = 0;
  double last_ = 0;
};

// The first cut starts alone, and the others once it has shown progress or succeeded: when ffmpeg,
// the source or the encoder cannot be used at all, one child finds out rather than one per
// processor, and the work folder holds the first segment's files before any other's.
class FirstCutGate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

  // False when `stop` was set first.
  bool wait(const core::CancelFlag& stop) {
    const auto wake = stop.on_cancel([this] {
      { std::lock_guard lock(mutex_); }
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_ || stop.is_set(); });
    return open_ && !stop.is_set();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

SegmentCutContext cut_context(const RenderJob& job, const Plan& plan, const Segment& segment) {
  const auto stab = plan.stabilisation.find(segment.range->source);
  return SegmentCutContext{.project_dir = job.project_dir,
                           .work_dir = job.work_dir,
                           .edl = job.edl,
                           .quality = job.quality,
                           .colour_chain = plan.picture.colour.body,
                           .has_zscale = plan.has_zscale,
                           .stab = stab == plan.stabilisation.end() ? nullptr : &stab->second,
                           .encoder_threads = 0,
                           .picture = plan.cut_picture};
}

// Removes what a cut that was not kept may have left: a failed, stopped or cancelled child's
// half-written files.
void remove_segment_files(const fs::path& work_dir, std::size_t index) {
  std::error_code ignored;
  fs::remove(work_dir / segment_file_name(index, ".mp4"), ignored);
  fs::remove(work_dir / segment_file_name(index, ".wav"), ignored);
}

// The segments are cut side by side, at most one child per processor, each with the encoder
// threads its share of the machine gives (the same arguments whatever the number that actually
// runs at once, so the files are those of a run one after another); their results are taken in
// range order, so the progress, the failure reported and the files kept are those of that run.
core::Status cut_segments(const RenderJob& job, const Plan& plan, CutRoom* room) {
  const std::size_t count = plan.segments.size();
  const std::size_t cores = media::default_child_limit();
  CutProgress progress(job, plan);
  FirstCutGate gate;
  std::vector<media::OrderedStep> steps;
  steps.reserve(count);
  for (const Segment& segment : plan.segments) {
    SegmentCutContext context = cut_context(job, plan, segment);
    context.encoder_threads = cut_encoder_threads(segment.index, count, cores);
    const std::size_t index = segment.index;
    steps.push_back(media::OrderedStep{
        .run = [&segment, &progress, &gate, index, room,
                context = std::move(context)](const core::CancelFlag& stop) -> core::Status {
          if (index > 0 && !gate.wait(stop)) {
            return std::unexpected(core::cancelled_error());
          }
          progress.started(index);
          auto args = TRY(segment_cut_args(segment, context));
          media::FfmpegRun run =
              progress_run(std::move(args), fmt::format(fmt::runtime(texts::kCutStep), index + 1),
                           stop, [&progress, &gate, index, room](double seconds) {
                             if (index == 0) {
                               gate.open();
                             }
                             progress.advance(index, seconds);
                             if (room != nullptr) {
                               room->written(index, seconds);
                             }
                           });
          if (room != nullptr) {
            run.watch = [room] { return room->check(); };
          }
          core::Status ran;
          if (auto output = media::run_ffmpeg(run); !output) {
            ran = std::unexpected(std::move(output.error()));
          }
          if (ran) {
            ran = check_cut_files(segment, context, stop);
          }
          // A first cut that failed or was stopped stops the others too: they never start.
          if (index == 0 && ran) {
            gate.open();
          }
          return ran;
        },
        .begin = [&progress, index] { progress.begin(index); },
        .keep = [&progress, index]() -> core::Status {
          progress.keep(index);
          return {};
        },
        .discard = [work_dir = job.work_dir, index] { remove_segment_files(work_dir, index); }});
  }
  // As many as the processors allow, and the memory free now: the largest cut counted for each.
  std::uint64_t per_cut = 0;
  if (plan.cut_picture != CutPicture::in_composition) {
    const OutputSpec& output = job.edl->output;
    for (const Segment& segment : plan.segments) {
      per_cut =
          std::max(per_cut, cut_memory_bytes(segment.info->width, segment.info->height,
                                             output.width, output.height,
                                             cut_encoder_threads(segment.index, count, cores)));
    }
  }
  const auto memory = core::memory_figures();
  const std::size_t limit =
      job.max_children == 0
          ? cut_children(count, cores,
                         memory ? std::optional(memory->available_bytes) : std::nullopt, per_cut)
          : job.max_children;
  return media::run_steps_in_order(std::move(steps), limit, job.cancel);
}

core::Status cut_and_join(const RenderJob& job, const Plan& plan) {
  // Cuts without loss are measured as they write, and stop before the volume is full.
  std::optional<CutRoom> room;
  if (plan.cut_picture == CutPicture::lossless) {
    room.emplace([dir = job.work_dir] { return storage::disk_free_bytes(dir); },
                 plan.body_duration);
  }
  if (auto cut = cut_segments(job, plan, room ? &*room : nullptr); !cut) {
    return cut;
  }
  std::vector<fs::path> pictures;
  std::vector<fs::path> sounds;
  std::vector<double> lengths;
  for (const Segment& segment : plan.segments) {
    pictures.push_back(job.work_dir / segment_file_name(segment.index, ".mp4"));
    sounds.push_back(job.work_dir / segment_file_name(segment.index, ".wav"));
    lengths.push_back(segment.length);
  }

  const fs::path picture_list = job.work_dir / "segments.ffconcat";
  // When the composition draws the picture from the sources, only the sound is joined.
  if (plan.cut_picture != CutPicture::in_composition) {
    if (auto written = core::write_atomic(picture_list, picture_list_text(pictures, lengths),
                                          texts::kPictureListContext);
        !written) {
      return written;
    }
  }
  const fs::path sound_list = job.work_dir / "sound.ffconcat";
  if (auto written =
          core::write_atomic(sound_list, sound_list_text(sounds), texts::kSoundListContext);
      !written) {
    return written;
  }
  job.progress.report("concat", plan.scale.join_start, std::string(texts::kJoining));
  auto report =
      reporter(job, "concat", std::string(texts::kJoining),
               {.base = plan.scale.join_start, .span = plan.scale.join_span}, plan.body_duration);
  // Pictures without loss are as large as the joined copy: each goes once the join is two
  // segments past it (the concat reader has closed it by then), so the two copies never stand
  // side by side whole. A removal that fails (a reader still holding the file on a system that
  // refuses it) is tried again later.
  std::vector<double> ends;
  double at = 0;
  for (const Segment& segment : plan.segments) {
    at += segment.length;
    ends.push_back(at);
  }
  std::size_t removed = 0;
  const auto remove_joined = [&pictures, &removed](std::size_t upto) {
    for (std::size_t k = removed; k < upto; ++k) {
      std::error_code error;
      fs::remove(pictures[k], error);
      if (error && fs::exists(pictures[k])) {
        return;
      }
      removed = k + 1;
    }
  };
  const bool lossless = plan.cut_picture == CutPicture::lossless;
  media::FfmpegRun join =
      progress_run(plan.cut_picture == CutPicture::in_composition
                       ? sound_join_args(sound_list, job.work_dir / "base.mov")
                       : join_args(picture_list, sound_list, job.work_dir / "base.mov"),
                   std::string(texts::kJoinStep), job.cancel, [&, lossless](double seconds) {
                     report(seconds);
                     if (lossless) {
                       // Segment k + 2 has begun: segment k is behind the reader.
                       std::size_t passed = 0;
                       while (passed + 1 < ends.size() && ends[passed + 1] < seconds) {
                         ++passed;
                       }
                       remove_joined(passed);
                     }
                   });
  if (room) {
    join.watch = [&room] { return room->check(); };
  }
  core::Status ran;
  if (auto output = media::run_ffmpeg(join); !output) {
    ran = std::unexpected(std::move(output.error()));
  }
  if (ran && lossless) {
    remove_joined(pictures.size());
  }
  return ran;
}

// The measure pass on the body's sound alone ("-vn", or a graph that maps only the sound). With
// `report`, its progress fills 63..70; beside the composition it reports nothing while it runs,
// so the bar never goes back.
core::Result<std::optional<LoudnormMeasure>> measure_loudness(const RenderJob& job,
                                                              const Plan& plan,
                                                              const core::CancelFlag& stop,
                                                              bool report) {
  auto args = measure_pass_args(plan.sound, job.work_dir / "base.mov", job.edl->audio.fade_ms);
  const auto ran = TRY(media::run_ffmpeg(progress_run(
      std::move(args), std::string(texts::kMeasureStep), stop,
      report ? reporter(job, "measure", std::string(texts::kMeasuring),
                        {.base = plan.scale.measure_start, .span = plan.scale.measure_span},
                        plan.total_duration)
             : nullptr)));
  return parse_loudnorm_json(ran.stderr_tail);
}

core::Status mix_sound(const RenderJob& job, const Plan& plan,
                       const std::optional<LoudnormMeasure>& measure,
                       const core::CancelFlag& stop) {
  const Edl& edl = *job.edl;
  auto args = mix_pass_args(plan.sound, job.work_dir / "base.mov", job.work_dir / "mix.wav",
                            edl.audio.fade_ms, edl.audio.loudnorm, measure);
  debug_print_args("MIX ARGS", args);
  return run_pass(std::move(args), std::string(texts::kMixStep), stop, nullptr);
}

// The picture side from the speaker mattes to the composition's run, writing `out` with the
// sound `mode` (the sound half is built here when the composition carries it: it needs
// `measure`).
struct ComposeStep {
  const RenderJob& job;
  Plan& plan;
  std::optional<core::TempOutputAt>& part;
  std::filesystem::path picture;  // "picture.mp4"
};

// The segments drawn inside the composition, when the cuts wrote their sound alone.
std::function<core::Result<BodyPicture>(std::size_t)> body_picture_of(const RenderJob& job,
                                                                      const Plan& plan) {
  if (plan.cut_picture != CutPicture::in_composition) {
    return nullptr;
  }
  return [&job, &plan](std::size_t first_input) {
    std::vector<SegmentCutContext> contexts;
    contexts.reserve(plan.segments.size());
    for (const Segment& segment : plan.segments) {
      contexts.push_back(cut_context(job, plan, segment));
    }
    return body_picture_graph(plan.segments, contexts, first_input);
  };
}

// The folder the output is written in, opened when the encode begins. Inside the project it is
// reached beneath the project, so a folder swapped for a link that leads out is refused rather
// than written through; elsewhere it is the folder a save dialog returned. The temporary output
// is made, and renamed over the target, relative to this descriptor.
core::Result<files::FolderBeneath> open_output_folder(const RenderJob& job) {
  const fs::path parent = job.out_path.parent_path();
  std::error_code error;
  const fs::path project = fs::canonical(job.project_dir, error);
  // Named inside the project (as given, or by its real path) whatever its folders resolve to
  // now: resolving them first would take a link swapped in for the folder where it leads.
  std::optional<fs::path> rel;
  for (const fs::path& root : {job.project_dir, project}) {
    const fs::path within = parent.lexically_normal().lexically_relative(root.lexically_normal());
    if (!error && !rel && !within.empty() && *within.begin() != "..") {
      rel = within == "." ? fs::path() : within;
    }
  }
  if (rel) {
    auto folder = files::open_folder_beneath(project, *rel, false);
    if (!folder) {
      return std::unexpected(
          files::folder_beneath_error(folder.error(), texts::kTempOutputContext));
    }
    return std::move(*folder);
  }
  core::UniqueFd fd(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    return std::unexpected(core::app_error_io(texts::kTempOutputContext,
                                              std::error_code(errno, std::generic_category())));
  }
  return files::FolderBeneath(std::move(fd), parent);
}

core::Status compose_picture(const ComposeStep& step, bool picture_only,
                             const std::optional<LoudnormMeasure>& measure,
                             const core::CancelFlag& stop) {
  const RenderJob& job = step.job;
  const Edl& edl = *job.edl;
  Plan& plan = step.plan;
  const ProgressScale& scale = plan.scale;
  if (auto matted = run_speaker_mattes(
          edl, job.project_dir, {.progress = job.progress, .cancel = stop},
          {.base = scale.compose_start(), .span = scale.matte_span}, plan.picture);
      !matted) {
    return matted;
  }
  const bool matted = plan.picture.matte_count() > 0;
  const double compose_start = scale.compose_start() + (matted ? scale.matte_span : 0);
  const double compose_span = kComposeEnd - compose_start;
  if (plan.sound.separate_mix) {
    job.progress.report("compose", compose_start, std::string(texts::kMixing));
  }
  // The image layers are built under the composition's report.
  job.progress.report("compose", compose_start, std::string(texts::kComposing));
  const files::FolderBeneath folder = TRY(open_output_folder(job));
  auto part = core::TempOutputAt::create(folder.fd(), job.out_path.filename(), kPartSuffix,
                                         core::TempNaming::fixed, 0644);
  if (!part) {
    return std::unexpected(core::app_error_io(texts::kTempOutputContext, part.error()));
  }
  step.part.emplace(std::move(*part));
  ComposeSound sound =
      compose_sound(plan.sound, composed_picture_pad(plan.picture, plan.sound.has_bumpers),
                    JoinLayout{edl.output.width, edl.output.height, edl.output.fps},
                    edl.audio.fade_ms, edl.audio.loudnorm, measure);
  if (picture_only && sound.mode == ComposeSoundMode::body) {
    sound.mode = ComposeSoundMode::body_after;
  }
  const bool apart =
      sound.mode == ComposeSoundMode::separate || sound.mode == ComposeSoundMode::body_after;
  auto compose_args =
      TRY(compose_pass_args(plan.picture, sound,
                            ComposeContext{.edl = &edl,
                                           .project_dir = job.project_dir,
                                           .work_dir = job.work_dir,
                                           .out = apart ? step.picture : step.part->child_path(),
                                           .encoder = plan.encoder,
                                           .loudnorm = edl.audio.loudnorm,
                                           .measure = measure,
                                           .cancel = stop,
                                           .body_picture = body_picture_of(job, plan)}));
  return run_pass(std::move(compose_args), std::string(texts::kComposeStep), stop,
                  reporter(job, "compose", std::string(texts::kComposing),
                           {.base = compose_start, .span = compose_span}, plan.total_duration));
}

// Measuring, mixing and composing. When the composition does not carry the finished sound (a
// separate mix, or the body's own sound normalised while the picture is encoded again), the
// sound's passes run beside the picture's, as one more child, and the sound is joined to the
// finished picture afterwards; otherwise one after the other. Either way the failure reported is
// the one a run one after another would meet first, and the progress goes through the same
// phases in the same order.
core::Status measure_mix_compose(const RenderJob& job, Plan& plan,
                                 std::optional<core::TempOutputAt>& part) {
  const Edl& edl = *job.edl;
  const bool measuring = edl.audio.loudnorm && job.quality != RenderQuality::draft;
  const bool one_at_a_time = job.max_children == 1;
  const bool body_after = measuring && !plan.sound.audio_graph &&
                          plan.cut_picture != CutPicture::encoded && !one_at_a_time;
  const bool beside = plan.sound.separate_mix || body_after;
  const ComposeStep step{
      .job = job, .plan = plan, .part = part, .picture = job.work_dir / "picture.mp4"};
  std::optional<LoudnormMeasure> measure;
  if (measuring) {
    job.progress.report("measure", plan.scale.measure_start, std::string(texts::kMeasuring));
  }
  if (!beside) {
    if (measuring) {
      measure = TRY(measure_loudness(job, plan, job.cancel, true));
    }
    return compose_picture(step, false, measure, job.cancel);
  }

  const auto sound_side = [&](const core::CancelFlag& stop) -> core::Status {
    if (measuring) {
      measure = TRY(measure_loudness(job, plan, stop, false));
    }
    if (plan.sound.separate_mix) {
      return mix_sound(job, plan, measure, stop);
    }
    // The body's own sound normalised and encoded here, beside the picture, so that joining
    // the two afterwards only copies.
    return run_pass(
        body_sound_args(
            job.work_dir / "base.mov", job.work_dir / "sound.m4a",
            edl.audio.loudnorm ? std::optional(loudnorm_apply_filter(measure)) : std::nullopt),
        std::string(texts::kPictureSoundStep), stop, nullptr);
  };
  const auto picture_side = [&](const core::CancelFlag& stop) {
    return compose_picture(step, body_after, std::nullopt, stop);
  };
  std::vector<media::OrderedStep> steps;
  steps.push_back(
      media::OrderedStep{.run = sound_side, .begin = nullptr, .keep = nullptr, .discard = nullptr});
  steps.push_back(media::OrderedStep{
      .run = picture_side, .begin = nullptr, .keep = nullptr, .discard = nullptr});
  if (auto ran = media::run_steps_in_order(std::move(steps), one_at_a_time ? 1 : 2, job.cancel);
      !ran) {
    return ran;
  }
  if (plan.sound.separate_mix) {
    return run_pass(picture_sound_join_args(step.picture, job.work_dir / "mix.wav",
                                            part->child_path(), plan.total_duration),
                    std::string(texts::kPictureSoundStep), job.cancel, nullptr);
  }
  return run_pass(
      picture_sound_copy_args(step.picture, job.work_dir / "sound.m4a", part->child_path()),
      std::string(texts::kPictureSoundStep), job.cancel, nullptr);
}

}  // namespace

const core::record::Table& RenderResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&RenderResult::out_path>("outPath"),
      record::written<&RenderResult::duration>("duration"),
      record::written<&RenderResult::expected_duration>("expectedDuration"),
      record::written<&RenderResult::intro_duration>("introDuration"),
      record::written<&RenderResult::width>("width"),
      record::written<&RenderResult::height>("height"),
      record::written<&RenderResult::size>("size"),
      record::written<&RenderResult::fps>("fps"),
      record::written<&RenderResult::bit_rate>("bitRate"),
      record::written<&RenderResult::video_codec>("videoCodec"),
  };
  static constexpr record::Table kTable{"RenderResult", kFields};
  return kTable;
}

std::optional<std::string> item_time_beyond_body(const Edl& edl, double body) {
  const auto named = [](std::string_view item, std::size_t n) {
    return fmt::format(fmt::runtime(texts::kItemTimeBeyondBody),
                       fmt::format(fmt::runtime(item), n));
  };
  for (std::size_t k = 0; k < edl.overlays.size(); ++k) {
    if (!(edl.overlays[k].start_in_output < body)) {
      return named(texts::kItemOverlay, k + 1);
    }
  }
  for (std::size_t n = 0; n < edl.sfx.size(); ++n) {
    for (const double at : edl.sfx[n].at) {
      if (!(at < body)) {
        return named(texts::kItemSfx, n + 1);
      }
    }
  }
  for (std::size_t j = 0; j < edl.voice.size(); ++j) {
    if (!(edl.voice[j].at < body)) {
      return named(texts::kItemVoice, j + 1);
    }
  }
  for (std::size_t n = 0; n < edl.transitions.size(); ++n) {
    if (!(edl.transitions[n].at < body)) {
      return named(texts::kItemTransition, n + 1);
    }
  }
  for (std::size_t n = 0; n < edl.freezes.size(); ++n) {
    if (!(edl.freezes[n].at + edl.freezes[n].duration <= body + 0.001)) {
      return named(texts::kItemFreeze, n + 1);
    }
  }
  for (std::size_t n = 0; n < edl.voice_fx.size(); ++n) {
    const auto& span = edl.voice_fx[n];
    if (!(span.start < body) || !(span.end <= body + 0.05)) {
      return named(texts::kItemVoiceFx, n + 1);
    }
  }
  return std::nullopt;
}

namespace {

// All that the passes need, planned before the first of them runs: the colour, the encoder, the
// sources, the segments, the picture, the sound and the stabilisation.
core::Status plan_render(const RenderJob& job, Plan& plan) {
  const Edl& edl = *job.edl;
  // The colour every segment gets, with its look table written into the work folder.
  plan.picture.colour = TRY(prepare_colour(edl.output, job.work_dir, job.project_dir));

  // Encoder settings, and whether ffmpeg can honour them, before any probe.
  plan.encoder = encoder_settings(job.quality, edl.output.quality, edl.output.codec,
                                  edl.output.width, edl.output.height, edl.output.fps);
  if (plan.encoder.hevc) {
    TRY(require_encoder(plan.encoder, media::ffmpeg_capabilities().has_libx265));
  }
  job.progress.report("probe", 0, std::string(texts::kProbing));
  TRY(probe_sources(job, plan));
  TRY(check_output_not_source(job.out_path, plan));
  plan.has_zscale = media::ffmpeg_capabilities().has_zscale;
  TRY(plan_segments(job, plan));
  TRY(plan_picture(edl, job.project_dir, plan.cuts, plan.body_frames, job.cancel, plan.picture));
  plan.sound = TRY(plan_sound(SoundPlanContext{.edl = &edl,
                                               .project_dir = job.project_dir,
                                               .body_duration = plan.body_duration,
                                               .has_zscale = plan.has_zscale,
                                               .cancel = job.cancel}));
  plan.total_duration = plan.sound.total_duration;
  {
    std::map<std::string, media::MediaInfo> probed;
    for (const auto& [id, source] : plan.sources) {
      probed.emplace(id, source.info);
    }
    plan.stabilisation = collect_stab_data(edl.stabilize, probed, job.project_dir);
  }
  plan.cut_picture = cut_picture_of(job, plan);
  plan.scale = progress_scale(plan.cut_picture);
  return {};
}

// Pictures without loss take more room than the finished file, by how much depends on the
// footage: a volume without room for even the largest cut is refused now; the rest is measured
// as the cuts write (`CutRoom`).
core::Status require_lossless_room(const RenderJob& job, const Plan& plan) {
  std::uint64_t largest = 0;
  std::uint64_t samples = 0;
  for (const Segment& segment : plan.segments) {
    largest = std::max<std::uint64_t>(largest, segment.frames);
    samples = std::max<std::uint64_t>(samples, segment.samples);
  }
  const Edl& edl = *job.edl;
  return require_work_space(
      job.work_dir, lossless_start_bytes(largest, edl.output.width, edl.output.height, samples));
}

}  // namespace

core::Status check_output_target(const fs::path& out, const fs::path& project_dir) {
  if (!out.is_absolute()) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kOutNotAbsolute)));
  }
  const std::string extension =
      out.has_extension() ? lower_ascii(out.extension().string().substr(1)) : "";
  if (extension != "mp4" && extension != "m4v" && extension != "mov") {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kOutNotMp4)));
  }
  // A render replaces what is at its path: only where the user chose in a save dialog, or inside
  // the project it renders.
  if (!core::write_target_allowed(out, project_dir)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kOutNotChosen)));
  }
  const fs::path parent = out.parent_path();
  // The work folders are removed after every job, so a file written among them would be gone
  // right after the reply gave its facts.
  if (inside_folder(parent, project_dir / ".render")) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kOutNotAbsolute)));
  }
  std::error_code error;
  if (parent.empty() || !fs::is_directory(parent, error)) {
    return std::unexpected(core::app_error_new(
        "not_found", fmt::format(fmt::runtime(texts::kOutMissingFolder), parent.string())));
  }
  return {};
}

core::Result<RenderResult> render_edl(const RenderJob& job) {
  Plan plan;
  TRY(plan_render(job, plan));
  if (plan.cut_picture == CutPicture::lossless) {
    TRY(require_lossless_room(job, plan));
  }
  TRY(cut_and_join(job, plan));
  std::optional<core::TempOutputAt> part;
  TRY(measure_mix_compose(job, plan, part));

  // One rename replaces the target: it never exists half-written or goes missing on the way.
  if (const auto moved = part->commit()) {
    return std::unexpected(core::app_error_io(texts::kSaveVideoContext, moved));
  }
  const media::MediaInfo info = TRY(media::probe_media(job.out_path, job.cancel));
  job.progress.report("done", 100, std::string(texts::kDone));
  return RenderResult{.out_path = job.out_path.string(),
                      .duration = round_ms(info.duration),
                      .expected_duration = round_ms(plan.total_duration),
                      .intro_duration = round_ms(plan.sound.intro_duration),
                      .width = info.width,
                      .height = info.height,
                      .size = info.size,
                      .fps = info.fps,
                      .bit_rate = info.bit_rate.value_or(0),
                      .video_codec = info.video_codec.value_or("")};
}

}  // namespace zorvik::render
