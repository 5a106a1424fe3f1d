// The frame-exact export model: the timeline, given in seconds, placed on whole frames at one
// export rate, with every layer, level curve, caption, title, marker, font and warning the
// editor writers need. Built once per export after the probe and font steps; the writers only
// read it. Building never fails: what cannot be placed is left out, and what the user should
// know becomes a Thai line in `warnings`.
#pragma once

#include "export/export_timeline.hpp"
#include "export/frame_math.hpp"
#include "export/frame_rate.hpp"
#include "export/source_facts.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::exports {

// An installed font: the written file, and the family and style it is installed under.
using FontFace = InstalledFont;

inline constexpr std::uint8_t kPictureRole = 255;

// One clip on a layer. `end` is exclusive and greater than `start`; `source_out` − `source_in`
// = `end` − `start`.
struct ExportClip {
  std::string path;
  std::vector<MotionKey> motion_keys;  // empty when the picture does not move
  std::vector<VolumeKey> volume_keys;  // only music pieces have them
  std::int64_t start = 0;              // timeline frames
  std::int64_t end = 0;
  std::int64_t source_in = 0;  // frames in the media
  std::int64_t source_out = 0;
  double scale = 1;      // relative to the media's own pixels
  double fit_scale = 1;  // relative to the picture contained in the frame
  double zoom = 1;
  double volume = 1;  // linear; 0 for silent layers
  bool enabled = true;
  bool from_motion = false;          // the picture keys come from the clip's preset camera move
  std::uint8_t role = kPictureRole;  // audio clips: 0 voice, 1 music, 2 sfx
  bool operator==(const ExportClip&) const = default;
};

struct CaptionCue {
  std::string text;               // trimmed, never empty
  std::vector<std::string> pops;  // pop words that occur in the text, trimmed
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const CaptionCue&) const = default;
};

struct ExportMarker {
  std::string name;
  std::int64_t frame = 0;
  std::string note;
  bool operator==(const ExportMarker&) const = default;
};

struct HookTitle {
  std::string text;  // trimmed, never empty
  std::string accent_color;
  std::optional<std::string> accent_word;
  std::optional<std::string> font;
  std::optional<std::uint32_t> weight;
  std::int64_t start = 0;
  std::int64_t end = 0;
  double size_px = 0;
  bool operator==(const HookTitle&) const = default;
};

struct ExportModel {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FitMode fit = FitMode::crop_center;
  FrameRate rate;
  std::vector<ExportClip> video;  // intro, main clips, outro
  std::vector<ExportClip> broll;
  std::vector<ExportClip> cutaways;  // speaker layers in front of b-roll, all disabled
  std::vector<ExportClip> audio;     // the timeline's audio clips, then the music pieces
  std::vector<CaptionCue> captions;  // sorted, never overlapping
  std::vector<ExportClip> caption_images;
  std::vector<ExportClip> keyword_images;  // sorted, never overlapping
  std::vector<ExportMarker> markers;       // sorted by frame
  std::string caption_lang;
  std::vector<std::string> warnings;
  CaptionStyle caption_style;
  std::optional<FontFace> caption_font;
  std::optional<HookTitle> hook;
  std::optional<FontFace> hook_font;
  std::optional<ExportClip> hook_image;
  std::optional<ExportClip> logo;
  SourceTable sources;
  std::int64_t intro_frames = 0;  // where the main part begins
  std::int64_t main_end = 0;      // where it ends
  std::int64_t total_frames = 0;  // the sequence length
  bool has_intro = false;
  bool has_outro = false;
};

// The model of a timeline that `validate_export_timeline` accepted and whose installed-font
// table the font step filled, at `rate`, with the facts of the probe table.
ExportModel build_export_model(const ExportTimeline& timeline, const SourceTable& probe,
                               FrameRate rate);

// The export's rate: the timeline's own when it is fixed or no main clip's source has a probed
// rate, else the rate that the main clips' sources cover for the most seconds (the later of
// equal ones).
FrameRate choose_export_rate(const ExportTimeline& timeline, const SourceTable& probe);

}  // namespace zorvik::exports
