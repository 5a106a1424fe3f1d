// zorvik-bench-export: the work of `export_nle` after its probe, for a one-hour timeline (800
// cuts over 20 sources, a music bed and a second music track, captions, a hook, keyword pictures
// and markers, every source already probed): the export model, the Final Cut Pro XML and the
// xmeml documents, both written to disk. The floor writes the same bytes from memory. Apart: the
// probe of the 20 sources from cold, beside the same ffprobe command lines run directly.
#include "common/stats.hpp"
#include "core/atomic_file.hpp"
#include "core/subprocess.hpp"
#include "export/export_model.hpp"
#include "export/fcpxml_writer.hpp"
#include "export/source_probe.hpp"
#include "export/xmeml_writer.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;
using exports::ExportTimeline;

// These three fix the cut length: 3600 s over 800 cuts is 4.5 s. Changing one changes how far into
// each source the cuts reach.
constexpr int kSources = 20;
constexpr int kCuts = 800;
constexpr double kHourSeconds = 3600;

// Shared by the made-up timeline and the real probe files; the index is padded to two digits, so 7
// gives source-07.mp4.
std::string source_path(const fs::path& folder, int index) {
  return (folder / fmt::format("source-{:02}.mp4", index)).string();
}

// 800 cuts of 4.5 s over 20 sources of 10 minutes, captions every 3 s, b-roll and keyword
// pictures every minute, a transition every 30 s, a music bed ducked under speech and a second
// music track.
ExportTimeline hour_timeline(const fs::path& folder) {
  ExportTimeline timeline;
  timeline.name = "one hour";
  timeline.width = 1920;
  timeline.height = 1080;
  timeline.fps = 29.97;
  for (int i = 0; i < kSources; ++i) {
    timeline.sources[fmt::format("s{}", i)] = source_path(folder, i);
  }
  const double cut = kHourSeconds / kCuts;
  for (int i = 0; i < kCuts; ++i) {
    exports::MainClip clip;
    clip.source = fmt::format("s{}", i % kSources);
    // Integer division moves on by one cut after each pass over the sources: cut 45 takes s5 from
    // 9 to 13.5 s. The last pass ends at 180 s, well inside a 600 s source.
    clip.start = (i / kSources) * cut;
    clip.end = clip.start + cut;
    // Every 7th cut moves and every 11th zooms, so multiples of 77, cut 0 among them, carry both.
    if (i % 7 == 0) {
      clip.motion = exports::MainMotion{};
      clip.motion->kind = media::MotionKind::zoom_in;
    }
    if (i % 11 == 0) {
      clip.zoom = media::RangeZoom{};
      clip.zoom->keys = {{0.5, 1.2, false, 0.3, 0.4}, {3.0, 1.0, false, 0.6, 0.5}};
    }
    timeline.video.push_back(std::move(clip));
  }
  render::Music bed;
  bed.file = (folder / "bed.mp3").string();
  bed.gain = 0.6;
  bed.duck_gain = 0.2;
  // 180 stretches of speech, the last from 3585 to 3593 s, so none runs past the hour.
  for (double t = 5; t < kHourSeconds; t += 20) {
    bed.speech.push_back({t, t + 8});
  }
  timeline.music = bed;
  // Twenty pieces of 180 s laid end to end fill the hour exactly; each fits in the 200 s that
  // probed() gives the file.
  for (double t = 0; t < kHourSeconds; t += 180) {
    exports::AudioClip track;
    track.path = (folder / "second.mp3").string();
    track.at = t;
    track.duration = 180;
    track.role = exports::AudioRole::music;
    track.volume = 0.3;
    timeline.audio.push_back(std::move(track));
  }
  // The bound is on the caption's end, not its start: 1200 captions, the last ending at 3599.5 s,
  // with half a second between neighbours.
  for (double t = 0; t + 2.5 < kHourSeconds; t += 3) {
    exports::Caption caption;
    caption.start = t;
    caption.end = t + 2.5;
    caption.text = "คำบรรยายภาษาไทย\nบรรทัดที่สอง";
    // The highlighted word has to occur in the caption text above.
    caption.pops = {"ภาษาไทย"};
    timeline.captions.push_back(std::move(caption));
  }
  for (double t = 10; t < kHourSeconds; t += 60) {
    exports::BrollClip broll;
    broll.path = (folder / "broll.mp4").string();
    broll.at = t;
    broll.duration = 4;
    timeline.broll.push_back(broll);
    exports::StillClip still;
    still.path = (folder / "keyword.png").string();
    // Twenty seconds after the b-roll starts, so the 4 s clip and the picture never overlap.
    still.at = t + 20;
    still.duration = 2;
    timeline.keywords.push_back(still);
  }
  for (double t = 30; t < kHourSeconds; t += 30) {
    exports::TransitionMark mark;
    mark.at = t;
    mark.kind = "fade";
    timeline.transitions.push_back(mark);
  }
  exports::HookText hook;
  hook.text = "ดูให้จบ แล้วจะรู้";
  hook.duration = 3;
  hook.accent_word = "ดูให้จบ";
  timeline.hook = hook;
  return timeline;
}

// The facts the probe would give: 10-minute 1080p sources at 29.97 with sound.
exports::SourceTable probed(const ExportTimeline& timeline) {
  // Keyed by path, not by source id, so the paths must be spelled exactly as in the timeline.
  exports::SourceTable table;
  for (const auto& [id, path] : timeline.sources) {
    exports::SourceFacts facts;
    facts.path = path;
    facts.rate = exports::FrameRate{30, true};
    facts.duration = 600;
    facts.width = 1920;
    facts.height = 1080;
    facts.has_video = true;
    facts.has_audio = true;
    // The semicolon is the usual mark of drop-frame timecode, which goes with the 29.97 rate.
    facts.timecode = "01:00:00;00";
    table[path] = facts;
  }
  // These names must match the music files in hour_timeline(). Their folder is taken from the
  // first source, so the timeline needs at least one.
  for (const auto* name : {"bed.mp3", "second.mp3"}) {
    exports::SourceFacts music;
    music.path = (fs::path(timeline.sources.begin()->second).parent_path() / name).string();
    music.duration = 200;
    music.has_audio = true;
    table[music.path] = music;
  }
  return table;
}

// Runs a program to its end; throws when it fails.
void run_or_throw(std::string program, std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  // Captured so that a tool's output cannot mix with the ROW lines on stdout; the stderr text
  // becomes the exception's message.
  options.stdout_options = core::OutputOptions::captured();
  options.stderr_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  // Two failures meet here: no result at all, which carries an error, and a program that ran
  // without success, which left its stderr.
  if (!result || !result->success()) {
    throw std::runtime_error(result ? result->stderr_text : result.error().message());
  }
}

// Both sides of the comparison write through this helper, so the cost of replacing a file is the
// same in each.
void write_or_throw(const fs::path& file, const std::string& bytes) {
  if (!core::write_file_replace(file, bytes)) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

void model_and_documents(const fs::path& work) {
  // The timeline and table are built once, outside the clock, because only the work after the
  // probe is measured.
  const auto timeline = hour_timeline(work / "media");
  const auto table = probed(timeline);
  const int runs = quick() ? 5 : 15;
  std::vector<double> ours;
  std::vector<double> floor;
  // Declared outside the loop so that the floor can write this round's bytes and the sizes can be
  // logged afterwards.
  std::string fcpxml;
  std::string xmeml;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    // The rate feeds the model and the model feeds both writers, so the order is fixed; the clock
    // stops only after both files are written.
    const auto rate = exports::choose_export_rate(timeline, table);
    const auto model = exports::build_export_model(timeline, table, rate);
    fcpxml = exports::write_fcpxml(model);
    xmeml = exports::write_fcp7_xml(model);
    write_or_throw(work / "ours.fcpxml", fcpxml);
    write_or_throw(work / "ours.xml", xmeml);
    ours.push_back(millis_since(start));

    // The floor follows in the same round, so a slow spell of the machine is likelier to touch
    // both medians than just one.
    const auto floor_start = Clock::now();
    write_or_throw(work / "floor.fcpxml", fcpxml);
    write_or_throw(work / "floor.xml", xmeml);
    floor.push_back(millis_since(floor_start));
  }
  std::cerr << fmt::format("documents: FCPXML {} KB, xmeml {} KB\n", fcpxml.size() / 1024,
                           xmeml.size() / 1024);
  log_samples("model and both documents written", ours, "ms");
  log_samples("the same bytes written from memory", floor, "ms");
  row("export_nle one hour (800 cuts, 20 sources, probed): model + FCPXML + xmeml written",
      median(ours), median(floor), "ms", "<= 100 ms");
}

void cold_probe(const fs::path& work) {
  // Real files are needed here, unlike the paths of the one-hour timeline, so they get a folder of
  // their own.
  const fs::path media = work / "probe";
  fs::create_directories(media);
  ExportTimeline timeline;
  const int sources = quick() ? 6 : kSources;
  for (int i = 0; i < sources; ++i) {
    const auto path = source_path(media, i);
    // Both inputs are generated, so no media has to be supplied, and the 2 s limit ends streams
    // that would otherwise run on. An earlier run's files are overwritten without a question.
    run_or_throw("ffmpeg", {"-hide_banner",
                            "-nostdin",
                            "-y",
                            "-loglevel",
                            "error",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc2=size=320x180:rate=30",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440",
                            "-t",
                            "2",
                            "-c:v",
                            "libx264",
                            "-pix_fmt",
                            "yuv420p",
                            "-c:a",
                            "aac",
                            path});
    timeline.sources[fmt::format("s{}", i)] = path;
    exports::MainClip clip;
    clip.source = fmt::format("s{}", i);
    // One clip for each source, ending inside its 2 s file, so the timeline uses every file.
    clip.end = 1;
    timeline.video.push_back(std::move(clip));
  }
  // Encoding the files is over before the clock starts.
  const auto start = Clock::now();
  const auto probe = exports::probe_export_sources(timeline, core::CancelFlag{});
  const double ours = millis_since(start);
  // A missing source or a warning would mean less work was timed than the row claims, so the run
  // fails instead of printing it.
  if (probe.sources.size() != static_cast<std::size_t>(sources) || !probe.warnings.empty()) {
    throw std::runtime_error("the probe missed a source");
  }
  const auto floor_start = Clock::now();
  // One ffprobe at a time, each waited for, so the floor is the sum of the single runs.
  for (const auto& [id, path] : timeline.sources) {
    run_or_throw("ffprobe",
                 {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
  }
  const double floor = millis_since(floor_start);
  row(fmt::format("export_nle probe of {} sources, cold (reported apart)", sources), ours, floor,
      "ms", "-");
}

int run(const fs::path& work) {
  // The document rows are printed and flushed first, so they are already out if ffmpeg or ffprobe
  // fails in the second part.
  model_and_documents(work);
  cold_probe(work);
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

int main(int argc, char** argv) {
  // A missing folder exits with 2, a failed benchmark with 1 and a finished one with 0.
  if (argc < 2) {
    std::cerr << "usage: zorvik-bench-export WORK_FOLDER\n";
    return 2;
  }
  try {
    return zorvik::bench::run(argv[1]);
  } catch (const std::exception& error) {
    // Errors go to stderr, which keeps stdout to ROW lines for its reader.
    std::cerr << "zorvik-bench-export: " << error.what() << "\n";
    return 1;
  }
}
