/*
 * Lists the distinct media paths of a timeline, runs ffprobe on them one after another and turns
 * its JSON into facts for the writers. `probe_export_sources` drives this: it walks the list from
 * `export_media_paths` and passes each run's output to `source_facts_from_ffprobe`. Where any step
 * gives no result, default facts and a warning take its place. Every listed path therefore has an
 * entry in the returned table, and one bad file does not stop the others.
 */
#include "export/source_probe.hpp"

#include "core/json.hpp"
#include "core/utf8.hpp"
#include "export/export_texts.hpp"
#include "export/frame_rate.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/ffprobe_json.hpp"
#include "media/probe.hpp"
#include "media/tool_location.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace zorvik::exports {

namespace {

using nlohmann::json;

const json* member(const json& object, std::string_view key) {
  return media::json_member(object, key);
}

// The view points into `object`, so the parsed JSON must outlive it. A missing key and a value
// that is not a string both give nullopt.
std::optional<std::string_view> text_member(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return std::string_view(value->get_ref<const std::string&>());
}

// The first video stream that is not cover art.
const json* picture_stream(const json& root) {
  const json* streams = member(root, "streams");
  if (streams == nullptr || !streams->is_array()) {
    return nullptr;
  }
  for (const json& stream : *streams) {
    // A stream without a codec type compares as nullopt against "video" and is skipped as well.
    if (text_member(stream, "codec_type") != "video") {
      continue;
    }
    const json* disposition = member(stream, "disposition");
    const json* attached = disposition != nullptr ? member(*disposition, "attached_pic") : nullptr;
    // Cover art is listed as a video stream too. Taking it would give a music file a picture rate
    // and the cover's stream duration.
    if (attached != nullptr && attached->is_number() && attached->get<double>() == 1) {
      continue;
    }
    return &stream;
  }
  return nullptr;
}

std::optional<std::string> tag_timecode(const json& holder) {
  const json* tags = member(holder, "tags");
  if (tags == nullptr) {
    return std::nullopt;
  }
  if (auto timecode = text_member(*tags, "timecode")) {
    return std::string(*timecode);
  }
  return std::nullopt;
}

// Looks at streams of every kind in file order, and at the container's tags only when no stream
// has a timecode, so a stream's value wins when both are present.
std::optional<std::string> file_timecode(const json& root) {
  if (const json* streams = member(root, "streams"); streams != nullptr && streams->is_array()) {
    for (const json& stream : *streams) {
      if (auto timecode = tag_timecode(stream)) {
        return timecode;
      }
    }
  }
  if (const json* format = member(root, "format")) {
    return tag_timecode(*format);
  }
  return std::nullopt;
}

// `seen` answers whether a path is new while `paths` keeps the order of first use. Paths are
// compared as text, so two spellings of one file count as two.
void add_path(std::vector<std::string>& paths, std::set<std::string, std::less<>>& seen,
              std::string_view path) {
  if (seen.emplace(path).second) {
    paths.emplace_back(path);
  }
}

}  // namespace

std::vector<std::string> export_media_paths(const ExportTimeline& timeline) {
  std::vector<std::string> paths;
  std::set<std::string, std::less<>> seen;
  for (const MainClip& clip : timeline.video) {
    // A main clip names its source by key. A key that is absent from `timeline.sources` adds no
    // path and no warning.
    if (const auto source = timeline.sources.find(clip.source); source != timeline.sources.end()) {
      add_path(paths, seen, source->second);
    }
  }
  for (const BrollClip& clip : timeline.broll) {
    add_path(paths, seen, clip.path);
  }
  for (const AudioClip& clip : timeline.audio) {
    add_path(paths, seen, clip.path);
  }
  for (const auto& bumper : {timeline.intro, timeline.outro}) {
    if (bumper) {
      add_path(paths, seen, bumper->path);
    }
  }
  if (timeline.hook && timeline.hook->image) {
    add_path(paths, seen, *timeline.hook->image);
  }
  if (timeline.logo) {
    add_path(paths, seen, timeline.logo->path);
  }
  if (timeline.music) {
    add_path(paths, seen, timeline.music->file);
  }
  for (const Caption& caption : timeline.captions) {
    if (caption.image) {
      add_path(paths, seen, *caption.image);
    }
  }
  for (const StillClip& still : timeline.keywords) {
    add_path(paths, seen, still.path);
  }
  return paths;
}

std::expected<SourceFacts, std::string> source_facts_from_ffprobe(std::string_view path,
                                                                  std::string_view json_text,
                                                                  std::uint64_t file_size) {
  // The same text is read twice: here for the general media info, and below as raw JSON for the
  // stream rates, the stream duration and the timecode that are taken from it directly. Failure of
  // either read fails the whole call.
  auto info = media::parse_ffprobe_json(path, json_text, file_size);
  if (!info) {
    return std::unexpected(std::move(info.error()));
  }
  auto root = core::parse_json(json_text);
  if (!root || !root->is_object()) {
    return std::unexpected("ffprobe json: not an object");
  }
  SourceFacts facts;
  facts.path = std::string(path);
  facts.is_still = is_still_path(path);
  const json* stream = picture_stream(*root);
  std::optional<double> nominal;
  std::optional<double> average;
  if (stream != nullptr) {
    nominal = media::parse_ratio(text_member(*stream, "r_frame_rate"));
    average = media::parse_ratio(text_member(*stream, "avg_frame_rate"));
  }
  // The average rate is preferred because it reflects the frames actually present; the nominal
  // rate only fills in for it, and 0 means neither could be read.
  const double fps = average.value_or(nominal.value_or(0.0));
  if (nominal && average) {
    const double larger = std::fmax(*nominal, *average);
    // The gap is measured relative to the larger rate, with a tolerance of 0.5%. Nominal 30
    // against average 29.97 gives 0.001 and counts as constant; 30 against 24 gives 0.2 and sets
    // the flag.
    facts.vfr = std::fabs(*nominal - *average) / larger > 0.005;
  }
  facts.has_video = info->has_video;
  facts.has_audio = info->has_audio;
  // Without this test a still would get a rate from ffprobe's nominal value for a single picture.
  // When `rate` stays empty, the xmeml writer uses the sequence's rate.
  if (facts.has_video && !facts.is_still && fps > 0) {
    facts.rate = rate_from_fps(fps);
  }
  facts.duration = info->duration;
  if (stream != nullptr) {
    if (const json* duration = member(*stream, "duration")) {
      if (auto seconds = media::json_f64(*duration)) {
        // The picture stream's own duration replaces the container's, which can be longer, for
        // instance when the sound outlasts the picture.
        facts.duration = *seconds;
      }
    }
  }
  facts.timecode = file_timecode(*root);
  facts.fps = std::round(fps * 1000.0) / 1000.0;
  facts.width = info->width;
  facts.height = info->height;
  facts.sample_rate = info->audio_sample_rate.value_or(48000);
  facts.channels = info->audio_channels.value_or(2);
  // Equal terms mean square pixels, and `geometry` stays empty.
  if (info->sar[0] != info->sar[1]) {
    std::array<std::uint32_t, 4> geometry = {info->coded_width, info->coded_height, info->sar[0],
                                             info->sar[1]};
    // A quarter turn exchanges the axes, so both the size and the aspect terms swap. 720x576 with
    // 16:15 becomes 576x720 with 15:16.
    if (info->rotation == 90 || info->rotation == 270) {
      std::swap(geometry[0], geometry[1]);
      std::swap(geometry[2], geometry[3]);
    }
    facts.geometry = geometry;
  }
  return facts;
}

SourceProbeResult probe_export_sources(const ExportTimeline& timeline,
                                       const core::CancelFlag& cancel) {
  // Used only when a probe fails: a path that some sound clip uses then gets defaults without a
  // picture, even if another clip shows it.
  std::set<std::string, std::less<>> sound_paths;
  for (const AudioClip& clip : timeline.audio) {
    sound_paths.insert(clip.path);
  }
  SourceProbeResult result;
  // Looked up once for all files. If ffprobe is not found, the loop still runs and every path gets
  // defaults and a warning.
  auto ffprobe = media::ffprobe_path();
  for (const std::string& path : export_media_paths(timeline)) {
    std::optional<SourceFacts> facts;
    struct stat metadata {};
    // Only regular files reach ffprobe. A directory or a pipe goes straight to the defaults.
    if (ffprobe && ::stat(path.c_str(), &metadata) == 0 && S_ISREG(metadata.st_mode)) {
      media::FfmpegRun run;
      run.program = *ffprobe;
      run.args = media::ffprobe_base_args();
      const auto door = media::media_input(path);
      run.args.insert(run.args.end(), door.begin(), door.end());
      run.args.insert(run.args.end(), {"-show_format", "-show_streams"});
      run.step = "ffprobe";
      run.cancel = cancel;
      run.stdout_limit = media::kProbeOutputLimitBytes;
      // The deadline is computed anew for each file, so the limit applies per run and not to the
      // whole list.
      run.watch =
          media::deadline_watch(std::chrono::steady_clock::now() + kExportProbeLimit, "ffprobe");
      auto output = media::run_ffmpeg(run);
      // Output cut at the limit would be incomplete JSON, so it is treated like a failed run.
      if (output && !output->stdout_truncated) {
        auto read = source_facts_from_ffprobe(path, core::utf8_lossy(output->stdout_bytes),
                                              static_cast<std::uint64_t>(metadata.st_size));
        if (read) {
          facts = std::move(*read);
        }
      }
    }
    if (!facts) {
      result.warnings.push_back(fmt::format(texts::kSourceUnreadable, media_file_name(path)));
      facts = default_source_facts(path, !sound_paths.contains(path));
    }
    result.sources.insert_or_assign(path, std::move(*facts));
  }
  return result;
}

}  // namespace zorvik::exports
