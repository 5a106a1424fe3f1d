#include "export/nle_export.hpp"

#include "core/ascii_text.hpp"
#include "core/cancel.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"
#include "core/record.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "core/write_atomic.hpp"
#include "export/export_assets.hpp"
#include "export/export_checks.hpp"
#include "export/export_fonts.hpp"
#include "export/export_model.hpp"
#include "export/export_texts.hpp"
#include "export/fcpxml_writer.hpp"
#include "export/source_probe.hpp"
#include "export/xmeml_writer.hpp"
#include "media/srt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace zorvik::exports {

namespace {

core::AppError invalid_request(std::string message) {
  return core::app_error_new("invalid_request", std::move(message));
}

// The text after the last dot of the file name, ASCII lower-cased; empty without a dot, or
// when the only dot starts the name.
std::string folded_extension(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {};
  }
  return core::ascii_lower(name.substr(dot + 1));
}

constexpr int kSubtitleNames = 9999;

// "clip.srt", then "clip (2).srt", "clip (3).srt"… beside the project.
std::filesystem::path subtitle_name(const std::filesystem::path& first, int n) {
  if (n == 1) {
    return first;
  }
  return first.parent_path() / fmt::format("{} ({}).srt", first.stem().string(), n);
}

// The save dialog confirmed only the project's name, so the subtitles never replace a file that
// is already there (a hand-edited .srt of the same name): they are written whole beside it and
// moved in under the first free name by a move that never replaces, so a file that appears in
// the meantime is not replaced either.
core::Result<std::filesystem::path> write_subtitles_beside(const std::filesystem::path& first,
                                                           std::string_view text) {
  auto temp = core::TempOutput::create(first, "part.srt", core::TempNaming::per_process);
  if (!temp) {
    return std::unexpected(core::app_error_io(texts::kSaveSubtitles, temp.error()));
  }
  {
    const core::UniqueFd fd(::open(temp->path().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    std::error_code error = fd ? core::write_all(fd.get(), text) : core::last_os_error();
    if (!error && ::fsync(fd.get()) != 0) {
      error = core::last_os_error();
    }
    if (error) {
      return std::unexpected(core::app_error_io(texts::kSaveSubtitles, error));
    }
  }
  for (int n = 1; n <= kSubtitleNames; ++n) {
    const auto candidate = subtitle_name(first, n);
    const std::error_code moved = temp->commit_as_new(candidate);
    if (!moved) {
      return candidate;
    }
    if (moved != std::errc::file_exists) {
      return std::unexpected(core::app_error_io(texts::kSaveSubtitles, moved));
    }
  }
  return std::unexpected(
      core::app_error_io(texts::kSaveSubtitles, std::make_error_code(std::errc::file_exists)));
}

}  // namespace

const core::record::Table& NleExportResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&NleExportResult::files>("files"),
      record::written<&NleExportResult::fps>("fps"),
      record::written<&NleExportResult::drop_frame>("dropFrame"),
      record::written<&NleExportResult::warnings>("warnings"),
  };
  static constexpr record::Table kTable{"NleExportResult", kFields};
  return kTable;
}

std::filesystem::path nle_assets_dir(std::string_view out_path) {
  const std::filesystem::path output(out_path);
  std::string stem = output.has_filename() ? output.stem().string() : std::string();
  if (stem.empty()) {
    stem = "export";
  }
  return output.parent_path() / (stem + "_assets");
}

std::optional<std::string> font_install_note(const ExportTimeline& timeline) {
  std::set<std::string> paths;
  std::set<std::string> faces;
  for (const auto& [id, font] : timeline.installed_fonts) {
    paths.insert(font.path);
    faces.insert(font.family + " " + font.style);
  }
  if (paths.empty()) {
    return std::nullopt;
  }
  std::string list;
  for (const auto& face : faces) {
    list += list.empty() ? "" : ", ";
    list += face;
  }
  const auto folder = std::filesystem::path(*paths.begin()).parent_path().string();
  return fmt::format(texts::kInstallFontsFirst, list, folder);
}

core::Result<NleExportResult> export_nle(ExportTimeline timeline, std::string_view format,
                                         std::string_view out_path) {
  if (auto refusal = validate_export_timeline(timeline)) {
    return std::unexpected(invalid_request(std::move(*refusal)));
  }
  std::string_view expected;
  if (format == "fcpxml") {
    expected = "fcpxml";
  } else if (format == "fcp7") {
    expected = "xml";
  } else {
    return std::unexpected(invalid_request(fmt::format(texts::kUnknownFormat, format)));
  }
  if (!out_path.starts_with('/') || folded_extension(out_path) != expected) {
    return std::unexpected(invalid_request(fmt::format(texts::kNeedsFullPath, expected)));
  }

  NleExportResult result;
  const auto assets = nle_assets_dir(out_path);
  auto& warnings = result.warnings;
  const auto append = [&warnings](std::vector<std::string> more) {
    warnings.insert(warnings.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
  };
  append(prepare_export_assets(assets, timeline));
  append(install_export_fonts(assets, timeline));
  if (format == "fcpxml") {
    if (auto note = font_install_note(timeline)) {
      warnings.push_back(std::move(*note));
    }
  }
  // The command has no job: nothing cancels its probe.
  auto probe = probe_export_sources(timeline, core::CancelFlag{});
  append(std::move(probe.warnings));
  const FrameRate rate = choose_export_rate(timeline, probe.sources);
  auto model = build_export_model(timeline, probe.sources, rate);
  append(std::move(model.warnings));
  const std::string text = format == "fcp7" ? write_fcp7_xml(model) : write_fcpxml(model);

  const std::filesystem::path project(out_path);
  if (auto written = core::write_atomic(project, text, texts::kSaveXml); !written) {
    return std::unexpected(std::move(written.error()));
  }
  result.files.emplace_back(out_path);

  if (!timeline.captions.empty()) {
    const double shift = static_cast<double>(model.intro_frames) / actual_fps(rate);
    std::vector<media::SrtCue> cues;
    cues.reserve(timeline.captions.size());
    for (const auto& caption : timeline.captions) {
      cues.push_back({caption.start + shift, caption.end + shift, caption.text});
    }
    auto subtitles = project;
    subtitles.replace_extension("srt");
    auto written = write_subtitles_beside(subtitles, media::build_srt(cues));
    if (!written) {
      return std::unexpected(std::move(written.error()));
    }
    result.files.push_back(written->string());
  }
  result.fps = fps_text(rate);
  result.drop_frame = is_drop_frame(rate);
  return result;
}

}  // namespace zorvik::exports
