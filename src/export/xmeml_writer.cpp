/*
 * Turns an export model into one xmeml text, written front to back through an `XmlWriter`.
 * `write_fcp7_xml` builds a temporary `XmemlDocument`, whose `write` emits the sequence head, then
 * the video tracks, then the audio tracks. Both track passes go through `write_clipitem`, which
 * adds the file element, filters and links of one clip. They share the item counter and the file
 * bookkeeping, so their order decides the ids and which clip carries the full description of a
 * file. Every opened element has to be closed in the same method or by its caller, or the writer
 * throws at the end.
 */
#include "export/xmeml_writer.hpp"

#include "export/frame_math.hpp"
#include "media/decimal_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace zorvik::exports {

namespace {

constexpr double kMaxLevel = 3.98109;

std::string number_text(double value) {
  return value == 0 ? std::string("0") : media::shortest_decimal(value);
}

// Used for scale percentages: 123.456 becomes "123.46".
std::string round2_text(double value) {
  return number_text(std::round(value * 100) / 100);
}

// Levels are linear gains, where 1 leaves the sound as it is. The clamp keeps negative gains and
// gains beyond the filter's range out of the file.
std::string level_text(double level) {
  return number_text(round4(std::clamp(level, 0.0, kMaxLevel)));
}

// One reference from a clip item to a linked item. `track` and `clip` count from 1, as the format
// does.
struct ClipLink {
  std::string id;
  const char* media;
  int track;
  std::size_t clip;
};

enum class ItemKind { video, audio };

// The pointers refer to elements of the model's own vectors, so they hold only while the model
// stays alive and unchanged. This lets lists, single optional clips and filtered selections share
// the same track code.
std::vector<const ExportClip*> clip_pointers(const std::vector<ExportClip>& clips) {
  std::vector<const ExportClip*> out;
  out.reserve(clips.size());
  for (const auto& clip : clips) {
    out.push_back(&clip);
  }
  return out;
}

std::vector<const ExportClip*> optional_clip_pointer(const std::optional<ExportClip>& clip) {
  return clip ? std::vector<const ExportClip*>{&*clip} : std::vector<const ExportClip*>{};
}

// Holds the state of a single document. The model is kept by reference and must outlive the
// object. `write` can be called only on an rvalue, since it moves the finished text out.
class XmemlDocument {
 public:
  explicit XmemlDocument(const ExportModel& model)
      : model_(model), writer_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n") {}

  std::string write() && {
    writer_.open("xmeml", {{"version", "4"}});
    writer_.open("sequence", {{"id", "sequence-1"}});
    write_sequence_head();
    writer_.open("media");
    // Clip items are numbered across the sequence: the speaker's video, then its sound, then
    // every other clip in the order written.
    std::size_t counter = 2 * model_.video.size();
    // Video must come first: it advances `counter` past the overlay items, and the audio tracks
    // number on from there. With 3 main clips, ids 1 to 3 are pictures, 4 to 6 their sound, and
    // the first overlay is 7.
    write_video(counter);
    write_audio(counter);
    writer_.close();  // media
    writer_.close();  // sequence
    writer_.close();  // xmeml
    return std::move(writer_).finish();
  }

 private:
  // The sequence's name, length, rate, timecode and markers.
  void write_sequence_head() {
    writer_.text_element("name", model_.name);
    writer_.text_element("duration", std::to_string(model_.total_frames));
    write_fcp7_rate(writer_, model_.rate);
    writer_.open("timecode");
    write_fcp7_rate(writer_, model_.rate);
    // The sequence starts at frame 0. The text and the "frame" element below must state the same
    // position.
    writer_.text_element("string",
                         format_timecode(model_.rate.timebase, model_.rate.ntsc, 0, true));
    writer_.text_element("frame", "0");
    writer_.text_element("displayformat", is_drop_frame(model_.rate) ? "DF" : "NDF");
    writer_.close();
    if (model_.hook) {
      // The hook is a marker with a length, so it has a real out point.
      write_marker("Hook", model_.hook->text, model_.hook->start, std::to_string(model_.hook->end));
    }
    for (const auto& marker : model_.markers) {
      // An out point of -1 is how xmeml writes a marker that sits at a single frame.
      write_marker(marker.name, marker.note, marker.frame, "-1");
    }
  }

  // The picture's format, the speaker's track (each clip linked to its sound), then one track
  // per overlay layer that has clips.
  void write_video(std::size_t& counter) {
    const std::size_t n = model_.video.size();
    writer_.open("video");
    writer_.open("format");
    writer_.open("samplecharacteristics");
    write_fcp7_rate(writer_, model_.rate);
    writer_.text_element("width", std::to_string(model_.width));
    writer_.text_element("height", std::to_string(model_.height));
    writer_.text_element("anamorphic", "FALSE");
    writer_.text_element("pixelaspectratio", "square");
    writer_.text_element("fielddominance", "none");
    writer_.text_element("colordepth", "24");
    writer_.close();
    writer_.close();

    // The speaker's track is written even with no clips, unlike the overlay tracks.
    writer_.open("track");
    for (std::size_t i = 1; i <= n; ++i) {
      const ExportClip& clip = model_.video[i - 1];
      std::vector<ClipLink> links = {{item_id(i), "video", 1, i}};
      // The link is added only when `write_audio` will write the matching item. Both methods ask
      // `sounds`, and both number the sound as n + i; changing one alone would leave links to an
      // id that does not exist.
      if (sounds(clip)) {
        links.push_back({item_id(n + i), "audio", 1, i});
      }
      write_clipitem(clip, item_id(i), ItemKind::video, links, std::nullopt);
    }
    end_track();

    // These calls set the stacking: in xmeml a later video track lies over an earlier one, so
    // caption images end up on top and b-roll just above the speaker.
    write_overlay_track(clip_pointers(model_.broll), counter);
    write_overlay_track(clip_pointers(model_.cutaways), counter);
    write_overlay_track(optional_clip_pointer(model_.hook_image), counter);
    write_overlay_track(optional_clip_pointer(model_.logo), counter);
    write_overlay_track(clip_pointers(model_.keyword_images), counter);
    write_overlay_track(clip_pointers(model_.caption_images), counter);
    writer_.close();  // video
  }

  // An empty layer writes no track and leaves `counter` alone, so ids stay consecutive across the
  // layers that do have clips.
  void write_overlay_track(const std::vector<const ExportClip*>& clips, std::size_t& counter) {
    if (clips.empty()) {
      return;
    }
    writer_.open("track");
    for (const auto* clip : clips) {
      write_clipitem(*clip, item_id(++counter), ItemKind::video, {}, std::nullopt);
    }
    end_track();
  }

  // The sound's format, the speaker's sound (linked to its pictures), then one track per audio
  // role that has clips.
  void write_audio(std::size_t& counter) {
    const std::size_t n = model_.video.size();
    writer_.open("audio");
    writer_.text_element("numOutputChannels", "2");
    writer_.open("format");
    writer_.open("samplecharacteristics");
    writer_.text_element("depth", "16");
    writer_.text_element("samplerate", "48000");
    writer_.close();
    writer_.close();
    writer_.open("track", {{"premiereTrackType", track_type(clip_pointers(model_.video))}});
    for (std::size_t i = 1; i <= n; ++i) {
      const ExportClip& clip = model_.video[i - 1];
      // A silent clip is left out but its number is not reused. With 3 clips and the second one
      // silent, the sound items are 4 and 6.
      if (!sounds(clip)) {
        continue;
      }
      const std::string id = item_id(n + i);
      write_clipitem(clip, id, ItemKind::audio, {{item_id(i), "video", 1, i}, {id, "audio", 1, i}},
                     clip.volume);
    }
    end_track();
    // Each role gets its own track, with the clips in model order. A clip with a role outside 0 to
    // 2 is not written.
    for (const std::uint8_t role : {0, 1, 2}) {
      std::vector<const ExportClip*> clips;
      for (const auto& clip : model_.audio) {
        if (clip.role == role) {
          clips.push_back(&clip);
        }
      }
      if (clips.empty()) {
        continue;
      }
      writer_.open("track", {{"premiereTrackType", track_type(clips)}});
      for (const auto* clip : clips) {
        write_clipitem(*clip, item_id(++counter), ItemKind::audio, {}, clip->volume);
      }
      end_track();
    }
    writer_.close();  // audio
  }

  static std::string item_id(std::size_t number) { return fmt::format("clipitem-{}", number); }

  // Closes the track opened by the caller. The two flags come after the clip items.
  void end_track() {
    writer_.text_element("enabled", "TRUE");
    writer_.text_element("locked", "FALSE");
    writer_.close();
  }

  void write_marker(std::string_view name, std::string_view comment, std::int64_t in,
                    const std::string& out) {
    writer_.open("marker");
    writer_.text_element("name", name);
    writer_.text_element("comment", comment);
    writer_.text_element("in", std::to_string(in));
    writer_.text_element("out", out);
    writer_.close();
  }

  // The clip's sound is heard: it is not silenced and its file has sound (or was not probed).
  bool sounds(const ExportClip& clip) const {
    if (clip.volume <= 0) {
      return false;
    }
    const auto* facts = find_source_facts(model_.sources, clip.path);
    return !facts || facts->has_audio;
  }

  // One clip with two or more channels, or with no facts, makes the whole track stereo. "Mono"
  // needs every clip to be known to have fewer than two.
  std::string track_type(const std::vector<const ExportClip*>& clips) const {
    for (const auto* clip : clips) {
      const auto* facts = find_source_facts(model_.sources, clip->path);
      if (!facts || facts->channels >= 2) {
        return "Stereo";
      }
    }
    return "Mono";
  }

  // The id is the path's position in `files_`, counted from 1. Paths are only ever appended, so an
  // id stays the same for the whole document and clips sharing a path share it.
  std::string file_id(const std::string& path) {
    auto found = std::find(files_.begin(), files_.end(), path);
    if (found == files_.end()) {
      files_.push_back(path);
      // The iterator is taken again because `push_back` may have moved the storage.
      found = files_.end() - 1;
    }
    return fmt::format("file-{}", found - files_.begin() + 1);
  }

  // Writes one use of a file on a track. All frame numbers here count at the sequence's rate:
  // `start` and `end` are places on the timeline, `in` and `out` places in the source.
  // `level_gain` matters only for audio items; without it no level filter is written.
  void write_clipitem(const ExportClip& clip, const std::string& id, ItemKind kind,
                      const std::vector<ClipLink>& links, std::optional<double> level_gain) {
    writer_.open("clipitem", {{"id", id}});
    const std::string file = file_id(clip.path);
    writer_.text_element("masterclipid", "master" + file);
    writer_.text_element("name", media_file_name(clip.path));
    writer_.text_element("enabled", clip.enabled ? "TRUE" : "FALSE");
    // For stills and files of unknown length the out point serves as the duration, since there is
    // no length to convert.
    std::int64_t duration = clip.source_out;
    const auto* facts = find_source_facts(model_.sources, clip.path);
    if (facts && facts->duration > 0 && !facts->is_still) {
      // The out point is the lower bound, so that rounding or a short probed duration cannot place
      // it past the media's end. 10 s at 25 fps is 250 frames; with an out point of 252 the
      // duration becomes 252.
      duration = std::max(round_to_i64(facts->duration * actual_fps(model_.rate)), clip.source_out);
    }
    writer_.text_element("duration", std::to_string(duration));
    write_fcp7_rate(writer_, model_.rate);
    writer_.text_element("start", std::to_string(clip.start));
    writer_.text_element("end", std::to_string(clip.end));
    writer_.text_element("in", std::to_string(clip.source_in));
    writer_.text_element("out", std::to_string(clip.source_out));
    if (kind == ItemKind::video) {
      std::string lower = clip.path;
      // Lowers ASCII letters only and leaves other bytes alone, so the result does not depend on
      // the locale and ".PNG" is recognised too.
      std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      });
      writer_.text_element("alphatype", lower.ends_with(".png") ? "straight" : "none");
      writer_.text_element("pixelaspectratio", "square");
      writer_.text_element("anamorphic", "FALSE");
      write_file(clip.path, file);
      write_basic_motion(clip);
    } else {
      write_file(clip.path, file);
      writer_.open("sourcetrack");
      writer_.text_element("mediatype", "audio");
      writer_.text_element("trackindex", "1");
      writer_.close();
      if (level_gain) {
        write_audio_levels(clip, *level_gain);
      }
    }
    // A linked main clip lists the picture item and the sound item from either side, itself
    // included. Overlay and role clips have no links.
    for (const auto& link : links) {
      writer_.open("link");
      writer_.text_element("linkclipref", link.id);
      writer_.text_element("mediatype", link.media);
      writer_.text_element("trackindex", std::to_string(link.track));
      writer_.text_element("clipindex", std::to_string(link.clip));
      writer_.close();
    }
    writer_.close();
  }

  void open_effect(std::string_view name, std::string_view id, std::string_view media) {
    writer_.open("filter");
    writer_.open("effect");
    writer_.text_element("name", name);
    writer_.text_element("effectid", id);
    writer_.text_element("effectcategory", id);
    writer_.text_element("effecttype", id);
    writer_.text_element("mediatype", media);
  }

  // Writes a filter only if it changes something. No keys: only the clip's scale counts. One key:
  // a fixed scale and position, so key 1.2 on a clip at 0.5 gives 0.6, written as 60. Two or more
  // keys: scale and centre are both animated and always written.
  void write_basic_motion(const ExportClip& clip) {
    const auto& keys = clip.motion_keys;
    const double s = clip.scale;
    double effective = s;
    bool centre = false;
    bool write = false;
    if (keys.empty()) {
      // Scales within 0.0001 of 1 count as unchanged, which keeps tiny floating-point errors from
      // producing a filter.
      write = std::abs(effective - 1) >= 0.0001;
    } else if (keys.size() == 1) {
      effective = keys.front().scale * s;
      centre = keys.front().x != 0 || keys.front().y != 0;
      write = centre || std::abs(effective - 1) >= 0.0001;
    } else {
      centre = true;
      write = true;
    }
    if (!write) {
      return;
    }
    writer_.open("filter");
    writer_.open("effect");
    writer_.text_element("name", "Basic Motion");
    writer_.text_element("effectid", "basic");
    writer_.text_element("effectcategory", "motion");
    writer_.text_element("effecttype", "motion");
    writer_.text_element("mediatype", "video");
    const bool animated = keys.size() >= 2;
    writer_.open("parameter", {{"authoringApp", "PremierePro"}});
    writer_.text_element("parameterid", "scale");
    writer_.text_element("name", "Scale");
    writer_.text_element("valuemin", "0");
    writer_.text_element("valuemax", "1000");
    writer_.text_element("value", round2_text(effective * 100));
    if (animated) {
      for (const auto& key : keys) {
        writer_.open("keyframe");
        // Key frames count from the clip's start, while the file wants positions in the source, so
        // the in point is added: key 12 on a clip starting at source frame 100 is written as 112.
        // The centre and level keys below do the same.
        writer_.text_element("when", std::to_string(clip.source_in + key.frame));
        writer_.text_element("value", round2_text(key.scale * s * 100));
        writer_.close();
      }
    }
    writer_.close();
    if (centre) {
      // Offsets are written as fractions of half the picture: x = 480 in a 1920 wide sequence
      // gives 480 / 960 = 0.5. A size of 0 is replaced by 1 so that the division stays finite.
      const double half_width = (model_.width == 0 ? 1.0 : model_.width) / 2.0;
      const double half_height = (model_.height == 0 ? 1.0 : model_.height) / 2.0;
      // Shared by the fixed value and the keyframes, because the centre parameter nests its two
      // coordinates inside the "value" element in both places.
      const auto point = [&](const MotionKey& key) {
        writer_.open("value");
        writer_.text_element("horiz", number_text(round4(key.x / half_width)));
        writer_.text_element("vert", number_text(round4(key.y / half_height)));
        writer_.close();
      };
      writer_.open("parameter", {{"authoringApp", "PremierePro"}});
      writer_.text_element("parameterid", "center");
      writer_.text_element("name", "Center");
      point(keys.front());
      if (animated) {
        for (const auto& key : keys) {
          writer_.open("keyframe");
          writer_.text_element("when", std::to_string(clip.source_in + key.frame));
          point(key);
          writer_.close();
        }
      }
      writer_.close();
    }
    writer_.close();
    writer_.close();
  }

  // With two or more keys the filter is always written, even at gain 1, because the keys carry the
  // level.
  void write_audio_levels(const ExportClip& clip, double gain) {
    const auto& keys = clip.volume_keys;
    if (keys.size() < 2 && std::abs(gain - 1) < 0.0001) {
      return;
    }
    writer_.open("filter");
    writer_.open("effect");
    writer_.text_element("name", "Audio Levels");
    writer_.text_element("effectid", "audiolevels");
    writer_.text_element("effectcategory", "audiolevels");
    writer_.text_element("effecttype", "audiolevels");
    writer_.text_element("mediatype", "audio");
    writer_.open("parameter", {{"authoringApp", "PremierePro"}});
    writer_.text_element("parameterid", "level");
    writer_.text_element("name", "Level");
    writer_.text_element("valuemin", "0");
    writer_.text_element("valuemax", "3.98109");
    // Once there are keys, their levels replace `gain`; the two are not multiplied.
    writer_.text_element("value", level_text(keys.empty() ? gain : keys.front().level));
    if (keys.size() >= 2) {
      for (const auto& key : keys) {
        writer_.open("keyframe");
        writer_.text_element("when", std::to_string(clip.source_in + key.frame));
        writer_.text_element("value", level_text(key.level));
        writer_.close();
      }
    }
    writer_.close();
    writer_.close();
    writer_.close();
  }

  // The first use of a file writes the full element, and later uses write only an empty one with
  // the same id, which refers back to it. An importer reads top to bottom, so the full form has to
  // come first.
  void write_file(const std::string& path, const std::string& id) {
    if (!written_.insert(id).second) {
      writer_.empty("file", {{"id", id}});
      return;
    }
    const SourceFacts facts = source_facts(model_.sources, path);
    // Frame counts in this element use the file's own rate, unlike those of the clip item. A 10 s
    // file at 25 fps in a 50 fps sequence has 250 frames here and 500 in its clip item. Files
    // without a rate use the sequence's.
    const FrameRate rate = facts.rate.value_or(model_.rate);
    writer_.open("file", {{"id", id}});
    writer_.text_element("name", media_file_name(path));
    writer_.text_element("pathurl", file_url(path, true));
    write_fcp7_rate(writer_, rate);
    if (facts.duration > 0) {
      writer_.text_element("duration",
                           std::to_string(round_to_i64(facts.duration * actual_fps(rate))));
    }
    if (facts.has_video && !facts.is_still) {
      // Stays empty when there is no timecode or it cannot be parsed at this rate; the file then
      // starts at frame 0.
      std::optional<std::int64_t> first;
      if (facts.timecode) {
        first = parse_timecode(rate.timebase, rate.ntsc, *facts.timecode);
      }
      // A parsed timecode decides by its own notation whether it is drop-frame. Without one, the
      // rate decides.
      const bool drop = first ? timecode_asks_drop(*facts.timecode) : is_drop_frame(rate);
      writer_.open("timecode");
      write_fcp7_rate(writer_, rate);
      writer_.text_element("string",
                           format_timecode(rate.timebase, rate.ntsc, first.value_or(0), drop));
      writer_.text_element("frame", std::to_string(first.value_or(0)));
      // "DF" needs both a drop-frame notation and a rate that has drop-frame counting; anything
      // else is labelled "NDF".
      writer_.text_element("displayformat", drop && is_drop_frame(rate) ? "DF" : "NDF");
      writer_.close();
    }
    writer_.open("media");
    if (facts.has_video) {
      writer_.open("video");
      writer_.open("samplecharacteristics");
      write_fcp7_rate(writer_, rate);
      writer_.text_element("width", std::to_string(facts.width));
      writer_.text_element("height", std::to_string(facts.height));
      writer_.text_element("anamorphic", "FALSE");
      writer_.text_element("pixelaspectratio", "square");
      writer_.text_element("fielddominance", "none");
      writer_.close();
      writer_.close();
    }
    if (facts.has_audio) {
      writer_.open("audio");
      writer_.open("samplecharacteristics");
      writer_.text_element("depth", "16");
      writer_.text_element("samplerate", std::to_string(facts.sample_rate));
      writer_.close();
      writer_.text_element("channelcount",
                           std::to_string(facts.channels == 0 ? 1 : facts.channels));
      writer_.close();
    }
    writer_.close();
    writer_.close();
  }

  const ExportModel& model_;
  XmlWriter writer_;
  // Positions here are the numbers in the file ids, so entries must not be removed or reordered
  // during the write.
  std::vector<std::string> files_;  // in the order clips first refer to them
  std::set<std::string> written_;   // file ids whose whole element is written
};

}  // namespace

// The pair expresses fractional rates with a whole timebase: 29.97 fps is timebase 30 with ntsc
// "TRUE".
void write_fcp7_rate(XmlWriter& writer, FrameRate rate) {
  writer.open("rate");
  writer.text_element("timebase", std::to_string(rate.timebase));
  writer.text_element("ntsc", rate.ntsc ? "TRUE" : "FALSE");
  writer.close();
}

std::string write_fcp7_xml(const ExportModel& model) {
  return XmemlDocument(model).write();
}

}  // namespace zorvik::exports
