/*
 * Turns a local video file into one analysis record. The probe yields a sampling plan, and the
 * plan sets the sizes, rates and length used by both ffmpeg commands, the read limits and the
 * measures, so these must agree. Frames pass through a temporary folder into two in-memory stacks,
 * while sound comes back over standard output. Failing picture decoding ends the run, but failing
 * sound decoding usually just leaves the audio part empty. Cancelling is passed on from the
 * decoders and checked once more before the sound stage.
 */
#include "reference/reference_analyze.hpp"

#include "core/clock.hpp"
#include "core/folder_walk.hpp"
#include "core/jobs.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "files/file_errors.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/pcm_fft.hpp"
#include "media/probe.hpp"
#include "media/tool_location.hpp"
#include "reference/reference_texts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>
#include <system_error>

namespace zorvik::reference {

namespace {

namespace fs = std::filesystem;

constexpr double kMinSampleSec = 1.0;
constexpr std::uint32_t kMaxFrameRate = 30;
constexpr std::uint32_t kDefaultFrameRate = 25;
constexpr double kMaxAspect = 2.5;
constexpr double kGrayShortSide = 64;
constexpr double kColourShortSide = 144;
// Room for sound slightly longer than asked for, so that a small overrun does not reach the output
// limit.
constexpr std::uint64_t kPcmSlackBytes = 65'536;
// Frames beyond the expected count that a read still takes: ffmpeg's rate filter may round up
// at the end, and a cap only stops a run that wrote far more than it was asked for.
constexpr std::uint64_t kSpareFrames = 64;

// round(short_side × aspect × 0.5) doubled: an even long side, 2 at least.
std::uint32_t long_side(double short_side, double aspect) {
  // For 16:9 and a short side of 64, 64 × 1.778 × 0.5 = 56.9 rounds to 57 and doubles to 114; a
  // short side of 144 gives 256.
  const double half = std::round(short_side * aspect * 0.5);
  const double clamped = std::clamp(half, 0.0, 4294967295.0);
  const std::uint64_t doubled = static_cast<std::uint64_t>(clamped) * 2;
  if (doubled < 3) {
    return 2;
  }
  // The cap is the largest even number that 32 bits hold, so the result stays even at the limit
  // too.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(doubled, 4294967294ULL));
}

// Converts without undefined casts: NaN, zero and negatives give 0, and values of 2^64 or more
// give the largest count.
std::uint64_t saturating_bytes(double value) {
  if (!(value > 0)) {
    return 0;
  }
  if (value >= 18446744073709551615.0) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(value);
}

// Ten seconds at 25 frames a second with 114 × 64 gray frames allow (250 + 64) × 7296 = 2,290,944
// bytes.
std::uint64_t stack_cap(double seconds, double rate, std::size_t frame_bytes) {
  return (saturating_bytes(std::ceil(seconds * rate)) + kSpareFrames) * frame_bytes;
}

// Lets the decoders tell a cancel from other failures, so that it is neither retried in software
// nor taken for missing sound.
bool is_cancelled(const core::AppError& error) {
  return std::string_view(error.code) == "cancelled";
}

// Runs the frame decode with progress: 3 % to 75 % as the sample is decoded.
core::Status decode_frames(std::vector<std::string> args, double sample_sec,
                           const core::JobContext& job) {
  const auto& progress = job.progress;
  media::FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(texts::kFramesStep);
  run.cancel = job.cancel;
  run.progress = true;
  run.on_progress = [&progress, sample_sec](double seconds) {
    double done = 0;
    // A position that is not finite counts as no progress instead of reaching the report; 30 of 60
    // seconds reports 3 + 72 × 0.5 = 39.
    if (std::isfinite(seconds) && sample_sec > 0) {
      done = std::clamp(seconds / sample_sec, 0.0, 1.0);
    }
    progress.report("frames", 3 + 72 * done);
  };
  TRY(media::run_ffmpeg(run));
  return {};
}

// The mono 16 kHz sound, or none when it could not be decoded; only a cancel or a missing
// ffmpeg ends the command.
core::Result<std::optional<std::vector<float>>> decode_sound(const SamplingPlan& plan,
                                                             const fs::path& file,
                                                             const core::CancelFlag& cancel) {
  // Looked up before the run so that a missing ffmpeg returns an error here, whereas a failed run
  // further down yields no sound.
  const fs::path ffmpeg = TRY(media::ffmpeg_path());
  // Two bytes for each mono sample: 60 seconds at 16 kHz are 1,920,000 bytes, plus the slack.
  const double expected = plan.sample_sec * static_cast<double>(kReferenceSampleRate) * 2 +
                          static_cast<double>(kPcmSlackBytes);
  const std::uint64_t limit = saturating_bytes(expected);
  media::FfmpegRun run;
  run.program = ffmpeg;
  run.args = audio_decode_args(plan, file);
  run.step = std::string(texts::kAudioStep);
  run.cancel = cancel;
  run.stdout_limit = static_cast<std::size_t>(
      std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max()));
  auto ran = media::run_ffmpeg(run);
  if (!ran) {
    if (is_cancelled(ran.error())) {
      return std::unexpected(std::move(ran.error()));
    }
    // An empty optional inside a successful result: the caller goes on and the reply has no audio
    // measures.
    return std::optional<std::vector<float>>();
  }
  return std::optional(media::pcm_s16_first_channel_f32(ran->stdout_bytes, 2));
}

// Carries the results from the measuring step to the reply; audio stays empty when the clip has no
// sound or it could not be decoded.
struct Measured {
  FrameAnalysis frames;
  std::optional<ReferenceAudioStats> audio;
};

}  // namespace

const core::record::Table& ReferenceAnalysis::fields() {
  namespace record = core::record;
  using R = ReferenceAnalysis;
  static constexpr record::Field kFields[] = {
      record::written<&R::version>("version"),
      record::written<&R::file_name>("fileName"),
      record::written<&R::duration_sec>("durationSec"),
      record::written<&R::analyzed_sec>("analyzedSec"),
      record::written<&R::width>("width"),
      record::written<&R::height>("height"),
      record::written<&R::fps>("fps"),
      record::written<&R::has_audio>("hasAudio"),
      record::written<&R::cuts>("cuts"),
      record::written<&R::broll>("broll"),
      record::written<&R::zoom>("zoom"),
      record::written<&R::palette>("palette"),
      record::written<&R::look>("look"),
      record::written<&R::caption>("caption"),
      record::written<&R::audio>("audio"),
      record::written<&R::method>("method"),
      record::written<&R::elapsed_ms>("elapsedMs"),
  };
  // Static because callers receive a reference to it.
  static constexpr record::Table kTable{"ReferenceAnalysis", kFields};
  return kTable;
}

core::Result<fs::path> reference_local_path(std::string_view path) {
  const fs::path file(path);
  if (path.empty() || !file.is_absolute()) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kNotLocalPath)));
  }
  std::error_code error;
  // The overload with an error code does not throw; a missing path, a folder and an unreadable
  // location all give false and end in the same error.
  if (!fs::is_regular_file(file, error)) {
    return std::unexpected(files::file_missing_error(path));
  }
  return file;
}

SamplingPlan sampling_plan(const media::MediaInfo& info) {
  SamplingPlan plan;
  // NaN needs its own case, since std::min would return it; an unknown duration is sampled up to
  // the maximum.
  plan.sample_sec =
      std::isnan(info.duration) ? kMaxSampleSec : std::min(info.duration, kMaxSampleSec);
  plan.frame_rate = kDefaultFrameRate;
  // Rates of 1 or less, and NaN, keep the default. Otherwise 23.976 becomes 24, and 59.94 rounds
  // to 60 and is cut to 30.
  if (info.fps > 1) {
    plan.frame_rate = static_cast<std::uint32_t>(
        std::min(std::round(info.fps), static_cast<double>(kMaxFrameRate)));
  }
  // Shorter samples get denser colour frames: the full length gives 1 a second, half of it 2, and
  // a quarter or less stops at 4.
  plan.colour_rate = std::clamp(kMaxSampleSec / plan.sample_sec, 0.5, 4.0);
  // A reported size of 0 becomes 1, which keeps the aspect division defined and meets the minimum
  // that the frame analysis asks for.
  plan.source_width = std::max<std::uint32_t>(info.width, 1);
  plan.source_height = std::max<std::uint32_t>(info.height, 1);
  const double w = plan.source_width;
  const double h = plan.source_height;
  // Long side over short side, so it is at least 1 in either orientation. The cap limits the
  // stacks to long sides of 160 and 360; a wider clip is squeezed to fit.
  const double aspect = std::min(std::max(w, h) / std::min(w, h), kMaxAspect);
  const std::uint32_t gray_long = long_side(kGrayShortSide, aspect);
  const std::uint32_t colour_long = long_side(kColourShortSide, aspect);
  const auto gray_short = static_cast<std::uint32_t>(kGrayShortSide);
  const auto colour_short = static_cast<std::uint32_t>(kColourShortSide);
  // The long side follows the clip's orientation. A square clip takes this branch and gets equal
  // sides, 64 × 64 and 144 × 144.
  if (plan.source_width >= plan.source_height) {
    plan.gray_width = gray_long;
    plan.gray_height = gray_short;
    plan.colour_width = colour_long;
    plan.colour_height = colour_short;
  } else {
    plan.gray_width = gray_short;
    plan.gray_height = gray_long;
    plan.colour_width = colour_short;
    plan.colour_height = colour_long;
  }
  return plan;
}

std::string frame_filter_graph(const SamplingPlan& plan) {
  // One decode feeds both branches after the common frame rate is set, and the colour branch is
  // thinned again before scaling, so dropped frames are not scaled. The labels [g] and [c] must
  // match the maps in frame_decode_args.
  return fmt::format(
      "[0:v]fps={},split=2[a][b];[a]scale={}:{}:flags=area,format=gray[g];[b]fps={:.4f},scale={}:{}"
      ":flags=area,format=rgb24[c]",
      plan.frame_rate, plan.gray_width, plan.gray_height, plan.colour_rate, plan.colour_width,
      plan.colour_height);
}

std::vector<std::string> frame_decode_args(const SamplingPlan& plan, const fs::path& file,
                                           const fs::path& gray_file, const fs::path& colour_file) {
  auto args = media::ffmpeg_base_args();
  // Placed before the input, the limit applies to reading the file and so covers both outputs.
  args.insert(args.end(), {"-t", fmt::format("{:.3f}", plan.sample_sec)});
  const auto door = media::media_input(file);
  args.insert(args.end(), door.begin(), door.end());
  // Raw video has no header: the files hold bare pixels, and the reader must take the frame size
  // and pixel format from the same plan.
  args.insert(args.end(), {"-an", "-sn", "-filter_complex", frame_filter_graph(plan), "-map", "[g]",
                           "-f", "rawvideo", media::ffmpeg_file_arg(gray_file), "-map", "[c]", "-f",
                           "rawvideo", media::ffmpeg_file_arg(colour_file)});
  return args;
}

std::vector<std::string> audio_decode_args(const SamplingPlan& plan, const fs::path& file) {
  auto args = media::ffmpeg_base_args();
  // The same limit as for the frames, so sound and picture cover the same stretch of the clip.
  args.insert(args.end(), {"-t", fmt::format("{:.3f}", plan.sample_sec)});
  const auto door = media::media_input(file);
  args.insert(args.end(), door.begin(), door.end());
  // The samples go to standard output, which decode_sound collects up to its limit; the mono
  // 16-bit format is what that limit is computed from.
  args.insert(args.end(), {"-vn", "-ac", "1", "-ar", "16000", "-f", "s16le", "pipe:1"});
  return args;
}

core::Result<ReferenceTempDir> ReferenceTempDir::create() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) {
    return std::unexpected(core::app_error_io(texts::kMakeTempFolder, error));
  }
  // Succeeds without change when the folder is already there.
  fs::create_directories(base, error);
  if (error) {
    return std::unexpected(core::app_error_io(texts::kMakeTempFolder, error));
  }
  // The system's temporary folder is shared: the run's folder is new (never one that is there
  // already) and private, so ffmpeg's overwriting writes land only in files of this run.
  const fs::path folder = base / fmt::format("zv-ref-{}-{}", static_cast<long long>(::getpid()),
                                             core::unix_nanos_now());
  // mkdir fails if the name exists, which is what guarantees a new folder; creating it with
  // create_directories would accept an old one.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    return std::unexpected(core::app_error_io(texts::kMakeTempFolder,
                                              std::error_code(errno, std::generic_category())));
  }
  return ReferenceTempDir(folder);
}

ReferenceTempDir::ReferenceTempDir(ReferenceTempDir&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

ReferenceTempDir::~ReferenceTempDir() {
  // Covers the early returns: a failed or cancelled decode leaves through here and its frames are
  // deleted with the folder.
  remove();
}

void ReferenceTempDir::remove() {
  // An empty path means nothing is owned, so the destructor does nothing after an explicit
  // removal. The result of the deletion is ignored, and leftovers do not fail the analysis.
  if (!path_.empty()) {
    (void)core::remove_tree_at(AT_FDCWD, path_);
    path_.clear();
  }
}

namespace {

// The sampled frames, grey for motion and in colour for the look, decoded once into a folder of
// their own and read back.
core::Status decode_reference_frames(const SamplingPlan& plan, const fs::path& file,
                                     const core::JobContext& job, GrayFrames& gray,
                                     RgbFrames& rgb) {
  // Must live until both files have been read, as its destructor deletes them.
  auto temp = TRY(ReferenceTempDir::create());
  const fs::path gray_file = temp.path() / "gray.raw";
  const fs::path colour_file = temp.path() / "color.raw";
  std::vector<std::string> args = frame_decode_args(plan, file, gray_file, colour_file);
  // An input option, so it has to come before the input in the argument list. The plain arguments
  // are copied, not moved, because the software run may need them.
  std::vector<std::string> with_hardware{"-hwaccel", "auto"};
  with_hardware.insert(with_hardware.end(), args.begin(), args.end());

  job.progress.report("frames", 3, std::string(texts::kDecodingFrames));
  if (auto decoded = decode_frames(std::move(with_hardware), plan.sample_sec, job); !decoded) {
    if (is_cancelled(decoded.error())) {
      return std::unexpected(std::move(decoded.error()));
    }
    // Hardware decoding is only a wish: whatever made it fail, one software run decides.
    job.progress.report("frames", 3);
    TRY(decode_frames(std::move(args), plan.sample_sec, job));
  }
  // The frame sizes in the read limits come from the stacks, so the caller must set width and
  // height first; with zero sizes the limit would be 0 bytes.
  auto gray_bytes =
      core::read_file(gray_file, stack_cap(plan.sample_sec, plan.frame_rate, gray.frame_bytes()));
  if (!gray_bytes) {
    return std::unexpected(core::app_error_io(texts::kReadTempFrames, gray_bytes.error()));
  }
  auto colour_bytes =
      core::read_file(colour_file, stack_cap(plan.sample_sec, plan.colour_rate, rgb.frame_bytes()));
  if (!colour_bytes) {
    return std::unexpected(core::app_error_io(texts::kReadTempFrames, colour_bytes.error()));
  }
  // Filled after both reads have succeeded, so a failure leaves neither stack with new data.
  gray.data = std::move(*gray_bytes);
  rgb.data = std::move(*colour_bytes);
  temp.remove();
  return {};
}

// The reply from the probe, the plan and what was measured.
ReferenceAnalysis reference_reply(const fs::path& file, const media::MediaInfo& info,
                                  const SamplingPlan& plan, Measured measured) {
  // Version and method are not assigned, so they keep the record's defaults; the elapsed time is
  // added by the caller once the work is done.
  ReferenceAnalysis reply;
  reply.file_name = file.filename().string();
  reply.duration_sec = round2(info.duration);
  reply.analyzed_sec = round2(plan.sample_sec);
  reply.width = info.width;
  reply.height = info.height;
  reply.fps = round2(info.fps);
  reply.has_audio = info.has_audio;
  reply.cuts = std::move(measured.frames.cuts);
  reply.broll = measured.frames.broll;
  reply.zoom = measured.frames.zoom;
  reply.palette = std::move(measured.frames.palette);
  reply.look = std::move(measured.frames.look);
  reply.caption = std::move(measured.frames.caption);
  reply.audio = measured.audio;
  return reply;
}

}  // namespace

core::Result<ReferenceAnalysis> reference_analyze(const fs::path& file,
                                                  const core::JobContext& job) {
  // A steady clock, so a change of the system time cannot distort the elapsed time.
  const auto started = std::chrono::steady_clock::now();
  const auto& progress = job.progress;
  progress.report("probe", 1, std::string(texts::kProbing));
  const media::MediaInfo info = TRY(media::probe_media(file, job.cancel));
  if (!info.has_video) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kNoVideo)));
  }
  const SamplingPlan plan = sampling_plan(info);
  // Tested before any decoding: a sample of 0.8 seconds is refused, one of exactly 1.0 goes on.
  if (!(plan.sample_sec >= kMinSampleSec)) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kTooShort)));
  }

  GrayFrames gray;
  gray.width = plan.gray_width;
  gray.height = plan.gray_height;
  gray.fps = plan.frame_rate;
  RgbFrames rgb;
  rgb.width = plan.colour_width;
  rgb.height = plan.colour_height;
  TRY(decode_reference_frames(plan, file, job, gray, rgb));
  const std::size_t colour_frames = rgb.count();
  rgb.times.reserve(colour_frames);
  // Times are built from the frames actually read, which gives one entry for each; at 2 frames a
  // second, frame 3 stands at 1.5 seconds.
  for (std::size_t i = 0; i < colour_frames; ++i) {
    rgb.times.push_back(static_cast<double>(i) / plan.colour_rate);
  }
  // Catches a cancel that came after ffmpeg had finished, before the sound is decoded.
  TRY(core::check_cancelled(job.cancel));

  std::optional<std::vector<float>> samples;
  if (info.has_audio) {
    progress.report("audio", 76, std::string(texts::kListening));
    samples = TRY(decode_sound(plan, file, job.cancel));
  }

  progress.report("analyze", 85, std::string(texts::kSummarising));
  Measured measured;
  // The measures report trouble by exceptions, which are turned into an error result here so that
  // none of the standard ones leaves the command.
  try {
    // The sampled length is passed, not the clip's full duration, because the stacks hold nothing
    // beyond it; rates per time would otherwise be too low for long clips.
    measured.frames =
        analyze_reference_frames(gray, rgb, plan.sample_sec, plan.source_width, plan.source_height);
    if (samples) {
      measured.audio = analyze_reference_audio(*samples);
    }
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io_boxed(texts::kAnalyseClip, failure.what()));
  }
  progress.report("done", 100);

  ReferenceAnalysis reply = reference_reply(file, info, plan, std::move(measured));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  reply.elapsed_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  return reply;
}

}  // namespace zorvik::reference
