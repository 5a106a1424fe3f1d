/*
 * Turns an export model into one XML string in a single pass, resources first and the sequence
 * after them. A walk over the media gives each distinct path its asset id and picture format;
 * later steps look both up by path, so the resource steps must run before any clip is written.
 * Items of the other layers are then sorted onto the main clips, and each main clip writes its own
 * items and markers nested inside it. Frame positions are integer fractions computed in 128 bits
 * until they become text, so cuts don't pick up floating-point drift.
 */
#include "export/fcpxml_writer.hpp"

#include "core/number_text.hpp"
#include "export/frame_math.hpp"
#include "media/decimal_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <variant>

namespace zorvik::exports {

namespace {

// __int128 is an extension of GCC and Clang rather than standard C++; __extension__ keeps pedantic
// builds from warning about it.
__extension__ using Wide = __int128;

// Wide products reduced back into 64 bits; a value beyond them saturates (no real document
// gets near: a day at 120 fps is 10 million frames).
Ratio reduce_wide(Wide numerator, Wide denominator) {
  if (denominator == 0) {
    denominator = 1;
  }
  if (numerator == 0) {
    return {0, 1};
  }
  const auto magnitude = [](Wide v) { return v < 0 ? -v : v; };
  // Euclid's algorithm on the magnitudes: for 2002/60000 it ends with the divisor 2, which gives
  // 1001/30000.
  Wide a = magnitude(numerator);
  Wide b = magnitude(denominator);
  while (b != 0) {
    const Wide t = a % b;
    a = b;
    b = t;
  }
  const Wide g = a < 1 ? 1 : a;
  // The sign moves to the numerator, so the denominator comes out positive: 3/-6 becomes -1/2.
  Wide n = (denominator < 0 ? -numerator : numerator) / g;
  Wide d = magnitude(denominator) / g;
  constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();
  // Halving both sides keeps the quotient nearly the same while the denominator is above 1.
  // Precision is lost here, and the result may no longer be in lowest terms.
  while (n > kMax || n < -kMax || d > kMax) {
    n /= 2;
    d = d / 2 < 1 ? 1 : d / 2;
  }
  return {static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)};
}

// Cross-multiplies in 128 bits. The parts reduce_wide returns are at most 2^63 - 1 in size, so
// neither the products nor their sum can overflow: 1/25 + 1/50 is 75/1250, reduced to 3/50.
Ratio add(Ratio a, Ratio b) {
  return reduce_wide(static_cast<Wide>(a.numerator) * b.denominator +
                         static_cast<Wide>(b.numerator) * a.denominator,
                     static_cast<Wide>(a.denominator) * b.denominator);
}

Ratio times(Ratio a, std::int64_t count) {
  return reduce_wide(static_cast<Wide>(a.numerator) * count, a.denominator);
}

// An NTSC rate runs at 1000/1001 of its timebase, so timebase 30 gives 1001/30000 s per frame,
// while a plain 25 gives 1/25 s. A timebase of 0 counts as 1 to keep the denominator valid.
Ratio frame_duration_of(FrameRate rate) {
  const std::int64_t timebase = rate.timebase == 0 ? 1 : rate.timebase;
  return rate.ntsc ? reduce_ratio(1001, timebase * 1000) : reduce_ratio(1, timebase);
}

// Halves away from zero; NaN is 0, values beyond 64 bits saturate.
std::string decimal_text(double value) {
  // Negative zero also equals 0, so it prints as "0" without a sign. position_text produces one
  // whenever it negates a y of 0.
  return value == 0 ? std::string("0") : media::shortest_decimal(value);
}

std::string percent_text(double value) {
  return decimal_text(round4(value));
}

std::string scale_text(double factor) {
  const auto one = decimal_text(round4(factor));
  return one + " " + one;
}

// Everything that makes two picture formats differ in the resources. Files with equal keys share
// one format element, so a new attribute that varies by file must become part of this key.
struct FormatKey {
  std::uint32_t timebase;
  bool ntsc;
  std::uint32_t width;
  std::uint32_t height;
  std::optional<std::array<std::uint32_t, 4>> display;
  bool operator==(const FormatKey&) const = default;
};

struct AssetEntry {
  std::string path;
  // Null when the model has no facts for this path, and then `owned` is used. It is not pointed at
  // `owned`, because entries move when the vector grows and the pointer would be left dangling.
  const SourceFacts* facts;
  SourceFacts owned;  // the defaults of an unprobed path
  std::optional<std::string> format;
  FrameRate rate;
};

// An item hanging on a main clip.
enum class Lane : int {
  broll = 1,
  cutaway = 2,
  caption_title = 3,
  hook = 4,
  logo = 5,
  keyword = 7,
  voice = -1,
  music = -2,
  effects = -3,
};
struct ClipItem {
  // Points into the model, which must stay alive and unchanged until the document has been
  // written.
  const ExportClip* clip;
  Lane lane;
};
struct CaptionItem {
  const CaptionCue* cue;
};
// Empty, because there is at most one hook and its writer reaches the model through the context.
struct HookItem {};
using Item = std::variant<ClipItem, CaptionItem, HookItem>;

Lane audio_lane(std::uint8_t role) {
  switch (role) {
    case 0:
      return Lane::voice;
    case 1:
      return Lane::music;
    default:
      return Lane::effects;
  }
}

// Builds one document and is then spent. The context holds the id counter and the assets shared
// with the title and caption writers; the entries, the path index and the per-clip item lists are
// filled in that order by write().
class FcpxmlDocument {
 public:
  explicit FcpxmlDocument(const ExportModel& model)
      : model_(model),
        context_{model, frame_duration_of(model.rate)},
        writer_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n\n") {}

  // Callable only on an rvalue, since the finished text is moved out of the writer and a second
  // call would have nothing to continue from.
  std::string write() && {
    writer_.open("fcpxml", {{"version", "1.9"}});
    writer_.open("resources");
    const Ratio fd = context_.frame_duration;
    // Must be the first id taken: the counter starts at 1, and the sequence below refers to this
    // format as the literal "r1".
    writer_.empty("format", {{"id", context_.next_id()},
                             {"frameDuration", fcpxml_time(fd)},
                             {"width", std::to_string(model_.width)},
                             {"height", std::to_string(model_.height)}});
    write_formats();
    write_assets();
    // The title effect is declared only when a hook or caption will refer to it; otherwise
    // title_effect stays empty.
    if (model_.hook || !model_.captions.empty()) {
      context_.title_effect = context_.next_id();
      writer_.empty("effect",
                    {{"id", *context_.title_effect},
                     {"name", "Basic Title"},
                     {"uid",
                      ".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/"
                      "Basic Title.moti"}});
    }
    writer_.close();
    writer_.open("library");
    writer_.open("event", {{"name", "Zorvik"}});
    writer_.open("project", {{"name", model_.name}});
    writer_.open("sequence", {{"format", "r1"},
                              {"duration", fcpxml_time(times(fd, model_.total_frames))},
                              {"tcStart", "0s"},
                              {"tcFormat", is_drop_frame(model_.rate) ? "DF" : "NDF"},
                              {"audioLayout", "stereo"},
                              {"audioRate", "48k"}});
    writer_.open("spine");
    // Has to come before the loop, which reads the item list of each main clip.
    attach_items();
    for (std::size_t i = 0; i < model_.video.size(); ++i) {
      write_main_clip(i);
    }
    // The count matches the six elements still open at this point; opening another level above
    // means closing one more here.
    for (int level = 0; level < 6; ++level) {
      writer_.close();  // spine, sequence, project, event, library, fcpxml
    }
    return std::move(writer_).finish();
  }

 private:
  // Dereferences the lookup unchecked, so it may be called only for paths write_formats has
  // collected. A new layer of clips has to be added to that collection too.
  const AssetEntry& asset_of(std::string_view path) const {
    return entries_[asset_index_.find(path)->second];
  }

  // Collects the media paths, gives formats and assets their ids and writes the formats.
  void write_formats() {
    const auto collect = [&](const ExportClip& clip) {
      if (asset_index_.contains(clip.path)) {
        return;
      }
      // The index is taken before the push, so it is the position the entry is about to get.
      asset_index_.emplace(clip.path, entries_.size());
      AssetEntry entry;
      entry.path = clip.path;
      entry.facts = find_source_facts(model_.sources, clip.path);
      if (!entry.facts) {
        entry.owned = default_source_facts(clip.path, true);
      }
      entries_.push_back(std::move(entry));
    };
    for (const auto* list : {&model_.video, &model_.broll, &model_.cutaways, &model_.audio}) {
      for (const auto& clip : *list) {
        collect(clip);
      }
    }
    if (model_.logo) {
      collect(*model_.logo);
    }
    for (const auto& clip : model_.keyword_images) {
      collect(clip);
    }
    std::vector<std::pair<FormatKey, std::string>> formats;
    for (auto& entry : entries_) {
      // Chosen afresh for each entry. The reference into `owned` stays valid because entries_ no
      // longer grows in this loop.
      const SourceFacts& facts = entry.facts ? *entry.facts : entry.owned;
      entry.rate = facts.rate.value_or(model_.rate);
      if (facts.has_video) {
        const FormatKey key{entry.rate.timebase, entry.rate.ntsc, facts.width, facts.height,
                            facts.geometry};
        // A linear search is enough for the few formats a document has, and ids follow the order
        // in which files first appear.
        const auto found = std::find_if(formats.begin(), formats.end(),
                                        [&](const auto& format) { return format.first == key; });
        if (found != formats.end()) {
          entry.format = found->second;
        } else {
          entry.format = context_.next_id();
          XmlAttributes attributes = {{"id", *entry.format}};
          if (!facts.is_still) {
            attributes.push_back({"frameDuration", fcpxml_time(frame_duration_of(entry.rate))});
          }
          if (facts.geometry) {
            // The four numbers are width, height and the horizontal and vertical parts of the
            // pixel aspect ratio.
            const auto& size = *facts.geometry;
            attributes.push_back({"width", std::to_string(size[0])});
            attributes.push_back({"height", std::to_string(size[1])});
            attributes.push_back({"paspH", std::to_string(size[2])});
            attributes.push_back({"paspV", std::to_string(size[3])});
          } else {
            attributes.push_back({"width", std::to_string(facts.width)});
            attributes.push_back({"height", std::to_string(facts.height)});
          }
          writer_.empty("format", attributes);
          formats.emplace_back(key, *entry.format);
        }
      }
      FcpxmlAsset asset;
      asset.id = context_.next_id();
      // Stays empty for stills, sound files, files without a timecode and timecodes that don't
      // parse. The asset then starts at 0 s.
      std::optional<std::int64_t> first_frame;
      if (facts.has_video && !facts.is_still && facts.timecode) {
        first_frame = parse_timecode(entry.rate.timebase, entry.rate.ntsc, *facts.timecode);
      }
      if (first_frame) {
        // The source's own rate counts here, not the sequence's: first frame 90000 at 25 fps puts
        // the start at 3600 s. Clip starts are later added on top of this value.
        asset.start = times(frame_duration_of(entry.rate), *first_frame);
        asset.drop_frame = timecode_asks_drop(*facts.timecode);
      } else {
        asset.drop_frame = is_drop_frame(entry.rate);
      }
      context_.assets.emplace(entry.path, std::move(asset));
    }
  }

  void write_assets() {
    for (const auto& entry : entries_) {
      const SourceFacts& facts = entry.facts ? *entry.facts : entry.owned;
      const auto& asset = context_.assets.find(entry.path)->second;
      std::string duration;
      // An unknown length is written as one hour.
      if (facts.duration <= 0) {
        duration = "3600s";
      } else if (facts.has_video && !facts.is_still) {
        // Rounds to whole source frames so that the length falls on the frame grid: 10.01 s at
        // 30000/1001 fps is 300 frames, written as "1001/100s".
        const std::int64_t count = round_to_i64(facts.duration * actual_fps(entry.rate));
        duration = fcpxml_time(times(frame_duration_of(entry.rate), count));
      } else if (facts.is_still) {
        duration = "0s";
      } else {
        // Sound is measured in samples instead: 2.5 s at 48000 Hz is 120000/48000, written as
        // "5/2s". A sample rate of 0 counts as 1 to avoid a zero denominator.
        const std::int64_t rate = facts.sample_rate == 0 ? 1 : facts.sample_rate;
        duration = fcpxml_time(reduce_ratio(round_to_i64(facts.duration * rate), rate));
      }
      XmlAttributes attributes = {{"id", asset.id},
                                  {"name", media_file_name(entry.path)},
                                  {"start", fcpxml_time(asset.start)},
                                  {"duration", std::move(duration)}};
      if (facts.has_video) {
        attributes.push_back({"hasVideo", "1"});
        if (entry.format) {
          attributes.push_back({"format", *entry.format});
        }
        attributes.push_back({"videoSources", "1"});
      }
      if (facts.has_audio) {
        attributes.push_back({"hasAudio", "1"});
        attributes.push_back({"audioSources", "1"});
        attributes.push_back(
            {"audioChannels", std::to_string(facts.channels == 0 ? 1 : facts.channels)});
        attributes.push_back({"audioRate", std::to_string(facts.sample_rate)});
      }
      writer_.open("asset", attributes);
      writer_.empty("media-rep",
                    {{"kind", "original-media"}, {"src", file_url(entry.path, false)}});
      writer_.close();
    }
  }

  // The main clip each item hangs on: the last one starting at or before it, else the first.
  std::size_t parent_of(std::int64_t start) const {
    // Needs model_.video sorted by start. With starts 0, 100 and 250, frame 100 finds the clip at
    // 250 and steps back to index 1, while frame 99 gives index 0.
    const auto after = std::upper_bound(
        model_.video.begin(), model_.video.end(), start,
        [](std::int64_t frame, const ExportClip& clip) { return frame < clip.start; });
    return after == model_.video.begin()
               ? 0
               : static_cast<std::size_t>(after - model_.video.begin()) - 1;
  }

  // Without main clips there is nothing to hang an item on, so it is dropped.
  void attach(std::int64_t start, Item item) {
    if (!model_.video.empty()) {
      items_[parent_of(start)].push_back(item);
    }
  }

  void attach_items() {
    // Sizes the outer list to one entry per main clip, which the indexes from parent_of rely on.
    // Within a clip, items keep the order of the loops below, and that is also the order in which
    // they are written.
    items_.assign(model_.video.size(), {});
    for (const auto& clip : model_.broll) {
      attach(clip.start, ClipItem{&clip, Lane::broll});
    }
    for (const auto& clip : model_.cutaways) {
      attach(clip.start, ClipItem{&clip, Lane::cutaway});
    }
    for (const auto& clip : model_.audio) {
      attach(clip.start, ClipItem{&clip, audio_lane(clip.role)});
    }
    for (const auto& cue : model_.captions) {
      attach(cue.start, CaptionItem{&cue});
    }
    if (model_.hook) {
      attach(model_.hook->start, HookItem{});
    }
    if (model_.logo) {
      attach(model_.logo->start, ClipItem{&*model_.logo, Lane::logo});
    }
    for (const auto& clip : model_.keyword_images) {
      attach(clip.start, ClipItem{&clip, Lane::keyword});
    }
  }

  void write_main_clip(std::size_t index) {
    const ExportClip& clip = model_.video[index];
    const AssetEntry& entry = asset_of(clip.path);
    const SourceFacts& facts = entry.facts ? *entry.facts : entry.owned;
    const FcpxmlAsset& asset = context_.assets.find(clip.path)->second;
    const Ratio fd = context_.frame_duration;
    // Where the clip begins in its source's time. Keyframes, connected items and markers inside
    // this element are all placed relative to it; a still has no source time and begins at 0.
    const Ratio source = facts.is_still ? Ratio{} : context_.at(asset.start, clip.source_in);
    XmlAttributes attributes = {{"ref", asset.id},
                                {"offset", fcpxml_time(times(fd, clip.start))},
                                {"name", media_file_name(clip.path)},
                                {"start", fcpxml_time(source)},
                                {"duration", fcpxml_time(times(fd, clip.end - clip.start))}};
    const char* element = facts.is_still ? "video" : "asset-clip";
    if (!facts.is_still) {
      attributes.push_back({"tcFormat", asset.drop_frame ? "DF" : "NDF"});
      // A silent clip switches its sound off here instead of getting a volume adjustment below.
      if (clip.volume <= 0 && facts.has_audio) {
        attributes.push_back({"srcEnable", "video"});
      }
    }
    writer_.open(element, attributes);
    // Intro and outro are always shown whole, whatever the fit mode says.
    const bool bumper =
        (index == 0 && model_.has_intro) || (index + 1 == model_.video.size() && model_.has_outro);
    const char* conform = bumper                                                     ? "fit"
                          : (model_.fit == FitMode::crop_center || clip.from_motion) ? "fill"
                                                                                     : "fit";
    // The order of the children matters to the document type: adjustments first, then connected
    // items, then markers.
    writer_.empty("adjust-conform", {{"type", conform}});
    write_motion(clip, source);
    // A still is a "video", which has no sound: Final Cut Pro's document type allows it no volume.
    if (!facts.is_still && clip.volume > 0 && std::abs(clip.volume - 1) > 0.0001) {
      writer_.empty("adjust-volume", {{"amount", volume_db(clip.volume)}});
    }
    for (const auto& item : items_[index]) {
      write_item(item, source, clip.start);
    }
    for (const auto& marker : model_.markers) {
      // The end is exclusive, so a marker exactly on a cut goes to the later clip and is not
      // written twice.
      if (marker.frame >= clip.start && marker.frame < clip.end) {
        writer_.empty("marker",
                      {{"start", fcpxml_time(context_.at(source, marker.frame - clip.start))},
                       {"duration", fcpxml_time(fd)},
                       {"value", marker.name},
                       {"note", marker.note}});
      }
    }
    writer_.close();
  }

  std::string position_text(const MotionKey& key) const {
    const double height = model_.height == 0 ? 1.0 : model_.height;
    // Both axes are percentages of the frame height, and y changes sign. At height 1080, x 108 and
    // y 54 become "10 -5".
    return percent_text(key.x / height * 100) + " " + percent_text(-key.y / height * 100);
  }

  void write_motion(const ExportClip& clip, Ratio source) {
    const auto& keys = clip.motion_keys;
    if (keys.empty()) {
      return;
    }
    XmlAttributes first = {{"position", position_text(keys.front())},
                           {"scale", scale_text(keys.front().scale * clip.zoom)}};
    // One key is a fixed transform, so the attributes say it all. From two keys on, they hold the
    // starting values and the params below hold the animation.
    if (keys.size() == 1) {
      writer_.empty("adjust-transform", first);
      return;
    }
    writer_.open("adjust-transform", first);
    // Position and scale are separate params, each with its own keyframe at every key's time.
    for (const bool position : {true, false}) {
      writer_.open("param", {{"name", position ? "position" : "scale"}});
      writer_.open("keyframeAnimation");
      for (const auto& key : keys) {
        writer_.empty("keyframe",
                      {{"time", fcpxml_time(context_.at(source, key.frame))},
                       {"value", position ? position_text(key) : scale_text(key.scale * clip.zoom)},
                       {"curve", "linear"}});
      }
      writer_.close();
      writer_.close();
    }
    writer_.close();
  }

  void write_item(const Item& item, Ratio parent_source, std::int64_t parent_start) {
    if (const auto* clip = std::get_if<ClipItem>(&item)) {
      write_connected_clip(*clip->clip, clip->lane, parent_source, parent_start);
    } else if (const auto* caption = std::get_if<CaptionItem>(&item)) {
      write_fcpxml_caption(writer_, context_, parent_source, parent_start, *caption->cue);
    } else {
      write_fcpxml_hook_title(writer_, context_, parent_source, parent_start);
    }
  }

  void write_connected_clip(const ExportClip& clip, Lane lane, Ratio parent_source,
                            std::int64_t parent_start) {
    const AssetEntry& entry = asset_of(clip.path);
    const SourceFacts& facts = entry.facts ? *entry.facts : entry.owned;
    const FcpxmlAsset& asset = context_.assets.find(clip.path)->second;
    const int number = static_cast<int>(lane);
    // The clip's own source start, used for its volume keyframes as well; its place in the parent
    // is the separate offset below.
    const Ratio start = facts.is_still ? Ratio{} : context_.at(asset.start, clip.source_in);
    // The offset is in the parent's source time, not the sequence's. At 25 fps, for a parent that
    // starts at frame 100 with source start 10 s, an item at frame 150 gets 10 + 50/25, "12s".
    XmlAttributes attributes = {
        {"ref", asset.id},
        {"lane", std::to_string(number)},
        {"offset", fcpxml_time(context_.at(parent_source, clip.start - parent_start))},
        {"name", media_file_name(clip.path)},
        {"start", fcpxml_time(start)},
        {"duration", fcpxml_time(times(context_.frame_duration, clip.end - clip.start))}};
    if (!clip.enabled) {
      attributes.push_back({"enabled", "0"});
    }
    // Picture layers contribute no sound: a video with an audio track is connected by its picture
    // alone.
    if (number > 0 && facts.has_audio && !facts.is_still) {
      attributes.push_back({"srcEnable", "video"});
    }
    if (number < 0) {
      attributes.push_back(
          {"audioRole", number == -1 ? "dialogue" : (number == -2 ? "music" : "effects")});
    }
    writer_.open(facts.is_still ? "video" : "asset-clip", attributes);
    if (number < 0) {
      // An animation needs two keys; with fewer, the clip's constant volume applies instead.
      if (clip.volume_keys.size() >= 2) {
        writer_.open("adjust-volume", {{"amount", volume_db(clip.volume_keys.front().level)}});
        writer_.open("param", {{"name", "amount"}});
        writer_.open("keyframeAnimation");
        for (const auto& key : clip.volume_keys) {
          writer_.empty("keyframe", {{"time", fcpxml_time(context_.at(start, key.frame))},
                                     {"value", volume_db(key.level)},
                                     {"curve", "linear"}});
        }
        writer_.close();
        writer_.close();
        writer_.close();
      } else if (std::abs(clip.volume - 1) > 0.0001) {
        writer_.empty("adjust-volume", {{"amount", volume_db(clip.volume)}});
      }
    } else {
      // Logo and keyword pictures keep "fit" so that none of the image is cropped; cutaways follow
      // the fit mode of the main clips.
      const char* conform = "fit";
      if (lane == Lane::broll) {
        conform = "fill";
      } else if (lane == Lane::cutaway) {
        conform = model_.fit == FitMode::crop_center ? "fill" : "fit";
      }
      writer_.empty("adjust-conform", {{"type", conform}});
      if (std::abs(clip.zoom - 1) > 0.0001) {
        writer_.empty("adjust-transform", {{"scale", scale_text(clip.zoom)}});
      }
    }
    writer_.close();
  }

  const ExportModel& model_;
  FcpxmlContext context_;
  XmlWriter writer_;
  std::vector<AssetEntry> entries_;
  std::map<std::string, std::size_t, std::less<>> asset_index_;
  std::vector<std::vector<Item>> items_;
};

}  // namespace

Ratio reduce_ratio(std::int64_t numerator, std::int64_t denominator) {
  return reduce_wide(numerator, denominator);
}

Ratio FcpxmlContext::at(Ratio base, std::int64_t frames) const {
  return add(base, times(frame_duration, frames));
}

std::string fcpxml_time(Ratio time) {
  if (time.numerator == 0) {
    return "0s";
  }
  if (time.denominator == 1) {
    return fmt::format("{}s", time.numerator);
  }
  return fmt::format("{}/{}s", time.numerator, time.denominator);
}

std::string volume_db(double gain) {
  // Written as a negated comparison so that NaN lands here too, along with zero and negative gains
  // that have no logarithm.
  if (!(gain > 0.0001)) {
    return "-96dB";
  }
  return fmt::format("{:.1f}dB", 20 * std::log10(gain));
}

std::string fcpxml_color(std::string_view color) {
  const auto first = color.find_first_not_of('#');
  const std::string_view rest = first == std::string_view::npos ? "" : color.substr(first);
  // True where a UTF-8 character starts or the text ends. It keeps a pair from being cut out of
  // the middle of a multi-byte character.
  const auto boundary = [&](std::size_t at) {
    return at >= rest.size() || (static_cast<unsigned char>(rest[at]) & 0xC0) != 0x80;
  };
  std::string out;
  for (std::size_t at = 0; at < 6; at += 2) {
    // A channel that is missing or unreadable counts as full: "#12" gives 18/255, or 0.071, for
    // red and 1 for the other two, so "0.071 1 1 1".
    std::string_view pair = "ff";
    if (at + 2 <= rest.size() && boundary(at) && boundary(at + 2)) {
      pair = rest.substr(at, 2);
    }
    auto digits = pair.starts_with('+') ? pair.substr(1) : pair;
    const unsigned value = core::parse_whole_integer<unsigned>(digits, 16).value_or(255);
    out += decimal_text(std::round(value / 255.0 * 1000) / 1000);
    out += ' ';
  }
  return out + "1";
}

std::string write_fcpxml(const ExportModel& model) {
  return FcpxmlDocument(model).write();
}

}  // namespace zorvik::exports
