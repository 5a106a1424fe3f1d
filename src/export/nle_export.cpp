#include "export/nle_export.hpp"

#include "core/ascii_text.hpp"
#include "core/cancel.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"
#include "core/record.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "core/write_atomic.hpp"
#include "core/write_target.hpp"
#include "export/export_assets.hpp"
#include "export/export_checks.hpp"
#include "export/export_fonts.hpp"
#include "export/export_model.hpp"
#include "export/export_texts.hpp"
#include "export/fcpxml_writer.hpp"
#include "export/nle_companions.hpp"
#include "export/source_probe.hpp"
#include "export/xmeml_writer.hpp"
#include "media/srt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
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

// The subtitles are written whole beside the project and moved in only once complete. A file the
// user or another export made under their name keeps it: they take the first free name, by a
// move that never replaces, so a file that appears in the meantime is kept too. Only the
// subtitles the project being replaced named (`owned`) are replaced, and only while they are the
// very file it wrote (`owned_file`, the identity it gave): a regular file of the same device,
// inode, size and modification time.
class SubtitleWrite {
 public:
  static core::Result<SubtitleWrite> prepare(const std::filesystem::path& project,
                                             std::string_view text,
                                             const std::optional<std::string>& owned,
                                             const std::optional<std::string>& owned_file) {
    auto first = project;
    first.replace_extension("srt");
    auto temp = core::TempOutput::create(first, "part.srt", core::TempNaming::per_process);
    if (!temp) {
      return std::unexpected(core::app_error_io(texts::kSaveSubtitles, temp.error()));
    }
    const core::UniqueFd fd(::open(temp->path().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    std::error_code error = fd ? core::write_all(fd.get(), text) : core::last_os_error();
    if (!error && ::fsync(fd.get()) != 0) {
      error = core::last_os_error();
    }
    struct stat written {};
    if (!error && ::fstat(fd.get(), &written) != 0) {
      error = core::last_os_error();
    }
    if (error) {
      return std::unexpected(core::app_error_io(texts::kSaveSubtitles, error));
    }
    SubtitleWrite write(project.parent_path(), subtitles_stem(project), std::move(*temp));
    write.identity_ = file_identity(written);
    struct stat info {};
    if (owned && owned_file && ::lstat((write.folder_ / *owned).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode) && file_identity(info) == *owned_file) {
      write.name_ = *owned;
      write.replace_ = true;
    } else {
      write.name_ = write.first_free(1);
    }
    return write;
  }

  // The name the subtitles are meant to take, for the project to name, and what ties them to it.
  const std::string& name() const { return name_; }
  const std::string& identity() const { return identity_; }

  // Moves them in: the path they took, which is `name()` unless that was taken meanwhile.
  core::Result<std::filesystem::path> commit() {
    if (replace_) {
      if (const std::error_code moved = temp_.commit_as(folder_ / name_)) {
        return std::unexpected(core::app_error_io(texts::kSaveSubtitles, moved));
      }
      return folder_ / name_;
    }
    for (int n = number_; n <= kCompanionNames; ++n) {
      const std::string candidate = numbered_name(stem_, n, ".srt");
      const std::error_code moved = temp_.commit_as_new(folder_ / candidate);
      if (!moved) {
        name_ = candidate;
        return folder_ / candidate;
      }
      if (moved != std::errc::file_exists) {
        return std::unexpected(core::app_error_io(texts::kSaveSubtitles, moved));
      }
    }
    return std::unexpected(
        core::app_error_io(texts::kSaveSubtitles, std::make_error_code(std::errc::file_exists)));
  }

 private:
  SubtitleWrite(std::filesystem::path folder, std::string stem, core::TempOutput temp)
      : folder_(std::move(folder)), stem_(std::move(stem)), temp_(std::move(temp)) {}

  // The first name from the n-th on that nothing holds now.
  std::string first_free(int n) {
    for (; n < kCompanionNames; ++n) {
      struct stat info {};
      if (::lstat((folder_ / numbered_name(stem_, n, ".srt")).c_str(), &info) != 0 &&
          errno == ENOENT) {
        break;
      }
    }
    number_ = n;
    return numbered_name(stem_, n, ".srt");
  }

  std::filesystem::path folder_;
  std::string stem_;
  core::TempOutput temp_;
  std::string name_;
  std::string identity_;
  int number_ = 1;
  bool replace_ = false;
};

}  // namespace

const core::record::Table& NleExportResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&NleExportResult::files>("files"),
      record::written<&NleExportResult::fps>("fps"),
      record::written<&NleExportResult::drop_frame>("dropFrame"),
      record::written<&NleExportResult::warnings>("warnings"),
      record::written<&NleExportResult::assets_dir>("assetsDir"),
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
  // The project, its subtitles and its assets folder go only where the user chose in a save
  // dialog: the page's word alone never names a file to replace.
  if (!core::write_target_allowed(std::filesystem::path(out_path))) {
    return std::unexpected(invalid_request(std::string(texts::kNleNotChosen)));
  }

  NleExportResult result;
  const std::filesystem::path project(out_path);
  // What the project now there named was written by its earlier export: replaced with it.
  const Companions earlier = companions_named_by(project);
  Companions written;
  auto& warnings = result.warnings;
  const auto append = [&warnings](std::vector<std::string> more) {
    warnings.insert(warnings.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
  };
  if (export_assets_needed(timeline) || !timeline.fonts.empty()) {
    if (auto claimed = claim_assets_folder(project, earlier)) {
      append(prepare_export_assets(claimed->folder, timeline));
      append(install_export_fonts(claimed->folder, timeline));
      written.assets = claimed->folder.path().filename().string();
      written.assets_mark = claimed->mark;
      result.assets_dir = claimed->folder.path().string();
    } else {
      append(drop_unplaced_assets(timeline, claimed.error()));
      timeline.fonts.clear();
    }
  }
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

  std::optional<SubtitleWrite> subtitles;
  if (!timeline.captions.empty()) {
    const double shift = static_cast<double>(model.intro_frames) / actual_fps(rate);
    std::vector<media::SrtCue> cues;
    cues.reserve(timeline.captions.size());
    for (const auto& caption : timeline.captions) {
      cues.push_back({caption.start + shift, caption.end + shift, caption.text});
    }
    auto prepared = SubtitleWrite::prepare(project, media::build_srt(cues), earlier.subtitles,
                                           earlier.subtitles_file);
    if (!prepared) {
      return std::unexpected(std::move(prepared.error()));
    }
    subtitles.emplace(std::move(*prepared));
    written.subtitles = subtitles->name();
    written.subtitles_file = subtitles->identity();
  }

  if (auto saved = core::write_atomic(project, with_companions(text, written), texts::kSaveXml);
      !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  result.files.emplace_back(out_path);

  if (subtitles) {
    const std::string planned = subtitles->name();
    auto moved = subtitles->commit();
    if (!moved) {
      return std::unexpected(std::move(moved.error()));
    }
    if (subtitles->name() != planned) {
      // Another file took the name between the look and the move: the project names the one
      // the subtitles took.
      written.subtitles = subtitles->name();
      if (auto saved = core::write_atomic(project, with_companions(text, written), texts::kSaveXml);
          !saved) {
        return std::unexpected(std::move(saved.error()));
      }
    }
    result.files.push_back(moved->string());
  }
  result.fps = fps_text(rate);
  result.drop_frame = is_drop_frame(rate);
  return result;
}

}  // namespace zorvik::exports
