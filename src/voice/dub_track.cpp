/*
 * Checks a dub request, then mixes its pieces by running ffmpeg once per batch. Each run after the
 * first reads the previous run's output as its bed, so the batches must run in order and each
 * output must stay on disk until the next run has read it. dub_batch_graph writes the filter text,
 * whose input numbers depend on the order in which build_dub_track lists the inputs. Only the last
 * output is moved to the target, and the reported duration comes from probing that file.
 */
#include "voice/dub_track.hpp"

#include "core/ascii_text.hpp"
#include "core/asset_scope.hpp"
#include "core/beneath.hpp"
#include "core/jobs.hpp"
#include "core/record.hpp"
#include "core/temp_output.hpp"
#include "core/write_target.hpp"
#include "files/beneath.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/pcm_wav.hpp"
#include "media/probe.hpp"
#include "voice/voice_texts.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace zorvik::voice {

namespace {

namespace record = core::record;

// Fixed notation keeps exponents out of the filter text: 0.00001 gives "0.000", not "1e-05".
std::string three_decimals(double value) {
  return fmt::format("{:.3f}", value);
}

core::Status check_pieces(const DubRequest& request) {
  if (request.pieces.empty() || request.pieces.size() > kMaxDubPieces) {
    return std::unexpected(dub_invalid(fmt::format(texts::kDubCount, kMaxDubPieces)));
  }
  if (!std::isfinite(request.total_sec) || request.total_sec <= 0) {
    return std::unexpected(dub_invalid(std::string(texts::kDubBadLength)));
  }
  // Every batch writes the whole length; past this the WAV's sizes no longer fit its header.
  // Each piece starts before the end, so this bounds the pieces too.
  if (request.total_sec > static_cast<double>(media::kLongestPcmWavSeconds)) {
    return std::unexpected(
        dub_invalid(fmt::format(texts::kDubTooLong, media::kLongestPcmWavSeconds)));
  }
  // Messages number the pieces from 1. The isfinite tests are needed because NaN makes every
  // comparison false and would slip through the range checks.
  for (std::size_t i = 0; i < request.pieces.size(); ++i) {
    const DubPiece& piece = request.pieces[i];
    const std::size_t number = i + 1;
    if (core::is_blank(piece.file)) {
      return std::unexpected(dub_invalid(fmt::format(texts::kDubNoFile, number)));
    }
    if (!std::isfinite(piece.at) || piece.at < 0 || piece.at >= request.total_sec) {
      return std::unexpected(dub_invalid(fmt::format(texts::kDubBadStart, number)));
    }
    if (!std::isfinite(piece.tempo) || piece.tempo < 0.5 || piece.tempo > 2) {
      return std::unexpected(dub_invalid(fmt::format(texts::kDubBadTempo, number)));
    }
    if (piece.max_dur && (!std::isfinite(*piece.max_dur) || *piece.max_dur <= 0)) {
      return std::unexpected(dub_invalid(fmt::format(texts::kDubBadMaxDur, number)));
    }
  }
  return {};
}

// The target's folder below the project, as a path relative to it; none when the target is not
// an absolute path below the project.
std::optional<std::filesystem::path> folder_in_project(const std::filesystem::path& target,
                                                       const std::filesystem::path& project) {
  if (!target.is_absolute()) {
    return std::nullopt;
  }
  std::error_code error;
  // Resolves links and ".." in the part of the path that exists, so the target is judged by where
  // it really leads and need not exist yet. The comparison relies on `project` being canonical
  // too.
  const auto resolved = std::filesystem::weakly_canonical(target, error);
  if (error || resolved == project || !core::path_within(resolved, project) ||
      !resolved.has_filename()) {
    return std::nullopt;
  }
  // For project /p, the target /p/out/a.wav gives "out" and /p/a.wav gives ".".
  return resolved.parent_path().lexically_relative(project);
}

// Each piece's file: relative to the project unless absolute; it may lie outside the project.
core::Result<std::vector<std::filesystem::path>> piece_files(const DubRequest& request) {
  std::vector<std::filesystem::path> files;
  files.reserve(request.pieces.size());
  for (std::size_t i = 0; i < request.pieces.size(); ++i) {
    const std::filesystem::path given(request.pieces[i].file);
    std::filesystem::path file = given.is_absolute() ? given : request.project / given;
    std::error_code error;
    // With the error_code overload, a path that cannot be examined is reported as a missing file
    // and does not throw.
    if (!std::filesystem::is_regular_file(file, error)) {
      return std::unexpected(
          dub_invalid(fmt::format(texts::kDubMissingFile, i + 1, file.string())));
    }
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace

const core::record::Table& DubPiece::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&DubPiece::file, record::read_path>("file"),
      record::required<&DubPiece::at>("at"),
      record::defaulted<&DubPiece::tempo>("tempo"),
      record::optional<&DubPiece::max_dur>("maxDur"),
  };
  static constexpr record::Table kTable{"DubPiece", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& DubResult::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&DubResult::out_path>("outPath"),
      record::written<&DubResult::duration>("duration"),
      record::written<&DubResult::pieces>("pieces"),
  };
  static constexpr record::Table kTable{"DubResult", kFields};
  return kTable;
}

// Builds the bed, one chain per piece and the mix, linked by the labels [bed], [d0], [d1] and so
// on. Two pieces over a previous output read inputs 1 and 2 and end in amix=inputs=3.
std::string dub_batch_graph(std::span<const DubPiece> pieces, bool from_previous,
                            double total_sec) {
  const std::string total = three_decimals(total_sec);
  // Either form makes a bed of exactly total_sec: apad with atrim evens out a previous output, and
  // anullsrc makes fresh silence. The mix takes its length from this bed.
  std::string graph =
      from_previous ? fmt::format(
                          "[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
                          "apad,atrim=duration={},asetpts=PTS-STARTPTS[bed]",
                          total)
                    : fmt::format("anullsrc=r=48000:cl=stereo,atrim=duration={}[bed]", total);
  // The previous output takes input 0 and shifts the pieces by one.
  const std::size_t first_input = from_previous ? 1 : 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const DubPiece& piece = pieces[i];
    graph += fmt::format(";[{}:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo",
                         first_input + i);
    // A tempo within 0.001 of 1 needs no filter. The clamp repeats the 0.5..2 range that
    // check_pieces enforces, for callers that come here directly.
    if (std::abs(piece.tempo - 1) > 0.001) {
      graph += ",atempo=" + media::fmt_secs_ms(std::clamp(piece.tempo, 0.5, 2.0));
    }
    if (piece.max_dur) {
      // No line sounds past the track's end: a longer limit (1e308 s) is the time left.
      const double d = std::min(*piece.max_dur, std::max(total_sec - piece.at, 0.0));
      // The fade-out softens the cut and takes at most half the piece. A limit of 1.5 s fades for
      // 0.040 from 1.460; one of 0.05 s fades for 0.025 from 0.025.
      const double fade = std::min(d / 2, 0.04);
      graph += fmt::format(",atrim=duration={},afade=t=out:st={}:d={}", three_decimals(d),
                           three_decimals(std::max(d - fade, 0.0)), three_decimals(fade));
    }
    // adelay gets whole milliseconds, so a start of 2.5 s is 2500. Timestamps are reset before the
    // delay so that it counts from zero, and all=1 delays both channels alike.
    const auto delay_ms = static_cast<std::int64_t>(std::llround(std::max(piece.at, 0.0) * 1000));
    graph += fmt::format(",asetpts=PTS-STARTPTS,adelay=delays={}:all=1[d{}]", delay_ms, i);
  }
  graph += ";[bed]";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    graph += fmt::format("[d{}]", i);
  }
  // The bed must come first because duration=first takes the length from it, and the + 1 counts
  // it. normalize=0 stops amix from scaling its inputs down, which would make lines from earlier
  // batches quieter with every run.
  graph += fmt::format(
      "amix=inputs={}:duration=first:normalize=0:dropout_transition=0,atrim=duration={}[dubout]",
      pieces.size() + 1, total);
  return graph;
}

core::Result<DubResult> build_dub_track(const DubRequest& request, const core::JobContext& job) {
  if (auto checked = check_pieces(request); !checked) {
    return std::unexpected(checked.error());
  }
  const std::filesystem::path target_given(request.out_path);
  const auto rel_folder = folder_in_project(target_given, request.project);
  if (!rel_folder || !core::write_target_allowed(target_given, request.project)) {
    return std::unexpected(dub_invalid(std::string(texts::kDubOutsideProject)));
  }
  if (core::ascii_lower(target_given.extension().string()) != ".wav") {
    return std::unexpected(dub_invalid(std::string(texts::kDubNotWav)));
  }
  // Keeps the order of request.pieces, so the same index finds a piece and its file in the batches
  // below.
  auto files = piece_files(request);
  if (!files) {
    return std::unexpected(files.error());
  }
  // ffmpeg names its own outputs, so their folder is made and checked below the project first.
  const auto folder =
      files::checked_folder_beneath(request.project, *rel_folder, true, texts::kDubFolderContext);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const std::filesystem::path target = *folder / target_given.filename();

  const std::size_t count = request.pieces.size();
  // Rounds up: 85 pieces give (85 + 39) / 40 = 3 batches, of 40, 40 and 5. check_pieces has ruled
  // out an empty list, so there is at least one batch and outputs.back() exists after the loop.
  const std::size_t batches = (count + kDubBatch - 1) / kDubBatch;
  // Dropped on every way out: the batch files always, the last output unless moved into place.
  std::vector<core::TempOutput> outputs;
  for (std::size_t batch = 0; batch < batches; ++batch) {
    if (auto running = core::check_cancelled(job.cancel); !running) {
      return std::unexpected(running.error());
    }
    const std::size_t begin = batch * kDubBatch;
    const std::size_t size = std::min(kDubBatch, count - begin);
    const std::string message = fmt::format(texts::kDubProgress, begin + size, count);
    const double share = 100.0 / static_cast<double>(batches);
    job.progress.report("dub", static_cast<double>(batch) * share, message);

    const bool last = batch + 1 == batches;
    // Each batch needs its own file name, since ffmpeg reads the previous output while it writes
    // this one.
    auto output = core::TempOutput::create(
        target, last ? std::string("part.wav") : fmt::format("b{}.wav", batch),
        core::TempNaming::fixed);
    if (!output) {
      return std::unexpected(core::app_error_io(texts::kDubSaveContext, output.error()));
    }
    auto args = media::ffmpeg_base_args();
    // The bed goes in before the pieces, as dub_batch_graph expects it to be input 0.
    if (batch > 0) {
      const auto bed = media::own_input(outputs.back().path(), media::OwnFormat::wav);
      args.insert(args.end(), bed.begin(), bed.end());
    }
    for (std::size_t i = begin; i < begin + size; ++i) {
      const auto piece = media::media_input((*files)[i]);
      args.insert(args.end(), piece.begin(), piece.end());
    }
    const std::span<const DubPiece> pieces(request.pieces.data() + begin, size);
    args.insert(args.end(),
                {"-filter_complex", dub_batch_graph(pieces, batch > 0, request.total_sec), "-map",
                 "[dubout]", "-c:a", "pcm_s16le", "-ar", "48000", "-ac", "2",
                 media::ffmpeg_file_arg(output->path())});
    const double total = request.total_sec;
    media::FfmpegRun run;
    run.args = std::move(args);
    run.step = std::string(texts::kDubStep);
    run.cancel = job.cancel;
    run.progress = true;
    // Maps ffmpeg's position to overall percent: with 3 batches, the second one half done gives (1
    // + 0.5) * 33.3, about 50. A position that is not finite counts as the batch's start.
    run.on_progress = [&job, batch, share, total, message](double seconds) {
      const double done = std::isfinite(seconds) ? std::clamp(seconds / total, 0.0, 1.0) : 0;
      job.progress.report("dub", (static_cast<double>(batch) + done) * share, message);
    };
    const auto ran = media::run_ffmpeg(run);
    if (!ran) {
      return std::unexpected(ran.error());
    }
    // Kept only after a successful run, to serve as the next bed. On failure `output` is dropped
    // with the earlier files.
    outputs.push_back(std::move(*output));
  }
  // The move must come before outputs.clear(), which drops every output not yet in place.
  if (const auto error = outputs.back().commit()) {
    return std::unexpected(core::app_error_io(texts::kDubSaveContext, error));
  }
  outputs.clear();

  const auto probed = media::probe_media(target, job.cancel);
  if (!probed) {
    return std::unexpected(probed.error());
  }
  job.progress.report("done", 100, std::string(texts::kDubDone));
  core::asset_scope_allow_file(target);
  return DubResult{.out_path = request.out_path,
                   .duration = probed->duration,
                   .pieces = static_cast<std::uint32_t>(count)};
}

}  // namespace zorvik::voice
