/*
 * Takes a transcription request from the choice of engine to a transcript. transcribe_source reads
 * settings and key, prepares a local plan if it can, and sends the request to the local engine or
 * to cloud_run. cloud_run answers from the cache unless forced; otherwise it plans the cuts, then
 * encodes and uploads one chunk after another, with CloudMergeState passed along between them. The
 * transcript is saved only after the last chunk, so a cloud run that fails or is cancelled midway
 * saves none.
 */
#include "stt/transcribe_job.hpp"

#include "core/clock.hpp"
#include "core/read_file.hpp"
#include "core/temp_output.hpp"
#include "media/analysis_source.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/source_entry.hpp"
#include "media/source_manifest.hpp"
#include "platform/cpu_cores.hpp"
#include "stt/cloud.hpp"
#include "stt/transcript_cache.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

// Seconds, so 30 minutes.
constexpr double kChunkTarget = 1800;
// 1980 seconds. Up to this length cloud_run skips silence detection and plan_cloud_chunks makes
// one chunk, so both must use the same limit.
constexpr double kLongSource = 1.1 * kChunkTarget;
// A chunk is at most 37.5 minutes of 16 kHz mono FLAC, a few tens of MiB.
constexpr std::uint64_t kMaxChunkBytes = 1024ull * 1024 * 1024;

// ffmpeg times with three decimals; NaN, infinity, zero and negative values all become "0.000", so
// no "nan" or minus sign reaches the command line.
std::string seconds_arg(double value) {
  if (!std::isfinite(value) || value <= 0) {
    return "0.000";
  }
  return fmt::format("{:.3f}", value);
}

constexpr std::string_view kPrepareAudioStep = "เตรียมไฟล์เสียง";

core::Result<Transcript> cloud_run(const TranscribeRequest& request, const core::JobContext& job) {
  // The chunks, the service's answers and the transcript are written into the source's folder,
  // so it must not lead out of the project.
  auto checked = media::analysis_source_folder(request.project_folder, request.hash);
  if (!checked) {
    return std::unexpected(std::move(checked.error()));
  }
  const fs::path folder = std::move(*checked);
  if (!request.force) {
    // Without a prompt in the lookup, a cached cloud transcript fits whatever prompt it carries. A
    // hit returns before the source is loaded or the key is read.
    if (auto cached = restore_cached_transcript(folder, kCloudModel, std::nullopt)) {
      job.progress.report("done", 100);
      return std::move(*cached);
    }
  }
  auto source = media::load_imported_source(folder);
  if (!source) {
    return std::unexpected(source.error());
  }
  auto key = read_elevenlabs_key();
  if (!key) {
    return std::unexpected(key.error());
  }
  const auto language = normalize_language(request.language);
  job.progress.report("prepare", 2, "กำลังเตรียมไฟล์เสียง");
  const double duration = source->manifest.info.duration;
  std::vector<SilenceSpan> silences;
  if (duration > kLongSource) {
    silences = detect_silences(source->audio, job.cancel);
  }
  // The plan has at least two cut points, so `count` is at least 1 and the divisions by it below
  // hold.
  const auto cuts = plan_cloud_chunks(duration, silences);
  const std::size_t count = cuts.size() - 1;
  CloudMergeState state;
  for (std::size_t i = 0; i < count; ++i) {
    const double start = cuts[i];
    const double end = cuts[i + 1];
    // The chunks share the range from 5 to 95 percent equally: with three chunks the bases are 5,
    // 35 and 65 and the step is 30.
    const double base = 5 + 90.0 * static_cast<double>(i) / static_cast<double>(count);
    const double step = 90.0 / static_cast<double>(count);
    if (auto cancelled = core::check_cancelled(job.cancel); !cancelled) {
      return std::unexpected(cancelled.error());
    }
    job.progress.report("encode", base, fmt::format("กำลังเตรียมเสียงส่วนที่ {}/{}", i + 1, count));
    // Each chunk is a temporary output of this run (core's per-process name beside
    // "stt_chunk_<i>.flac"): two runs on one source never share a file, it goes once it is read
    // or the run ends, and the start-up sweep knows the name when a run dies with it.
    auto chunk_file = core::TempOutput::create(folder / fmt::format("stt_chunk_{}.flac", i),
                                               "part.flac", core::TempNaming::per_process);
    if (!chunk_file) {
      return std::unexpected(core::app_error_io(kPrepareAudioStep, chunk_file.error()));
    }
    const fs::path& chunk = chunk_file->path();
    auto args = media::ffmpeg_base_args();
    // Placed before the input, -ss and -t act on reading: ffmpeg seeks to the chunk and reads only
    // its length.
    args.insert(args.end(), {"-ss", seconds_arg(start), "-t", seconds_arg(end - start)});
    const auto door = media::media_input(source->audio);
    args.insert(args.end(), door.begin(), door.end());
    args.insert(args.end(),
                {"-ac", "1", "-ar", "16000", "-c:a", "flac", media::ffmpeg_file_arg(chunk)});
    const double length = end - start;
    media::FfmpegRun run;
    run.args = std::move(args);
    run.step = std::string(kPrepareAudioStep);
    run.cancel = job.cancel;
    run.progress = true;
    run.on_progress = [&](double seconds) {
      double f = 0;
      if (std::isfinite(seconds) && length > 0) {
        f = std::clamp(seconds / length, 0.0, 1.0);
      }
      // Encoding takes the first fifth of the chunk's share: with a single chunk, base 5 and step
      // 90, it runs from 5 to 23.
      job.progress.report("encode", base + step * 0.2 * f);
    };
    auto encoded = media::run_ffmpeg(run);
    if (!encoded) {
      return std::unexpected(encoded.error());
    }
    auto bytes = core::read_file(chunk, kMaxChunkBytes);
    if (!bytes) {
      return std::unexpected(core::app_error_io("อ่านไฟล์เสียง", bytes.error()));
    }
    // The audio is in memory by now, so the file need not stay on disk during the upload.
    chunk_file->remove();
    // `offset` is the chunk's start within the source, in seconds; `base` and `step` give the
    // upload its part of the progress range.
    CloudChunk piece{.bytes = std::move(*bytes),
                     .offset = start,
                     .index = i,
                     .count = count,
                     .base = base,
                     .step = step};
    if (auto sent = transcribe_chunk_cloud(piece, language, *key, job, state); !sent) {
      return std::unexpected(sent.error());
    }
  }
  auto transcript = finish_cloud_job(std::move(state), folder, language, duration, count);
  if (!transcript) {
    return transcript;
  }
  // A transcript that cannot be saved makes the whole run fail, though the service has answered.
  if (auto saved = save_transcript(folder, *transcript); !saved) {
    return std::unexpected(saved.error());
  }
  job.progress.report("done", 100);
  return transcript;
}

}  // namespace

unsigned local_thread_count() {
  return std::clamp(platform::cpu_core_count(), 1u, 12u);
}

// With 4000 seconds and no silences the limit is 3550: the first cut falls at 1800, the next
// target of 3600 is past the limit, and the result is 0, 1800, 4000. A silence from 1850 to 1870
// would move the cut to 1860.
std::vector<double> plan_cloud_chunks(double duration, const std::vector<SilenceSpan>& silences) {
  std::vector<double> cuts = {0};
  // The second test keeps sources up to 2250 seconds whole. It is needed because the loop below
  // makes a cut before it checks the limit.
  if (duration <= kLongSource || duration - 450 <= kChunkTarget) {
    cuts.push_back(duration);
    return cuts;
  }
  const double limit = duration - 450;
  double target = kChunkTarget;
  // A cut lies at most 120 seconds from its target, so cuts keep rising by at least 1680 and the
  // loop ends. The last chunk is over 330 seconds and, give or take rounding, at most 2250.
  do {
    std::optional<double> chosen;
    double best = 0;
    for (const auto& silence : silences) {
      const double middle = (silence.start + silence.end) * 0.5;
      const double distance = std::abs(middle - target);
      // The strict comparison keeps the first listed of two equally near silences.
      if (distance <= 120 && (!chosen || distance < best)) {
        chosen = middle;
        best = distance;
      }
    }
    // Whole milliseconds match the three decimals of seconds_arg. The next target counts from this
    // cut, not from a multiple of 1800.
    const double cut = std::round(chosen.value_or(target) * 1000) / 1000;
    cuts.push_back(cut);
    target = cut + kChunkTarget;
  } while (target < limit);
  cuts.push_back(duration);
  return cuts;
}

core::Result<Transcript> transcribe_source(const TranscribeRequest& request,
                                           const core::JobContext& job) {
  const SttPaths& paths = request.paths;
  const SttSettings settings = read_stt_settings(paths.settings_file);
  SttEngine choice = settings.engine;
  // A blank engine name counts as none and leaves the settings' choice; an unknown one ends the
  // job.
  if (request.engine && !core::is_blank(*request.engine)) {
    const auto parsed = parse_engine_name(*request.engine);
    if (!parsed) {
      return std::unexpected(unknown_engine_error());
    }
    choice = *parsed;
  }
  const bool key_present = read_elevenlabs_key().has_value();

  // Prepared even if the cloud ends up serving: its presence tells resolve_effective_engine that
  // local work is possible, and the fallback below needs it. When it is missing, local_error keeps
  // the reason.
  std::optional<LocalPlan> plan;
  core::AppError local_error;
  const auto location = locate_whisper_cli(paths, settings.use_gpu);
  if (!location) {
    local_error = whisper_missing_error("");
  } else if (const auto model = effective_model(paths.stt_folder, settings.model); !model) {
    local_error = no_model_error();
  } else {
    // no_prompt_argument separates a request without a prompt from one whose prompt normalises to
    // nothing, as `prompt` is empty in both cases.
    plan = LocalPlan{.location = *location,
                     .model_path = model_file_path(paths.stt_folder, *model),
                     .prompt = request.prompt ? normalize_prompt(*request.prompt) : std::nullopt,
                     .model = *model,
                     .threads = local_thread_count(),
                     .use_gpu = settings.use_gpu,
                     .no_prompt_argument = !request.prompt.has_value(),
                     .stt_folder = paths.stt_folder};
  }
  const auto engine = resolve_effective_engine(choice, key_present, plan.has_value());
  if (!engine) {
    return std::unexpected(engine.error());
  }
  const auto run_local = [&]() -> core::Result<Transcript> {
    if (!plan) {
      return std::unexpected(local_error);
    }
    return transcribe_local(*plan, request.project_folder, request.hash, request.language,
                            request.force, job);
  };
  if (*engine == SttEngine::whisper) {
    return run_local();
  }
  auto cloud = cloud_run(request, job);
  // Tests the choice, not the resolved engine: someone who picked the cloud explicitly gets its
  // error. Under the automatic choice only "network" and "timeout" switch to the local engine;
  // other codes are returned.
  if (!cloud && choice == SttEngine::auto_ && plan) {
    const std::string_view code = cloud.error().code;
    if (code == "network" || code == "timeout") {
      return run_local();
    }
  }
  return cloud;
}

}  // namespace zorvik::stt
