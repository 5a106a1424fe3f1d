// The Final Cut Pro XML 1.9 document of an export model: the resources (one format per picture
// format, one asset per media file, the title effect), then one library, event, project and
// sequence whose spine holds the main clips in order, every other layer hanging on them as
// connected items on fixed lanes. Times are exact fractions of seconds. Pure.
#pragma once

#include "export/export_model.hpp"
#include "export/xml_writer.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::exports {

// A time in seconds as a fraction with a positive denominator, kept reduced.
struct Ratio {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  bool operator==(const Ratio&) const = default;
};

// The reduced fraction (a denominator of 0 counts as 1; 0 is 0/1).
Ratio reduce_ratio(std::int64_t numerator, std::int64_t denominator);
// "0s", "2s", "1001/30000s".
std::string fcpxml_time(Ratio time);
// "-96dB" at or below 0.0001, else 20·log10(gain) with one decimal ("-6.0dB").
std::string volume_db(double gain);
// "#FFD400" → "1 0.831 0 1": the three channels over 255 to three decimals, then 1.
std::string fcpxml_color(std::string_view color);

std::string write_fcpxml(const ExportModel& model);

// The writer's state for one document; the title and caption items use it too.
struct FcpxmlAsset {
  std::string id;
  Ratio start;
  bool drop_frame = false;
};
struct FcpxmlContext {
  FcpxmlContext(const ExportModel& document_model, Ratio sequence_frame)
      : model(document_model), frame_duration(sequence_frame) {}

  const ExportModel& model;
  Ratio frame_duration;  // of the sequence
  int next_resource = 1;
  std::map<std::string, FcpxmlAsset, std::less<>> assets;
  std::optional<std::string> title_effect;
  int caption_counter = 0;

  std::string next_id() { return "r" + std::to_string(next_resource++); }
  // `base` + `frames` sequence frames.
  Ratio at(Ratio base, std::int64_t frames) const;
};

// The hook's title (lane 4) and a caption's styled title (lane 3) and closed caption (lane 6),
// hanging on the main clip that starts at `parent_start` with source start `parent_source`.
void write_fcpxml_hook_title(XmlWriter& writer, FcpxmlContext& context, Ratio parent_source,
                             std::int64_t parent_start);
void write_fcpxml_caption(XmlWriter& writer, FcpxmlContext& context, Ratio parent_source,
                          std::int64_t parent_start, const CaptionCue& cue);

}  // namespace zorvik::exports
