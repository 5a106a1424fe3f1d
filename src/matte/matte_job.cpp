#include "matte/matte_job.hpp"

#include "core/atomic_file.hpp"
#include "core/jobs.hpp"
#include "core/keyed_lock.hpp"
#include "core/log.hpp"
#include "core/number_text.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/sha256.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "matte/frame_pipeline.hpp"
#include "matte/matte_ffmpeg_args.hpp"
#include "matte/matte_texts.hpp"
#include "matte/model_files.hpp"
#include "media/capabilities.hpp"
#include "media/decimal_text.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/probe.hpp"
#include "media/quick_hash.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <tuple>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;

constexpr double kMinRangeSeconds = 0.1;
constexpr double kMaxRangeSeconds = 60;
constexpr std::size_t kSidecarLimitBytes = 1'048'576;

core::AppError invalid(std::string_view message) {
  return core::app_error_new("invalid_request", std::string(message));
}

// The double whose shortest decimal is the float's own (0.4f is 0.4, not 0.4000000059604645).
double shortest_double(float value) {
  char text[32];
  const auto written = std::to_chars(std::begin(text), std::end(text), value);
  return core::parse_whole_double(std::string_view(text, written.ptr))
      .value_or(static_cast<double>(value));
}

// To `places` decimals, as the nearest double to that decimal (104.3, not 104.30000000000001).
double round_to_places(double value, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(value * scale) / scale;
}

// The count of frames done as the task publishes it; only the latest value matters.
class LatestCount {
 public:
  void publish(std::uint64_t value) {
    {
      const std::lock_guard lock(mutex_);
      value_ = value;
    }
    changed_.notify_all();
  }
  void finish() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }
  // Waits until the value differs from `seen` or the task has finished.
  std::pair<std::uint64_t, bool> wait(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ || value_ != seen; });
    return {value_, finished_};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t value_ = 0;  // guarded by `mutex_`
  bool finished_ = false;    // guarded by `mutex_`
};

// The sidecar's text, read through the open matte folder; none when it is missing, a link, a
// pipe, unreadable or larger than any sidecar.
std::optional<std::string> read_sidecar(const files::FolderBeneath& folder, const fs::path& name) {
  auto text = core::read_file_at(folder.fd(), name, kSidecarLimitBytes);
  return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
}

core::KeyedLocks& key_locks() {
  static core::KeyedLocks locks;
  return locks;
}

// Runs the matting task on a thread of its own and forwards its frame count as progress from
// the calling thread.
core::Result<MattePipelineStats> run_task_reporting(MatteTaskRequest request,
                                                    std::uint64_t total_frames,
                                                    const StepProgress& progress) {
  LatestCount count;
  request.frames_done = [&count](std::uint64_t frames) { count.publish(frames); };
  std::optional<core::Result<MattePipelineStats>> outcome;
  std::string failure = "the matting task ended without a result";
  std::thread task([&] {
    try {
      outcome = run_matte_task(request);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    count.finish();
  });
  std::uint64_t seen = 0;
  while (true) {
    const auto [frames, finished] = count.wait(seen);
    if (frames != seen) {
      seen = frames;
      const double share =
          std::min(static_cast<double>(frames) / static_cast<double>(total_frames), 1.0);
      progress("matte", 0.1 + 0.88 * share,
               fmt::format(fmt::runtime(texts::kMattingFrames), frames, total_frames));
    }
    if (finished) {
      break;
    }
  }
  task.join();
  if (!outcome) {
    return std::unexpected(core::app_error_io_boxed(texts::kMatteTask, failure));
  }
  return std::move(*outcome);
}

bool decoder_failed(const core::AppError& error) {
  const std::string_view code = error.code;
  return (code == "matte_failed" && error.message == texts::kNoFrames) ||
         (code == "ffmpeg_failed" &&
          error.message.find(texts::kStepReadFrames) != std::string::npos);
}

}  // namespace

const core::record::Table& MatteOptions::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&MatteOptions::downsample_ratio>("downsampleRatio"),
      record::optional<&MatteOptions::max_side>("maxSide"),
      record::optional<&MatteOptions::fps>("fps"),
      record::optional<&MatteOptions::provider>("provider"),
  };
  static constexpr record::Table kTable{"MatteOptions", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& MatteResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&MatteResult::path>("path"),
      record::required<&MatteResult::rel_path>("relPath"),
      record::required<&MatteResult::key>("key"),
      record::required<&MatteResult::cached>("cached"),
      record::required<&MatteResult::width>("width"),
      record::required<&MatteResult::height>("height"),
      record::required<&MatteResult::fps>("fps"),
      record::required<&MatteResult::frames>("frames"),
      record::required<&MatteResult::start>("start"),
      record::required<&MatteResult::end>("end"),
      record::required<&MatteResult::downsample_ratio>("downsampleRatio"),
      record::required<&MatteResult::provider>("provider"),
      record::defaulted<&MatteResult::precision>("precision"),
      record::optional<&MatteResult::gpu_nodes>("gpuNodes"),
      record::optional<&MatteResult::cpu_nodes>("cpuNodes"),
      record::optional<&MatteResult::hwaccel>("hwaccel"),
      record::defaulted<&MatteResult::infer_fps>("inferFps"),
      record::required<&MatteResult::speed_fps>("speedFps"),
      record::required<&MatteResult::elapsed_sec>("elapsedSec"),
  };
  static constexpr record::Table kTable{"MatteResult", kFields};
  return kTable;
}

core::Result<bool> parse_matte_provider(const std::optional<std::string>& provider) {
  if (!provider || provider->empty() || *provider == "auto" || *provider == "gpu") {
    return false;
  }
  if (*provider == "cpu") {
    return true;
  }
  return std::unexpected(invalid(fmt::format(fmt::runtime(texts::kUnknownProvider), *provider)));
}

std::pair<std::uint32_t, std::uint32_t> matte_output_size(std::uint32_t width, std::uint32_t height,
                                                          std::uint32_t max_side) {
  const double w = width < 3 ? 2 : width;
  const double h = height < 3 ? 2 : height;
  const double larger = std::max(w, h);
  const double scale = larger > max_side ? max_side / larger : 1.0;
  const auto side = [scale](double value) {
    const double rounded =
        std::clamp(std::round(value * scale), 0.0,
                   static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    const auto even = static_cast<std::uint32_t>(rounded) / 2 * 2;
    return even == 0 ? 2u : even;
  };
  return {side(w), side(h)};
}

float default_downsample_ratio(std::uint32_t longer) {
  if (longer >= 3000) {
    return 0.125f;
  }
  if (longer >= 1600) {
    return 0.25f;
  }
  if (longer >= 1000) {
    return 0.4f;
  }
  return std::min(512.0f / static_cast<float>(std::max<std::uint32_t>(longer, 1)), 1.0f);
}

double matte_frame_rate(std::optional<double> requested, double source_fps) {
  if (requested && std::isfinite(*requested) && *requested >= 1.0 && *requested <= 120.0) {
    return *requested;
  }
  if (std::isfinite(source_fps) && source_fps >= 1.0) {
    return std::min(source_fps, 30.0);
  }
  return 30.0;
}

std::string matte_key_text(const MatteKeyFields& fields) {
  const auto& [source_hash, start, end, fps, width, height, downsample_ratio] = fields;
  return fmt::format("v1|rvm_mobilenetv3|{}|{}|{}|{}|{}x{}|{:.4f}", source_hash,
                     media::shortest_decimal(start), media::shortest_decimal(end),
                     media::format_fps(fps), width, height, static_cast<double>(downsample_ratio));
}

MatteSpeed matte_speed_figures(std::uint64_t frames, double model_seconds, double elapsed_seconds) {
  const auto count = static_cast<double>(frames);
  return {.infer_fps = model_seconds > 0 ? round_to_places(count / model_seconds, 1) : 0,
          .speed_fps = elapsed_seconds > 0 ? round_to_places(count / elapsed_seconds, 1) : 0,
          .elapsed_sec = round_to_places(elapsed_seconds, 2)};
}

std::string matte_key(std::string_view key_text) {
  core::Sha256 digest;
  digest.update(key_text);
  return digest.hex().substr(0, 24);
}

namespace {

// What the request's own values give: whether the CPU is forced, and the ratio it names.
struct MatteRequestChoices {
  bool force_cpu = false;
  std::optional<float> given_ratio;
};

// The request's own values are checked before the source is read, so a refusal costs nothing.
core::Result<MatteRequestChoices> check_matte_request(const MatteRequest& request) {
  const auto& [source, start, end, options] = request;
  if (!core::is_file(source)) {
    return std::unexpected(core::app_error_new(
        "not_found", fmt::format(fmt::runtime(texts::kMissingFile), source.string())));
  }
  if (!std::isfinite(start) || start < 0 || !std::isfinite(end) || end - start < kMinRangeSeconds) {
    return std::unexpected(invalid(texts::kBadRange));
  }
  if (end - start > kMaxRangeSeconds) {
    return std::unexpected(
        invalid(fmt::format(fmt::runtime(texts::kRangeTooLong), kMaxRangeSeconds)));
  }
  MatteRequestChoices choices;
  choices.force_cpu = TRY(parse_matte_provider(options.provider));
  if (options.downsample_ratio) {
    const auto single = static_cast<float>(*options.downsample_ratio);
    if (!std::isfinite(single) || single < 0.05f || single > 1.0f) {
      return std::unexpected(invalid(texts::kBadRatio));
    }
    choices.given_ratio = single;
  }
  return choices;
}

// The output a request makes: its size, rate, ratio and range, and the key that names it.
struct MattePlan {
  media::MediaInfo info;
  double end_used = 0;
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  double fps = 30;
  float ratio = 1.0f;
  double duration = 0;
  std::uint64_t total_frames = 1;
  std::string key;
  fs::path matte_dir;
  std::string mov_name;
  std::string sidecar_name;
};

// The source and the options set the size and the rate; a range past its end stops at the end.
core::Result<MattePlan> plan_matte_output(const fs::path& base, const MatteRequest& request,
                                          const MatteRequestChoices& choices,
                                          const core::CancelFlag& cancel) {
  const auto& [source, start, end, options] = request;
  MattePlan plan;
  plan.info = TRY(media::probe_media(source, cancel));
  const media::MediaInfo& info = plan.info;
  if (!info.has_video) {
    return std::unexpected(invalid(texts::kNoVideo));
  }
  plan.end_used = info.duration > 0 && end >= info.duration ? info.duration : end;
  if (plan.end_used - start < kMinRangeSeconds) {
    return std::unexpected(invalid(texts::kRangeAfterEnd));
  }
  const std::uint32_t max_side =
      options.max_side ? std::clamp<std::uint32_t>(*options.max_side, 256, 3840) : 1920;
  std::tie(plan.width, plan.height) = matte_output_size(info.width, info.height, max_side);
  plan.fps = matte_frame_rate(options.fps, info.fps);
  plan.ratio =
      choices.given_ratio.value_or(default_downsample_ratio(std::max(plan.width, plan.height)));
  plan.duration = plan.end_used - start;
  plan.total_frames =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(plan.duration * plan.fps)));

  // The key names the cut-out by all that made it (the source's quick hash, the range, the rate,
  // the size and the ratio), so the same request finds the same file again.
  const auto hash = media::quick_file_hash(source);
  if (!hash) {
    return std::unexpected(core::app_error_io(texts::kReadSource, hash.error()));
  }
  plan.key = matte_key(matte_key_text({.source_hash = *hash,
                                       .start = start,
                                       .end = plan.end_used,
                                       .fps = plan.fps,
                                       .width = plan.width,
                                       .height = plan.height,
                                       .downsample_ratio = plan.ratio}));
  plan.matte_dir = base / "matte";
  plan.mov_name = plan.key + ".mov";
  plan.sidecar_name = plan.key + ".json";
  return plan;
}

// A cut-out made earlier for this key is answered with its kept record, nothing run again.
std::optional<MatteResult> find_cached_matte(const fs::path& base, const MattePlan& plan,
                                             const StepProgress& progress) {
  auto existing = files::open_folder_beneath(base, "matte", false);
  if (!existing || !files::is_regular_file_in(*existing, plan.mov_name)) {
    return std::nullopt;
  }
  auto text = read_sidecar(*existing, plan.sidecar_name);
  if (!text) {
    return std::nullopt;
  }
  auto stored = core::record::read_text<MatteResult>(*text);
  if (!stored) {
    return std::nullopt;
  }
  stored->path = (plan.matte_dir / plan.mov_name).string();
  stored->cached = true;
  progress("done", 1.0, std::string(texts::kMatteReused));
  return std::move(*stored);
}

// The choices a run may fall back from: the GPU, and the hardware decoder.
struct MatteAttempt {
  bool gpu = false;
  std::optional<media::HwAccel> hwaccel;
};

// What the matting task is given on every attempt: the request, its plan, whether the source is
// turned from HDR, and the encoder's command line.
struct MatteTaskInputs {
  const MatteRequest& request;
  const MattePlan& plan;
  bool hdr = false;
  std::vector<std::string> encoder_args;
};

// The task's figures and the choices of the attempt that made them.
struct MatteTaskRun {
  MattePipelineStats stats;
  MatteAttempt attempt;
};

// The hardware decoder a run starts with: the one the machine's capabilities pick for the source,
// or the one a caller asked for, where asking for none means software decoding.
struct DecoderChoice {
  enum class Kind { machine_pick, asked };
  Kind kind = Kind::machine_pick;
  std::optional<media::HwAccel> asked;  // read when `kind` is `asked`

  static DecoderChoice machine_pick() { return {}; }
  static DecoderChoice ask(std::optional<media::HwAccel> hwaccel) {
    return {.kind = Kind::asked, .asked = std::move(hwaccel)};
  }
  std::optional<media::HwAccel> for_source(const media::MediaInfo& info) const {
    if (kind == Kind::asked) {
      return asked;
    }
    return media::pick_hwaccel(info.video_codec, info.coded_width, info.coded_height);
  }
};

// The model for the device, downloaded first when it is not installed yet.
core::Result<fs::path> ready_matte_model(const MatteModelSpec& spec, const StepProgress& progress,
                                         const core::CancelFlag& cancel) {
  progress("download", 0, std::string(texts::kPreparingModel));
  auto model = TRY(matte_model_path(spec));
  if (!matte_model_installed(model, spec.size)) {
    TRY(fetch_matte_model(
        spec, model,
        [&progress](double fraction) {
          progress("download", 0.1 * fraction, std::string(texts::kDownloadingModel));
        },
        cancel));
  }
  return model;
}

// Each fall-back (to the CPU, to software decoding) clears what failed before it retries, so
// the loop tries each at most once. The answer holds the choices the run that succeeded used.
core::Result<MatteTaskRun> matte_with_fallbacks(const MatteTaskInputs& inputs, MatteAttempt attempt,
                                                const StepProgress& progress,
                                                const core::CancelFlag& cancel) {
  const MattePlan& plan = inputs.plan;
  while (true) {
    const MatteModelSpec& spec = matte_model_for_gpu(attempt.gpu);
    const fs::path model = TRY(ready_matte_model(spec, progress, cancel));
    const bool fp16 = matte_model_is_fp16(model, spec.fp16);
    progress("matte", 0.1, std::string(texts::kMatting));
    MatteTaskRequest request{
        .model = model,
        .device = attempt.gpu ? DeviceMode::gpu : DeviceMode::cpu,
        .fp16 = fp16,
        .decoder_args = matte_decode_args({.source = inputs.request.source,
                                           .start = inputs.request.start,
                                           .duration = plan.duration,
                                           .fps = plan.fps,
                                           .hwaccel = attempt.hwaccel,
                                           .width = plan.width,
                                           .height = plan.height,
                                           .rotation = plan.info.rotation,
                                           .hdr = inputs.hdr,
                                           .format_name = plan.info.format_name}),
        .encoder_args = inputs.encoder_args,
        .width = plan.width,
        .height = plan.height,
        .downsample_ratio = plan.ratio,
        .cancel = cancel,
        .frames_done = {},
    };
    auto stats = run_task_reporting(std::move(request), plan.total_frames, progress);
    if (stats) {
      return MatteTaskRun{.stats = std::move(*stats), .attempt = std::move(attempt)};
    }
    const core::AppError& error = stats.error();
    const std::string detail = error.detail.value_or("");
    if (std::string_view(error.code) == "matte_gpu" && attempt.gpu) {
      core::log(core::LogLevel::warning, "matte", "GPU unavailable, using the CPU from now on: {}",
                detail);
      set_matte_gpu_unavailable();
      attempt.gpu = false;
      continue;
    }
    if (attempt.hwaccel && decoder_failed(error)) {
      core::log(core::LogLevel::warning, "matte",
                "hardware decoding failed, retrying in software: {}", detail);
      attempt.hwaccel.reset();
      continue;
    }
    return std::unexpected(std::move(stats.error()));
  }
}

// The record kept beside the file, so a later request can answer from it.
MatteResult matte_record(const MattePlan& plan, double start, const MatteTaskRun& run) {
  const MattePipelineStats& stats = run.stats;
  const std::optional<media::HwAccel>& hwaccel = run.attempt.hwaccel;
  MatteResult result;
  result.path = (plan.matte_dir / plan.mov_name).string();
  result.rel_path = "matte/" + plan.mov_name;
  result.key = plan.key;
  result.cached = false;
  result.width = plan.width;
  result.height = plan.height;
  result.fps = plan.fps;
  result.frames = stats.frames;
  result.start = start;
  result.end = plan.end_used;
  result.downsample_ratio = shortest_double(plan.ratio);
  result.provider = stats.provider;
  result.precision = stats.fp16 ? "fp16" : "fp32";
  if (stats.placement) {
    result.gpu_nodes = stats.placement->gpu_nodes;
    result.cpu_nodes = stats.placement->cpu_nodes;
  }
  if (hwaccel) {
    result.hwaccel = hwaccel->name;
  }
  const auto speed = matte_speed_figures(stats.frames, stats.model_seconds, stats.elapsed_seconds);
  result.infer_fps = speed.infer_fps;
  result.speed_fps = speed.speed_fps;
  result.elapsed_sec = speed.elapsed_sec;
  return result;
}

// The run, starting with the hardware decoder `decoder` names.
core::Result<MatteResult> run(const fs::path& base, const MatteRequest& request,
                              const StepProgress& progress, const core::CancelFlag& cancel,
                              const DecoderChoice& decoder) {
  const MatteRequestChoices choices = TRY(check_matte_request(request));
  const MattePlan plan = TRY(plan_matte_output(base, request, choices, cancel));

  // One run per key at a time: a second waits and then finds the first one's file.
  const auto key_lock = TRY(key_locks().lock_path(plan.matte_dir / plan.mov_name, cancel));
  if (auto cached = find_cached_matte(base, plan, progress)) {
    return std::move(*cached);
  }

  // The folder is made only now, so a request refused or answered from before leaves none.
  auto folder = files::open_folder_beneath(base, "matte", true);
  if (!folder) {
    return std::unexpected(files::folder_beneath_error(folder.error(), texts::kMakeMatteFolder));
  }
  const media::Capabilities capabilities = media::ffmpeg_capabilities();
  if (!capabilities.ffmpeg) {
    return std::unexpected(media::ffmpeg_missing_error("ffmpeg"));
  }
  const media::MediaInfo& info = plan.info;
  MatteAttempt attempt{
      .gpu = !choices.force_cpu && !matte_gpu_unavailable(),
      .hwaccel = decoder.for_source(info),
  };
  // Earlier versions wrote every run of a key to one fixed name, which the next run overwrote;
  // each run now has a name of its own, so such a leftover is removed here, under the key's lock.
  ::unlinkat(folder->fd(), core::fixed_temp_path(plan.mov_name, "part.mov").c_str(), 0);
  // The encoder writes through the open folder: a link put in the folder's place meanwhile
  // cannot lead the cut-out out of the project. Each attempt overwrites the file.
  auto part = core::TempOutputAt::create(folder->fd(), plan.mov_name, "part.mov",
                                         core::TempNaming::per_process);
  if (!part) {
    return std::unexpected(core::app_error_io(texts::kSaveMatte, part.error()));
  }
  const MatteTaskInputs inputs{
      .request = request,
      .plan = plan,
      .hdr = info.hdr && capabilities.has_zscale,
      .encoder_args = matte_encode_args(plan.width, plan.height, plan.fps, part->child_path()),
  };
  const MatteTaskRun task = TRY(matte_with_fallbacks(inputs, std::move(attempt), progress, cancel));

  // The finished file takes its name in one rename, replacing an earlier one, so a reader never
  // sees half a cut-out under the key's name.
  if (const auto moved = part->commit()) {
    return std::unexpected(core::app_error_io(texts::kSaveMatte, moved));
  }
  MatteResult result = matte_record(plan, request.start, task);
  const std::string sidecar = core::record::write(result).dump(2);
  // A record that cannot be written only means the next request makes the cut-out again.
  (void)core::write_file_replace_in(folder->fd(), folder->path(), plan.sidecar_name, sidecar);
  progress("done", 1.0, std::string(texts::kMatteDone));
  return result;
}

}  // namespace

core::Result<MatteResult> matte_run(const fs::path& base, const MatteRequest& request,
                                    const StepProgress& progress, const core::CancelFlag& cancel) {
  return run(base, request, progress, cancel, DecoderChoice::machine_pick());
}

core::Result<MatteResult> matte_run_with_hwaccel(const fs::path& base, const MatteRequest& request,
                                                 const StepProgress& progress,
                                                 const core::CancelFlag& cancel,
                                                 std::optional<media::HwAccel> hwaccel) {
  return run(base, request, progress, cancel, DecoderChoice::ask(std::move(hwaccel)));
}

}  // namespace zorvik::matte
