// The xmeml (version 4) project of an export model, as Premiere Pro and DaVinci Resolve import
// it: one sequence with its markers, video track 1 with the main clips, an overlay track per
// picture layer, audio track 1 with the main clips' sound and a track per audio role. Scale,
// position and level travel as the editors' own "Basic Motion" and "Audio Levels" filters. Pure.
#pragma once

#include "export/export_model.hpp"
#include "export/xml_writer.hpp"

#include <string>

namespace zorvik::exports {

std::string write_fcp7_xml(const ExportModel& model);

// The "rate" element: timebase and "TRUE"/"FALSE" for NTSC.
void write_fcp7_rate(XmlWriter& writer, FrameRate rate);

}  // namespace zorvik::exports
