/*
 * Gathers the pictures and sounds an export refers to in one assets folder and rewrites the
 * timeline to point at them. Pictures are handled first, then the sound effects, which leave the
 * timeline's effect list and come back as audio clips. What cannot be placed becomes a warning and
 * the export goes on, either without the item or with its original path. The timeline is changed
 * in place, so callers should read paths from it only after the preparation has run.
 */
#include "export/export_assets.hpp"

#include "core/utf8.hpp"
#include "edl/sfx_sound.hpp"
#include "export/export_texts.hpp"
#include "export/source_facts.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/probe.hpp"
#include "media/tool_location.hpp"
#include "render/image_layers.hpp"
#include "sound/local_prepare.hpp"
#include "sound/sound_pack.hpp"

#include "core/record.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <map>

namespace zorvik::exports {

namespace fs = std::filesystem;

namespace {

// Looked up by the numeric value of the sound, so the rows must stay in the order of that enum.
constexpr std::array<BuiltinSoundTiming, 12> kBuiltinTimings = {{
    {0.45, 0.2},  // whoosh
    {0.12, 0},    // pop
    {0.5, 0.4},   // swoosh
    {0.09, 0},    // click
    {1.2, 0},     // ding
    {1.1, 0},     // chime
    {0.4, 0},     // buzz
    {1.3, 0},     // boom
    {2.0, 1.97},  // riser
    {0.95, 0},    // typing
    {0.2, 0},     // shutter
    {0.7, 0},     // coin
}};

// Milliseconds, halves away from zero.
double to_millisecond(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

std::string path_text(const fs::path& path) {
  return core::utf8_lossy(path.native());
}

// Compares lower-case names only; file_sound passes an extension that lower_extension has already
// folded.
bool is_sound_of_video(std::string_view extension) {
  return extension == "mp4" || extension == "mov" || extension == "m4v" || extension == "webm" ||
         extension == "mkv";
}

}  // namespace

// Lets the caller skip making a folder for a timeline with nothing to place. A logo already drawn
// at full frame does not count, nor does an intro or outro that is not a still.
bool export_assets_needed(const ExportTimeline& t) {
  if (t.cover || (t.logo && !t.logo->full_frame) || (t.hook && t.hook->image) || !t.sfx.empty()) {
    return true;
  }
  for (const Caption& caption : t.captions) {
    if (caption.image) {
      return true;
    }
  }
  return (t.intro && is_still_path(t.intro->path)) || (t.outro && is_still_path(t.outro->path));
}

// The fallback when the folder cannot be opened. The logo and the sound effects are removed, while
// other pictures keep the paths they had.
std::vector<std::string> drop_unplaced_assets(ExportTimeline& timeline,
                                              const std::error_code& error) {
  timeline.logo.reset();
  timeline.sfx.clear();
  return {fmt::format(texts::kAssetsFolderFailed, error.message())};
}

namespace {

// Has ffmpeg draw the logo into a picture for the frame's size and points the timeline at the
// result. The caller must have checked that a logo is set. The logo is changed only after the file
// is committed, so a failure leaves its fields as they were.
bool place_logo(const AssetsFolder& folder, ExportTimeline& timeline) {
  LogoImage& logo = *timeline.logo;
  // The overlay is read from a JSON record, with a nominal start and length, because the shared
  // positioning code takes an overlay and not a logo.
  const nlohmann::json spec = {{"file", logo.path}, {"startInOutput", 0.0}, {"duration", 1.0},
                               {"kind", "logo"},    {"x", logo.x},          {"y", logo.y}};
  auto overlay = core::record::read<edl::Overlay>(spec);
  if (!overlay) {
    return false;
  }
  auto output = folder.output("logo.png", "part.png");
  if (!output) {
    return false;
  }
  auto args = render::cue_position_args(logo.path, output->child_path(), *overlay, timeline.width,
                                        timeline.height);
  // The commit is reached only after ffmpeg has succeeded. It returns an error code, so a true
  // value means that it failed.
  if (!run_ffmpeg_limited(std::move(args), "logo") || output->commit()) {
    return false;
  }
  logo.path = path_text(folder.path() / "logo.png");
  // The position is now part of the picture itself; keeping the old offsets would apply it twice.
  logo.x = 0;
  logo.y = 0;
  logo.full_frame = true;
  return true;
}

// The clip a sound-effect entry plays, or none with a warning added.
struct PlacedSound {
  std::string path;
  // Seconds of the sound to play.
  double length = 0;
  // Seconds by which the clip starts ahead of the hit, so that a later point of the sound falls on
  // it.
  double lead = 0;
};

// Serves one run of the preparation: it remembers which files are already placed and adds to the
// caller's warnings. It holds references, so the folder and the warnings must outlive it.
struct SoundPlacer {
  const AssetsFolder& folder;
  std::vector<std::string>& warnings;
  std::map<std::string, std::string> placed;  // resolved path to final path
  // The outcome is kept even when opening failed, so later sounds do not try again.
  std::optional<std::expected<AssetsFolder, std::error_code>> sfx = {};  // opened when first needed

  // Returns null when the subfolder could not be opened; callers then fall back to the original
  // file.
  const AssetsFolder* sfx_folder() {
    if (!sfx) {
      sfx = folder.subfolder("sfx");
    }
    return *sfx ? &**sfx : nullptr;
  }

  // The sound of a video, taken out into `name` in the sfx folder; none when that failed.
  std::optional<std::string> extract(const fs::path& source, const std::string& name) {
    const AssetsFolder* into = sfx_folder();
    if (into == nullptr) {
      return std::nullopt;
    }
    // Writes to a temporary name and commits last, so a failed extraction does not end up under
    // the final name.
    auto output = into->output(name, "part.wav");
    if (!output || !sound::sfx_prepare_local_file(source, output->child_path()) ||
        output->commit()) {
      return std::nullopt;
    }
    return path_text(into->path() / name);
  }

  // Finds the file, brings it into the sfx folder once and works out how long to play it. The
  // entry must name a file. A file that cannot be resolved or does not exist gives a warning and
  // no sound.
  std::optional<PlacedSound> file_sound(const SfxHits& hits) {
    auto resolved = sound::sfx_resolve_file(*hits.file);
    if (!resolved) {
      warnings.push_back(fmt::format(texts::kLeftOut, resolved.error().message));
      return std::nullopt;
    }
    const std::string resolved_text = path_text(*resolved);
    std::error_code error;
    // The overload with an error code does not throw; a failed lookup counts as a missing file.
    if (!fs::exists(*resolved, error)) {
      warnings.push_back(fmt::format(texts::kSoundEffectMissing, path_text(resolved->filename())));
      return std::nullopt;
    }
    std::string final_path;
    if (const auto found = placed.find(resolved_text); found != placed.end()) {
      final_path = found->second;
    } else {
      // The number keeps files with the same stem from different folders apart, such as 01-hit.wav
      // and 02-hit.wav.
      const std::size_t n = placed.size() + 1;
      std::string stem = path_text(resolved->stem());
      if (stem.empty()) {
        stem = "sound";
      }
      const std::string extension = lower_extension(*resolved);
      // The original path stands unless a copy or extraction succeeds, so a failure here still
      // leaves a playable reference.
      final_path = resolved_text;
      if (is_sound_of_video(extension)) {
        if (auto extracted = extract(*resolved, fmt::format("{:02}-{}.wav", n, stem))) {
          final_path = std::move(*extracted);
        }
      } else if (const AssetsFolder* into = sfx_folder()) {
        if (auto copied = copy_into_folder(*resolved,
                                           fmt::format("{:02}-{}.{}", n, stem, extension), *into)) {
          final_path = std::move(*copied);
        }
      }
      // Stored after a failed copy as well, so a repeated file is neither tried again nor given a
      // second number.
      placed.emplace(resolved_text, final_path);
    }
    // Plays 3 seconds at most by default, or the entry's own limit held between 0.1 and 15. The
    // probed duration can only shorten this: a 2 s file with a limit of 5 plays 2 s, and a 10 s
    // file without a limit plays 3. If probing fails, the limit stands.
    double length = 3;
    if (hits.max_sec && std::isfinite(*hits.max_sec)) {
      length = std::clamp(*hits.max_sec, 0.1, 15.0);
    }
    auto probed = media::probe_media(final_path, core::CancelFlag{},
                                     std::chrono::steady_clock::now() + kAssetRunLimit, "ffprobe");
    if (probed && probed->duration > 0) {
      length = std::min(probed->duration, length);
    }
    return PlacedSound{final_path, length, 0};
  }

  // Synthesises the sound with ffmpeg unless the folder already holds it, then returns it with its
  // length and lead from the timing table. These files lie directly in the assets folder, not in
  // the sfx subfolder.
  std::optional<PlacedSound> builtin_sound(SfxSound kind) {
    const std::string name(edl::builtin_sound_name(kind));
    const std::string file = name + ".wav";
    // Made once per folder; a link or anything but a file under the name is replaced.
    if (!folder.holds_file(file)) {
      auto output = folder.output(file, "part.wav");
      bool made = false;
      if (output) {
        auto args = media::lavfi_input(edl::builtin_sfx_source(kind));
        args.insert(args.end(),
                    {"-c:a", "pcm_s16le", media::ffmpeg_file_arg(output->child_path())});
        // True only if ffmpeg succeeded and the commit then returned no error.
        made = run_ffmpeg_limited(std::move(args), "sfx") && !output->commit();
      }
      if (!made) {
        warnings.push_back(fmt::format(texts::kSoundMakeFailed, name));
        return std::nullopt;
      }
    }
    const BuiltinSoundTiming timing = builtin_sound_timing(kind);
    return PlacedSound{path_text(folder.path() / file), timing.length, timing.lead};
  }
};

}  // namespace

// A value beyond the table gives a default timing instead of reading past its end.
BuiltinSoundTiming builtin_sound_timing(SfxSound sound) {
  const auto index = static_cast<std::size_t>(sound);
  return index < kBuiltinTimings.size() ? kBuiltinTimings[index] : BuiltinSoundTiming{};
}

// Gives the extension without its dot, so "photo.JPG" yields "jpg" and a name without an extension
// yields "png". Only ASCII letters are folded, which leaves multi-byte characters intact.
std::string lower_extension(const fs::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) {
    return "png";
  }
  extension.erase(0, 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return core::utf8_lossy(extension);
}

// Returns the path of the copy. A missing source and an invalid argument are both reported as
// "not_found" with the file's name; other failures carry the system's message.
core::Result<std::string> copy_into_folder(const fs::path& source, const fs::path& name,
                                           const AssetsFolder& folder) {
  const fs::path target = folder.path() / name;
  if (const std::error_code error = folder.copy_in(source, name)) {
    if (error == std::errc::no_such_file_or_directory || error == std::errc::invalid_argument) {
      return std::unexpected(core::app_error_new(
          "not_found", fmt::format(texts::kFileNotFound, path_text(source.filename()))));
    }
    return std::unexpected(core::app_error_new("io", error.message()));
  }
  return path_text(target);
}

// Runs ffmpeg with the shared base arguments ahead of the caller's and stops it at the time limit.
// The label names the step and appears in the timeout message.
core::Status run_ffmpeg_limited(std::vector<std::string> args, std::string_view label) {
  auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(std::move(ffmpeg.error()));
  }
  media::FfmpegRun run;
  run.program = *ffmpeg;
  run.args = media::ffmpeg_base_args();
  run.args.insert(run.args.end(), std::make_move_iterator(args.begin()),
                  std::make_move_iterator(args.end()));
  run.step = std::string(label);
  run.watch = media::deadline_watch(std::chrono::steady_clock::now() + kAssetRunLimit,
                                    fmt::format("{}: ffmpeg took longer than 60 s", label));
  auto output = media::run_ffmpeg(run);
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  return {};
}

std::vector<std::string> prepare_export_assets(const fs::path& assets_folder,
                                               ExportTimeline& timeline) {
  // Checked before the folder is made, so an export without assets creates none.
  if (!export_assets_needed(timeline)) {
    return {};
  }
  auto folder = AssetsFolder::make(assets_folder);
  if (!folder) {
    return drop_unplaced_assets(timeline, folder.error());
  }
  return prepare_export_assets(*folder, timeline);
}

namespace {

// A picture the edit names, copied into the assets folder as "<name>.<its extension>": the
// copy's path, or none with `warning` said, the export going on without it.
std::optional<std::string> copy_or_warn(const AssetsFolder& folder, const fs::path& source,
                                        std::string_view name, std::string warning,
                                        std::vector<std::string>& warnings) {
  // The hook and the cover store the result straight back, so a failed copy clears that picture
  // from the timeline.
  auto copied =
      copy_into_folder(source, fmt::format("{}.{}", name, lower_extension(source)), folder);
  if (!copied) {
    warnings.push_back(std::move(warning));
    return std::nullopt;
  }
  return std::move(*copied);
}

}  // namespace

std::vector<std::string> prepare_export_assets(const AssetsFolder& assets_folder,
                                               ExportTimeline& timeline) {
  std::vector<std::string> warnings;
  // Checked here too, since a caller may come directly with an open folder.
  if (!export_assets_needed(timeline)) {
    return warnings;
  }

  if (timeline.logo && !timeline.logo->full_frame) {
    const std::string file_name = path_text(fs::path(timeline.logo->path).filename());
    if (!place_logo(assets_folder, timeline)) {
      warnings.push_back(fmt::format(texts::kLogoPrepareFailed, file_name));
      // A logo that could not be drawn is dropped, not left at its old position.
      timeline.logo.reset();
    }
  }

  if (timeline.hook && timeline.hook->image) {
    timeline.hook->image = copy_or_warn(assets_folder, *timeline.hook->image, "hook",
                                        std::string(texts::kHookPictureMissing), warnings);
  }

  // The captions folder is opened only when some caption has a picture.
  if (std::ranges::any_of(timeline.captions,
                          [](const Caption& c) { return c.image.has_value(); })) {
    const auto captions = assets_folder.subfolder("captions");
    std::size_t missing = 0;
    // Names follow the caption's place in the list, not the number of pictures: if only captions 1
    // and 3 have one, the files are 001.png and 003.png.
    for (std::size_t k = 0; k < timeline.captions.size(); ++k) {
      Caption& caption = timeline.captions[k];
      if (!caption.image) {
        continue;
      }
      // A link or a file where the folder belongs: no caption picture is placed.
      if (auto copied = captions ? copy_into_folder(*caption.image, fmt::format("{:03}.png", k + 1),
                                                    *captions)
                                 : core::Result<std::string>(std::unexpected(
                                       core::app_error_io("captions", captions.error())))) {
        caption.image = std::move(*copied);
      } else {
        // Counted and reported in a single warning, so that many lost pictures do not flood the
        // list.
        ++missing;
        caption.image.reset();
      }
    }
    if (missing > 0) {
      warnings.push_back(fmt::format(texts::kSubtitlePicturesMissing, missing));
    }
  }

  if (timeline.cover) {
    timeline.cover = copy_or_warn(assets_folder, *timeline.cover, "cover",
                                  std::string(texts::kCoverMissing), warnings);
  }

  for (auto [bumper, name] : {std::pair{&timeline.intro, "intro"}, {&timeline.outro, "outro"}}) {
    // An absent bumper is skipped, and so is one that is not a still; the latter keeps its path.
    if (!*bumper || !is_still_path((*bumper)->path)) {
      continue;
    }
    // A card that cannot be copied keeps its own path.
    if (auto copied = copy_or_warn(assets_folder, (*bumper)->path, name,
                                   fmt::format(texts::kCardMissing, name), warnings)) {
      (*bumper)->path = std::move(*copied);
    }
  }

  // The entries are moved out and the list is left empty, so a second pass over the same timeline
  // cannot add the sounds again.
  std::vector<SfxHits> entries = std::move(timeline.sfx);
  timeline.sfx.clear();
  SoundPlacer placer{assets_folder, warnings, {}};
  for (const SfxHits& hits : entries) {
    auto placed = hits.file ? placer.file_sound(hits) : placer.builtin_sound(hits.sound);
    if (!placed) {
      continue;
    }
    // Each hit becomes a clip of its own, and all hits of an entry share one file.
    for (std::size_t i = 0; i < hits.at.size(); ++i) {
      // Uses the hit's own gain where the list reaches that far and the entry's common gain after
      // that.
      const double gain = hits.gains && i < hits.gains->size() ? (*hits.gains)[i] : hits.gain;
      // Written as a negation so that a NaN gain is skipped along with zero and negative ones.
      if (!(gain > 0)) {
        continue;
      }
      AudioClip clip;
      clip.path = placed->path;
      // A hit at 5.0 s with a lead of 0.2 starts at 4.8. A hit earlier than its lead starts at 0,
      // as a clip cannot begin before the timeline.
      clip.at = to_millisecond(std::max(hits.at[i] - placed->lead, 0.0));
      clip.duration = to_millisecond(placed->length);
      clip.source_start = 0;
      clip.volume = gain;
      clip.role = AudioRole::sfx;
      timeline.audio.push_back(std::move(clip));
    }
  }
  return warnings;
}

}  // namespace zorvik::exports
