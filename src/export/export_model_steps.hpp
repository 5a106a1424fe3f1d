// Internal to the model builder (export_model.cpp, export_model_titles.cpp): the conventions the
// steps share and the second half of the build.
#pragma once

#include "export/export_model.hpp"

#include <string_view>

namespace zorvik::exports::model_steps {

// The facts of a path: its probe entry, else the defaults of a path with a picture.
const SourceFacts& facts_of(const SourceTable& probe, std::string_view path, SourceFacts& scratch);

// A still picture shown from `start` to `end`, contained in the frame.
ExportClip image_clip(const ExportModel& model, const SourceTable& probe, std::string_view path,
                      std::int64_t start, std::int64_t end);

// Captions, images, hook, logo, markers, caption style and language, and the frame-rate and
// logo warnings, after the tracks of the main part are placed.
void add_titles_and_marks(ExportModel& model, const ExportTimeline& timeline,
                          const SourceTable& probe);

}  // namespace zorvik::exports::model_steps
