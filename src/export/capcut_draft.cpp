// The CapCut draft builder: both documents start from constant templates, parsed afresh for
// every build; only the keys the export owns are replaced, every other key stays as CapCut's own
// new drafts have it.
#include "export/capcut_draft.hpp"

#include "core/json.hpp"
#include "export/export_texts.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zorvik::exports {

namespace {

using nlohmann::json;

// Must stay valid JSON with a "materials" object in which "videos" and "audios" are arrays:
// draft_content_document appends to those two and replaces "speeds", "canvases" and "texts" whole.
// Lists the export does not fill keep the empty arrays given here.
constexpr std::string_view kContentTemplate =
    R"({"canvas_config":{"background":null,"height":1080,"ratio":"original","width":1920},"color_space":0,"config":{"adjust_max_index":1,"attachment_info":[],"combination_max_index":1,"export_range":null,"extract_audio_last_index":1,"lyrics_recognition_id":"","lyrics_sync":true,"lyrics_taskinfo":[],"maintrack_adsorb":true,"material_save_mode":0,"multi_language_current":"none","multi_language_list":[],"multi_language_main":"none","multi_language_mode":"none","original_sound_last_index":1,"record_audio_last_index":1,"sticker_max_index":1,"subtitle_keywords_config":null,"subtitle_recognition_id":"","subtitle_sync":true,"subtitle_taskinfo":[],"system_font_list":[],"use_float_render":false,"video_mute":false,"zoom_info_params":null},"cover":null,"create_time":0,"duration":0,"extra_info":null,"fps":30.0,"free_render_index_mode_on":false,"group_container":null,"id":"","is_drop_frame_timecode":false,"keyframe_graph_list":[],"keyframes":{"adjusts":[],"audios":[],"effects":[],"filters":[],"handwrites":[],"stickers":[],"texts":[],"videos":[]},"last_modified_platform":{},"lyrics_effects":[],"materials":{"ai_translates":[],"audio_balances":[],"audio_effects":[],"audio_fades":[],"audio_track_indexes":[],"audios":[],"beats":[],"canvases":[],"chromas":[],"color_curves":[],"common_mask":[],"digital_human_model_dressing":[],"digital_humans":[],"drafts":[],"effects":[],"flowers":[],"green_screens":[],"handwrites":[],"hsl":[],"images":[],"log_color_wheels":[],"loudnesses":[],"manual_beautys":[],"manual_deformations":[],"material_animations":[],"material_colors":[],"multi_language_refs":[],"placeholder_infos":[],"placeholders":[],"plugin_effects":[],"primary_color_wheels":[],"realtime_denoises":[],"shapes":[],"smart_crops":[],"smart_relights":[],"sound_channel_mappings":[],"speeds":[],"stickers":[],"tail_leaders":[],"text_templates":[],"texts":[],"time_marks":[],"transitions":[],"video_effects":[],"video_trackings":[],"videos":[],"vocal_beautifys":[],"vocal_separations":[]},"mutable_config":null,"name":"","new_version":"140.0.0","path":"","platform":{},"relationships":[],"render_index_track_mode_on":false,"retouch_cover":null,"source":"default","static_cover_image_path":"","time_marks":null,"tracks":[],"update_time":0,"version":360000})";

// draft_meta_document puts the media list into the "draft_materials" element whose type is 0, so
// that element has to stay; the other types keep their empty lists.
constexpr std::string_view kMetaTemplate =
    R"({"cloud_draft_cover":false,"cloud_draft_sync":false,"cloud_package_completed_time":"","draft_cloud_capcut_purchase_info":"","draft_cloud_last_action_download":false,"draft_cloud_package_type":"","draft_cloud_purchase_info":"","draft_cloud_template_id":"","draft_cloud_tutorial_info":"","draft_cloud_videocut_purchase_info":"","draft_cover":"","draft_deeplink_url":"","draft_enterprise_info":{"draft_enterprise_extra":"","draft_enterprise_id":"","draft_enterprise_name":"","enterprise_material":[]},"draft_fold_path":"","draft_id":"","draft_is_ae_produce":false,"draft_is_ai_packaging_used":false,"draft_is_ai_shorts":false,"draft_is_ai_translate":false,"draft_is_article_video_draft":false,"draft_is_cloud_temp_draft":false,"draft_is_from_deeplink":"false","draft_is_invisible":false,"draft_materials":[{"type":0,"value":[]},{"type":1,"value":[]},{"type":2,"value":[]},{"type":3,"value":[]},{"type":6,"value":[]},{"type":7,"value":[]},{"type":8,"value":[]}],"draft_materials_copied_info":[],"draft_name":"","draft_new_version":"","draft_removable_storage_device":"","draft_root_path":"","draft_segment_extra_info":[],"draft_timeline_materials_size_":0,"draft_type":"","tm_draft_cloud_completed":"","tm_draft_cloud_entry_id":0,"tm_draft_cloud_modified":0,"tm_draft_create":0,"tm_draft_modified":0,"tm_draft_removed":0,"tm_duration":0})";

// The text is a constant of this file, so a parse failure is a programming error and throws
// std::logic_error instead of returning a result. `what` is just the exception's message.
json draft_parse_template(std::string_view text, const char* what) {
  auto parsed = core::parse_json(text);
  if (!parsed) {
    throw std::logic_error(what);
  }
  return std::move(*parsed);
}

double draft_round(double value, double scale) {
  // With scale 1000, 0.12345 becomes 0.123. Adding 0.0 turns a negative zero into a plain one:
  // -0.0001 rounds to -0.0, which would otherwise be written as "-0.0".
  return std::round(value * scale) / scale + 0.0;
}

// Ranges in UTF-16 units of the hook's style entries: the accent word's first occurrence in its
// colour, the rest white.
std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, std::string>> draft_hook_ranges(
    const HookTitle& hook) {
  // The ranges join end to end, cover 0..n and leave out empty white parts. "Big win today" with
  // the accent "win" has n = 13, p = 4 and a = 3, giving white 0-4, accent 4-7 and white 7-13.
  const std::int64_t n = utf16_length(hook.text);
  std::size_t found = std::string::npos;
  // An empty accent word is ruled out first, since find would report it at position 0 and produce
  // an empty coloured range.
  if (hook.accent_word && !hook.accent_word->empty()) {
    found = hook.text.find(*hook.accent_word);
  }
  if (found == std::string::npos) {
    return {{{0, n}, "#FFFFFF"}};
  }
  // find counts bytes while the styles count UTF-16 units, so the text before the match is
  // measured again. In "é win" the word starts at byte 3 but at unit 2.
  const std::int64_t p = utf16_length(std::string_view(hook.text).substr(0, found));
  const std::int64_t a = utf16_length(*hook.accent_word);
  std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, std::string>> ranges;
  if (p > 0) {
    ranges.push_back({{0, p}, "#FFFFFF"});
  }
  ranges.push_back({{p, p + a}, hook.accent_color});
  if (p + a < n) {
    ranges.push_back({{p + a, n}, "#FFFFFF"});
  }
  return ranges;
}

// Adds the hook's text material and its speed material to `materials` and returns the segment that
// refers to both by id. The calls draw from the shared id source in the order text material,
// speed, segment; moving one changes the ids that follow.
json draft_hook_segment(DraftMaterials& materials, const HookTitle& hook) {
  const ExportModel& model = materials.model;
  const double size = capcut_text_size(hook.size_px, model.height);
  const std::optional<std::string> font_path =
      model.hook_font ? std::optional<std::string>(model.hook_font->path) : std::nullopt;
  json styles = json::array();
  for (const auto& [range, color] : draft_hook_ranges(hook)) {
    styles.push_back(capcut_hook_style_entry(size, font_path, range, capcut_rgb(color)));
  }
  std::string material_id = materials.ids.next_id();
  // "content" is a string that itself holds JSON: the styles and the text are serialised here
  // first, then escaped once more when the whole document is written.
  json material{{"alignment", 1},
                {"check_flag", 39},
                {"content", json{{"styles", std::move(styles)}, {"text", hook.text}}.dump()},
                {"force_apply_line_max_width", false},
                {"global_alpha", 1.0},
                {"id", material_id},
                {"letter_spacing", 0.0},
                {"line_feed", 1},
                {"line_max_width", 0.9},
                {"line_spacing", 0.02},
                {"type", "text"},
                {"typesetting", 0}};
  // The font keys go in before the material is moved into the list, after which this local no
  // longer holds it.
  capcut_font_keys(material, model.hook_font);
  materials.texts.push_back(std::move(material));
  std::string speed_id = capcut_speed_material(materials);
  std::string segment_id = materials.ids.next_id();
  // The duration is the difference of two rounded times, not a rounded length, so a segment ends
  // exactly where one starting on the next frame begins. At 30 frames per second, frames 1 to 2
  // run from 33333 to 66667 and last 33334, although a single frame rounds to 33333.
  const std::int64_t start = frames_to_us(hook.start, model.rate);
  const std::int64_t duration = frames_to_us(hook.end, model.rate) - start;
  // At least 1, because the height divides below and a model without a size would give no usable
  // position.
  const double w = std::max<double>(model.width, 1);
  const double h = std::max<double>(model.height, 1);
  // Distance in pixels from the top edge: 1.15 times the text size plus a margin that grows with
  // the shorter side. On a 1080 by 1920 frame with size 100 this is 115 + 280 = 395.
  const double below_top = hook.size_px * 1.15 + std::min(w, h) / 270 * 70;
  // Pixels become a scale where 1 is the top and -1 the bottom, so half the height counts as one
  // unit. The 395 above gives 1 - 790 / 1920, rounded to 0.589. The clamp holds oversized text at
  // -0.9 instead of letting it leave the frame.
  const double y = std::clamp(draft_round(1 - below_top * 2 / h, 1000), -0.9, 0.9);
  json segment = capcut_segment_base(std::move(segment_id), std::move(material_id), start, duration,
                                     14000, true);
  // Text plays no source media, so this range is null, while an audio segment fills it.
  segment["source_timerange"] = nullptr;
  segment["speed"] = 1.0;
  segment["volume"] = 1.0;
  segment["extra_material_refs"] = json::array({std::move(speed_id)});
  segment["clip"] = capcut_clip(1.0, 0.0, y);
  segment["uniform_scale"] = {{"on", true}, {"value", 1.0}};
  return segment;
}

// Returns the segment for one clip and adds the material of its file unless an earlier clip
// already did. Clips of one file thus share a material id, also across roles, but every clip gets
// its own speed material and segment id.
json draft_audio_segment(DraftMaterials& materials, const ExportClip& clip, std::int64_t role) {
  const ExportModel& model = materials.model;
  std::string material_id;
  bool found = false;
  for (const auto& [path, material] : materials.audios) {
    if (path == clip.path) {
      const auto id = material.find("id");
      // A stored material without a string id gives an empty id here instead of an exception.
      material_id = id != material.end() && id->is_string() ? id->get<std::string>() : "";
      found = true;
      break;
    }
  }
  // Null when the model has no facts for this path; the length then counts as unknown, both for
  // the material and for `grow` below.
  const SourceFacts* facts = find_source_facts(model.sources, clip.path);
  if (!found) {
    material_id = materials.ids.next_id();
    const double seconds = facts != nullptr ? facts->duration : 0.0;
    const double micros = std::round(seconds * 1000000.0);
    // 2.5 seconds become 2500000. The checks come before the cast because converting a NaN, an
    // infinity or a value beyond the 64-bit range is undefined; 9.2e18 lies just under that limit.
    // Values that fail, negative ones included, are stored as 0.
    const std::int64_t duration = std::isfinite(micros) && micros > 0 && micros < 9.2e18
                                      ? static_cast<std::int64_t>(micros)
                                      : 0;
    // The material has to be in the list before capcut_clamp_source_range is called with that list
    // and this path. Its id is repeated in "local_material_id" and "music_id".
    materials.audios.emplace_back(clip.path, json{{"app_id", 0},
                                                  {"category_id", ""},
                                                  {"category_name", "local"},
                                                  {"check_flag", 3},
                                                  {"copyright_limit_type", "none"},
                                                  {"duration", duration},
                                                  {"effect_id", ""},
                                                  {"formula_id", ""},
                                                  {"id", material_id},
                                                  {"local_material_id", material_id},
                                                  {"music_id", material_id},
                                                  {"name", media_file_name(clip.path)},
                                                  {"path", clip.path},
                                                  {"source_platform", 0},
                                                  {"type", "extract_music"},
                                                  {"wave_points", json::array()}});
  }
  std::string speed_id = capcut_speed_material(materials);
  std::string segment_id = materials.ids.next_id();
  const std::int64_t start = frames_to_us(clip.start, model.rate);
  const std::int64_t duration = frames_to_us(clip.end, model.rate) - start;
  const std::int64_t source_start = frames_to_us(clip.source_in, model.rate);
  // True when the file's length is unknown: no facts, zero, negative or NaN. Writing the test as a
  // negated comparison is what catches NaN, for which `duration <= 0` would be false.
  const bool grow = facts == nullptr || !(facts->duration > 0);
  const auto [fitted_start, fitted_duration] =
      capcut_clamp_source_range(materials.audios, clip.path, grow, source_start, duration);
  // The segment keeps the clip's own start and duration on the timeline; the fitted values go into
  // the source range alone, so the two durations can differ.
  json segment = capcut_segment_base(std::move(segment_id), std::move(material_id), start, duration,
                                     role, true);
  segment["source_timerange"] = {{"duration", fitted_duration}, {"start", fitted_start}};
  segment["speed"] = 1.0;
  // Keys take precedence over the clip's own volume, and the first key's level becomes the
  // segment's fixed volume. A single key is therefore a constant level and needs no keyframes.
  const double volume = clip.volume_keys.empty() ? clip.volume : clip.volume_keys.front().level;
  segment["volume"] = draft_round(volume, 1000);
  if (clip.volume_keys.size() > 1) {
    std::vector<std::pair<std::int64_t, double>> points;
    for (const VolumeKey& key : clip.volume_keys) {
      // Levels keep four decimals here but three in the fixed volume above: 0.12346 is 0.1235 as a
      // keyframe and 0.123 as the volume.
      points.emplace_back(frames_to_us(key.frame, model.rate), draft_round(key.level, 10000));
    }
    // The group is handed the id source too, so it has to stay after the speed and segment ids to
    // keep the sequence.
    segment["common_keyframes"] =
        json::array({capcut_keyframe_group(materials.ids, "KFTypeVolume", points)});
  }
  segment["extra_material_refs"] = json::array({std::move(speed_id)});
  segment["clip"] = nullptr;
  segment["hdr_settings"] = nullptr;
  return segment;
}

// Describes one used file for the meta document. `material` is the finished entry from the content
// document and `path` its key in the list, by which the size and kind are looked up.
json draft_meta_entry(const ExportModel& model, const json& material, std::string_view path,
                      std::string id, std::int64_t now_us) {
  const SourceFacts facts = source_facts(model.sources, path);
  // Taken from the material and not from the facts, so both documents state the same length; null
  // if the material has none.
  const auto duration = material.find("duration");
  // has_video is tested first, so a file without video is "music" whatever is_still says. With
  // video, a still is "photo" and the rest "video".
  const char* kind = !facts.has_video ? "music" : facts.is_still ? "photo" : "video";
  // Whole seconds, the fraction dropped: now_us of 5500000 gives 5.
  return json{{"create_time", now_us / 1000000},
              {"duration", duration != material.end() ? *duration : json(nullptr)},
              {"extra_info", media_file_name(path)},
              {"file_Path", std::string(path)},
              {"height", facts.height},
              {"id", std::move(id)},
              {"import_time", now_us / 1000000},
              {"import_time_ms", now_us},
              {"item_source", 1},
              {"md5", ""},
              {"metetype", kind},
              {"roughcut_time_range", {{"duration", -1}, {"start", -1}}},
              {"sub_time_range", {{"duration", -1}, {"start", -1}}},
              {"type", 0},
              {"width", facts.width}};
}

// One track of pictures above the main one, at `index`; none when it has no clips.
void draft_picture_track(json& tracks, DraftMaterials& materials,
                         const std::vector<ExportClip>& clips, std::int64_t index,
                         std::string_view name) {
  // Returning before the track id is drawn means an absent track uses up no id.
  if (clips.empty()) {
    return;
  }
  json segments = json::array();
  for (const ExportClip& clip : clips) {
    // Volume 0.0 keeps the sound of these clips out of the mix, and the last argument asks for no
    // canvas. The segments are built before the track id is drawn below.
    segments.push_back(capcut_video_segment(materials, clip, index, 0.0, false));
  }
  tracks.push_back(capcut_track(materials.ids.next_id(), "video", name, std::move(segments)));
}

// The speaker's track, then the picture tracks above it in the order they stack.
void draft_video_tracks(json& tracks, DraftMaterials& materials) {
  const ExportModel& model = materials.model;
  json main_segments = json::array();
  for (std::size_t i = 0; i < model.video.size(); ++i) {
    // The intro can be the first clip and the outro the last, as flagged by the model; in a list
    // of one clip both can hold for the same clip.
    const bool intro = i == 0 && model.has_intro;
    const bool outro = i + 1 == model.video.size() && model.has_outro;
    // The blurred canvas is for the edit's own clips in blur_pad mode; an intro or outro goes
    // without it in every mode.
    const bool blurred = model.fit == FitMode::blur_pad && !intro && !outro;
    main_segments.push_back(
        capcut_video_segment(materials, model.video[i], 0, model.video[i].volume, blurred));
  }
  // Pushed even when the model has no video clips, unlike the picture tracks, so it is the first
  // track of every draft.
  tracks.push_back(capcut_track(materials.ids.next_id(), "video", std::string(texts::kTrackSpeaker),
                                std::move(main_segments)));

  // The indexes are fixed per kind and do not close up: without B-roll the cutaways still get 2
  // and the keyword pictures 4. The calls follow the same ascending order, which also decides the
  // order of tracks in the document.
  draft_picture_track(tracks, materials, model.broll, 1, "B-roll");
  draft_picture_track(tracks, materials, model.cutaways, 2,
                      std::string(texts::kTrackMatteOverBroll));
  if (model.logo) {
    draft_picture_track(tracks, materials, {*model.logo}, 3, std::string(texts::kTrackLogo));
  }
  draft_picture_track(tracks, materials, model.keyword_images, 4,
                      std::string(texts::kTrackKeywords));
}

// One audio track per role that has clips: voice-over, music, sound effects.
void draft_audio_tracks(json& tracks, DraftMaterials& materials) {
  // Indexed by the clip's role, so the order must match the role numbers: 0 voice-over, 1 music, 2
  // sound effects. A new role needs a name here and a higher loop bound.
  static constexpr std::string_view kAudioNames[] = {texts::kTrackVoiceover, texts::kTrackMusic,
                                                     texts::kTrackSoundEffects};
  // The whole clip list is walked once per role, which groups the clips by track and keeps their
  // model order within it. The role number also serves as the render index of the segments.
  for (std::uint8_t role = 0; role < 3; ++role) {
    json segments = json::array();
    for (const ExportClip& clip : materials.model.audio) {
      if (clip.role == role) {
        segments.push_back(draft_audio_segment(materials, clip, role));
      }
    }
    if (!segments.empty()) {
      tracks.push_back(
          capcut_track(materials.ids.next_id(), "audio", kAudioNames[role], std::move(segments)));
    }
  }
}

// The hook's track and the captions' track, each when there is one.
void draft_text_tracks(json& tracks, DraftMaterials& materials) {
  const ExportModel& model = materials.model;
  if (model.hook) {
    // The hook comes before the captions, so its material leads the text list and its ids are
    // drawn first.
    json segments = json::array({draft_hook_segment(materials, *model.hook)});
    tracks.push_back(capcut_track(materials.ids.next_id(), "text", "Hook", std::move(segments)));
  }
  if (!model.captions.empty()) {
    json segments = capcut_caption_segments(materials, model.captions);
    tracks.push_back(capcut_track(materials.ids.next_id(), "text",
                                  std::string(texts::kTrackThaiSubtitles), std::move(segments)));
  }
}

// The draft's content document: the template with the project's canvas, tracks and materials.
json draft_content_document(const DraftMaterials& materials, const DraftContext& context,
                            json tracks, const std::string& draft_id, std::int64_t duration) {
  const ExportModel& model = materials.model;
  // One value fills both "platform" and "last_modified_platform", as a new draft was created and
  // last changed by the same program. Without a known version "6.7.0" is written.
  const json platform{{"app_id", 359289},
                      {"app_source", "cc"},
                      {"app_version", context.capcut_version.value_or("6.7.0")},
                      {"os", context.os_name}};
  const std::int64_t seconds = context.now_us / 1000000;

  json content = draft_parse_template(kContentTemplate, "template");
  content["id"] = draft_id;
  content["name"] = model.name;
  content["duration"] = duration;
  // Converted to a floating value so that it is written as 30.0 and not 30, like the template's
  // own number.
  content["fps"] = static_cast<double>(model.rate.timebase);
  content["canvas_config"] = {{"background", nullptr},
                              {"height", model.height},
                              {"ratio", "original"},
                              {"width", model.width}};
  content["create_time"] = seconds;
  content["update_time"] = seconds;
  content["platform"] = platform;
  content["last_modified_platform"] = platform;
  content["tracks"] = std::move(tracks);
  // A reference into `content`, so the lists below are filled in the document itself. The path
  // paired with a video or audio material is a lookup key and is left behind.
  json& lists = content["materials"];
  for (const auto& [path, material] : materials.videos) {
    lists["videos"].push_back(material);
  }
  for (const auto& [path, material] : materials.audios) {
    lists["audios"].push_back(material);
  }
  // Assigning a vector makes a JSON array, and an empty one still gives [] and not null.
  lists["speeds"] = materials.speeds;
  lists["canvases"] = materials.canvases;
  lists["texts"] = materials.texts;
  return content;
}

// The draft's meta document: where CapCut finds the draft, and every media file it uses.
json draft_meta_document(const DraftMaterials& materials, const DraftContext& context,
                         IdSource& ids, const std::string& draft_id, std::int64_t duration) {
  const ExportModel& model = materials.model;
  // Videos come first, then audio, each in creation order. A file used both as picture and as
  // sound is in both lists and so gets two entries with different ids.
  json entries = json::array();
  for (const auto& [path, material] : materials.videos) {
    entries.push_back(draft_meta_entry(model, material, path, ids.next_id(), context.now_us));
  }
  for (const auto& [path, material] : materials.audios) {
    entries.push_back(draft_meta_entry(model, material, path, ids.next_id(), context.now_us));
  }
  std::string root = context.drafts_root;
  // Trailing slashes go so that the join below adds exactly one: "D:/Drafts//" with the folder "a"
  // gives "D:/Drafts/a". A root of just "/" becomes empty and gives "/a".
  while (!root.empty() && root.back() == '/') {
    root.pop_back();
  }
  json meta = draft_parse_template(kMetaTemplate, "meta template");
  meta["draft_root_path"] = root;
  meta["draft_fold_path"] = root + "/" + context.folder_name;
  meta["draft_name"] = context.folder_name;
  meta["draft_id"] = draft_id;
  // The same name under which capcut_write_draft_files stores the picture, so has_cover has to
  // agree with whether a cover is passed there.
  meta["draft_cover"] = context.has_cover ? "draft_cover.jpg" : "";
  meta["tm_draft_create"] = context.now_us;
  meta["tm_draft_modified"] = context.now_us;
  meta["tm_duration"] = duration;
  for (json& element : meta["draft_materials"]) {
    // The type is checked to be an integer before it is compared; the groups of other types pass
    // through untouched.
    if (element["type"].is_number_integer() && element["type"] == 0) {
      element["value"] = entries;
    }
  }
  return meta;
}

}  // namespace

// The ids are drawn in one order (each track's after its segments', the draft's after every
// track's, the meta entries' last), which the documents' golden copies hold.
DraftDocuments capcut_build_draft(const ExportModel& model, const DraftContext& context,
                                  IdSource& ids) {
  // Starts with empty lists and refers to `model` and `ids` without owning them. The three track
  // calls fill the lists, so they must be done before either document is built: a document made
  // earlier would lack materials its segments name.
  DraftMaterials materials{model, ids, {}, {}, {}, {}, {}};
  json tracks = json::array();
  draft_video_tracks(tracks, materials);
  draft_audio_tracks(tracks, materials);
  draft_text_tracks(tracks, materials);

  // Taken from the model's total and not from the last segment's end, and handed to both documents
  // so they agree.
  const std::int64_t duration = frames_to_us(model.total_frames, model.rate);
  const std::string draft_id = ids.next_id();
  json content = draft_content_document(materials, context, std::move(tracks), draft_id, duration);
  // Built last because it draws one id per media file, after the draft's own.
  json meta = draft_meta_document(materials, context, ids, draft_id, duration);
  return {std::move(content), std::move(meta)};
}

}  // namespace zorvik::exports
