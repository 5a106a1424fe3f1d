#include "export/capcut_export.hpp"

#include "core/base64.hpp"
#include "core/cancel.hpp"
#include "core/quiet_fs.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "core/write_target.hpp"
#include "export/capcut_drafts.hpp"
#include "export/export_assets.hpp"
#include "export/export_checks.hpp"
#include "export/export_fonts.hpp"
#include "export/export_model.hpp"
#include "export/export_texts.hpp"
#include "export/frame_rate.hpp"
#include "export/source_probe.hpp"
#include "media/preview_frame.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace zorvik::exports {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSpaceHeadroom = 268435456;  // 256 MiB

core::AppError capcut_failure(const char* code, std::string message,
                              std::optional<std::string> detail = std::nullopt) {
  auto error = core::app_error_new(code, std::move(message));
  return detail ? core::error_with_detail(std::move(error), std::move(*detail)) : error;
}

// A drafts folder the export cannot write a draft into: a relative one would be resolved against
// the process's working folder, whatever the user meant, and the file-system root itself (also
// through a link) would take a draft folder among the system's own.
std::optional<core::AppError> capcut_root_refusal(const fs::path& root) {
  bool refused = !root.is_absolute() || !root.lexically_normal().has_relative_path();
  if (!refused) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(root, error);
    refused = !error && !real.has_relative_path();
  }
  if (!refused) {
    return std::nullopt;
  }
  return capcut_failure("invalid_request", std::string(texts::kCapcutBadFolder), root.string());
}

// The nearest of CapCut's editing rates, a tie keeping the smaller.
std::uint32_t capcut_target_rate(FrameRate rate) {
  const double fps = actual_fps(rate);
  std::uint32_t best = 24;
  for (const std::uint32_t candidate : {25U, 30U, 50U, 60U}) {
    if (std::abs(fps - candidate) < std::abs(fps - best)) {
      best = candidate;
    }
  }
  return best;
}

// A draft folder name keeps at most 80 characters, and few enough bytes that the longest number
// the name can take (" (9999)", or a space and a process id of up to 7 digits) still leaves it
// within the 255-byte limit of a file name: an emoji title is 4 bytes a character.
constexpr std::size_t kDraftNameChars = 80;
constexpr std::size_t kDraftNameBytes = 255 - 8;
constexpr int kDraftNameNumbers = 9999;

// The longest prefix of `text` made of whole user-perceived characters (grapheme clusters, so an
// emoji sequence or a Thai consonant with its marks is never split) with at most `max_chars`
// code points and `max_bytes` bytes.
std::size_t capcut_fitting_prefix(std::string_view text, std::size_t max_chars,
                                  std::size_t max_bytes) {
  // Where `max_chars` code points end, then no further than `max_bytes`, then back to the start
  // of the character that point falls in.
  std::size_t at = 0;
  for (std::size_t chars = 0; at < text.size() && chars < max_chars; ++chars) {
    std::int32_t walk = static_cast<std::int32_t>(at);
    U8_FWD_1(text.data(), walk, static_cast<std::int32_t>(text.size()));
    at = static_cast<std::size_t>(walk);
  }
  return core::grapheme_floor(text, std::min(at, max_bytes));
}

std::int64_t capcut_now_us() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  return micros > 0 ? micros : 0;
}

std::optional<std::string> capcut_read_cover(const std::optional<std::string>& cover) {
  if (!cover) {
    return std::nullopt;
  }
  const std::string ext = lower_extension(*cover);
  if (ext != "jpg" && ext != "jpeg") {
    return std::nullopt;
  }
  std::ifstream in(*cover, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in.good() && !in.eof()) {
    return std::nullopt;
  }
  return bytes.str();
}

// Without a JPEG cover the draft shows the first frame of its first main clip (after any intro),
// as the cover the user would see in the editor's project list.
std::optional<std::string> capcut_grab_cover(const ExportModel& model) {
  const std::size_t index = model.has_intro ? 1 : 0;
  const std::size_t outro = model.has_outro ? 1 : 0;
  if (model.video.size() <= index + outro) {
    return std::nullopt;
  }
  const ExportClip& clip = model.video[index];
  const double timebase = model.rate.timebase;
  const double at = model.rate.ntsc
                        ? static_cast<double>(clip.source_in) * 1001.0 / (timebase * 1000.0)
                        : static_cast<double>(clip.source_in) / timebase;
  const auto url = media::media_preview_frame(clip.path, at, 540);
  constexpr std::string_view kJpegUrl = "data:image/jpeg;base64,";
  if (!url || !url->starts_with(kJpegUrl)) {
    return std::nullopt;
  }
  return core::base64_decode(std::string_view(*url).substr(kJpegUrl.size()));
}

void capcut_repoint(std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& placed) {
  for (const auto& [source, target] : placed) {
    if (path == source) {
      path = target;
      return;
    }
  }
}

}  // namespace

const core::record::Table& CapcutExportResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CapcutExportResult::draft_dir>("draftDir"),
      record::written<&CapcutExportResult::draft_name>("draftName"),
      record::written<&CapcutExportResult::version>("version"),
      record::written<&CapcutExportResult::warnings>("warnings"),
  };
  static constexpr record::Table kTable{"CapcutExportResult", kFields};
  return kTable;
}

std::string format_copy_size(std::uint64_t bytes) {
  if (bytes < 1073741824ULL) {
    return fmt::format("{} MB", (bytes + 1048575) / 1048576);
  }
  return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1073741824.0);
}

std::string capcut_draft_base(std::string_view name) {
  // Characters a folder name cannot hold become spaces; runs of white space one space.
  std::vector<std::string> pieces;
  std::string piece;
  std::int32_t at = 0;
  const auto length = static_cast<std::int32_t>(name.size());
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(name.data(), at, length, c);
    const bool forbidden =
        (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F) ||
        (c >= 0 && c < 0x80 &&
         std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos);
    if (forbidden || (c >= 0 && u_isUWhiteSpace(c))) {
      if (!piece.empty()) {
        pieces.push_back(std::move(piece));
        piece.clear();
      }
      continue;
    }
    if (c < 0) {
      piece += "\xEF\xBF\xBD";  // a byte that is not UTF-8
      continue;
    }
    piece.append(
        name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
  }
  if (!piece.empty()) {
    pieces.push_back(std::move(piece));
  }
  std::string joined;
  for (const std::string& part : pieces) {
    joined += joined.empty() ? "" : " ";
    joined += part;
  }
  joined.resize(capcut_fitting_prefix(joined, kDraftNameChars, kDraftNameBytes));
  const auto first = joined.find_first_not_of(". ");
  const auto last = joined.find_last_not_of(". ");
  std::string result = first == std::string::npos ? "" : joined.substr(first, last - first + 1);
  std::string upper = result;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (result.empty() || upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
    result = "Zorvik";
  }
  return result;
}

std::expected<CapcutDraftFolder, std::error_code> create_capcut_draft_folder(
    const fs::path& root, std::string_view name) {
  const std::string base = capcut_draft_base(name);
  // A mkdir that fails on any entry already there, so the folder is never one another export (or
  // anything else) made between choosing the name and creating it: that name is skipped.
  const auto made = [&](const std::string& candidate) -> std::optional<std::error_code> {
    if (::mkdir((root / candidate).c_str(), 0777) == 0) {
      return std::error_code{};
    }
    if (errno == EEXIST) {
      return std::nullopt;
    }
    return core::last_os_error();
  };
  for (int n = 1; n <= kDraftNameNumbers; ++n) {
    std::string candidate = n == 1 ? base : fmt::format("{} ({})", base, n);
    if (const auto result = made(candidate)) {
      if (*result) {
        return std::unexpected(*result);
      }
      return CapcutDraftFolder{candidate, root / candidate};
    }
  }
  std::string last = fmt::format("{} {}", base, ::getpid());
  const auto result = made(last);
  if (!result || *result) {
    return std::unexpected(result ? *result : std::make_error_code(std::errc::file_exists));
  }
  return CapcutDraftFolder{last, root / last};
}

std::vector<std::string> copy_media_into_draft(const fs::path& media_folder,
                                               ExportTimeline& timeline) {
  const std::vector<std::string> media = collect_export_media(timeline, media_folder.parent_path());
  if (media.empty()) {
    return {};
  }
  auto assets = AssetsFolder::make(media_folder.parent_path());
  auto folder = assets
                    ? assets->subfolder(media_folder.filename())
                    : std::expected<AssetsFolder, std::error_code>(std::unexpected(assets.error()));
  if (!folder) {
    return {fmt::format(texts::kCapcutMediaFolderFailed, folder.error().message())};
  }
  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, std::string>> placed;
  std::size_t index = 0;
  for (const std::string& source : media) {
    ++index;
    const std::string file_name = media_file_name(source);
    const fs::path target = media_folder / fmt::format("{:02}-{}", index, file_name);
    bool done = false;
    if (same_volume(source, media_folder)) {
      std::error_code link_error;
      fs::create_hard_link(source, target, link_error);
      done = !link_error;
    }
    if (!done) {
      done = copy_into_folder(source, target.filename(), *folder).has_value();
    }
    if (done) {
      placed.emplace_back(source, target.string());
    } else {
      std::error_code ignored;
      fs::remove(target, ignored);
      warnings.push_back(fmt::format(texts::kCapcutCopyFailed, file_name));
    }
  }
  for (auto& [id, path] : timeline.sources) {
    capcut_repoint(path, placed);
  }
  for (auto& clip : timeline.broll) {
    capcut_repoint(clip.path, placed);
  }
  if (timeline.music) {
    capcut_repoint(timeline.music->file, placed);
  }
  for (auto& clip : timeline.audio) {
    capcut_repoint(clip.path, placed);
  }
  if (timeline.intro) {
    capcut_repoint(timeline.intro->path, placed);
  }
  if (timeline.outro) {
    capcut_repoint(timeline.outro->path, placed);
  }
  for (auto& picture : timeline.keywords) {
    capcut_repoint(picture.path, placed);
  }
  return warnings;
}

core::Result<CapcutExportResult> export_capcut(ExportTimeline timeline,
                                               const std::optional<std::string>& drafts_dir,
                                               const CapcutExportSeams& seams) {
  if (auto refusal = validate_export_timeline(timeline)) {
    return std::unexpected(capcut_failure("invalid_request", std::move(*refusal)));
  }
  const auto found_root = capcut_drafts_root(drafts_dir);
  if (!found_root) {
    return std::unexpected(
        capcut_failure("invalid_request", std::string(texts::kCapcutFolderUnknown)));
  }
  const fs::path root = *found_root;
  if (auto refusal = capcut_root_refusal(root)) {
    return std::unexpected(std::move(*refusal));
  }
  // New drafts go into CapCut's own folder, or into one the user chose in a folder dialog of this
  // run; a folder the page only names is not written into.
  if (root != default_capcut_drafts_root() && !core::write_folder_allowed(root)) {
    return std::unexpected(capcut_failure(
        "invalid_request", std::string(texts::kCapcutFolderNotChosen), root.string()));
  }
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    return std::unexpected(
        capcut_failure("not_found", std::string(texts::kCapcutFolderMissing), root.string()));
  }
  if (const std::uint64_t need = export_extra_bytes(timeline, root); need > 0) {
    const storage::FreeSpace free = seams.free_space(root);
    if (free.known && need + kSpaceHeadroom > free.bytes) {
      return std::unexpected(capcut_failure(
          "disk_full",
          fmt::format(texts::kCapcutNoSpace, format_copy_size(need), format_copy_size(free.bytes)),
          root.string()));
    }
  }
  CapcutExportResult result;
  auto folder = create_capcut_draft_folder(root, timeline.name);
  if (!folder) {
    return std::unexpected(core::app_error_io(texts::kMakeCapcutProject, folder.error()));
  }
  result.draft_name = std::move(folder->name);
  const fs::path draft = std::move(folder->path);
  result.draft_dir = draft.string();

  auto& warnings = result.warnings;
  const auto append = [&warnings](std::vector<std::string> more) {
    warnings.insert(warnings.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
  };
  const fs::path assets = draft / "assets";
  append(prepare_export_assets(assets, timeline));
  append(install_export_fonts(assets, timeline));
  append(copy_media_into_draft(assets / "media", timeline));
  // The command has no job: nothing cancels its probe.
  auto probe = probe_export_sources(timeline, core::CancelFlag{});
  append(std::move(probe.warnings));
  const FrameRate rate{capcut_target_rate(choose_export_rate(timeline, probe.sources)), false};
  const ExportModel model = build_export_model(timeline, probe.sources, rate);
  for (const std::string& warning : model.warnings) {
    if (warning.find("VFR") == std::string::npos) {
      warnings.push_back(warning);
    }
  }
  result.version = capcut_detect_version();
  append(capcut_warnings(result.version, capcut_scan_drafts(root)));
  std::optional<std::string> cover = capcut_read_cover(timeline.cover);
  if (!cover) {
    cover = capcut_grab_cover(model);
  }

  StandardIdSource ids;
  const DraftContext context{.drafts_root = root.string(),
                             .folder_name = result.draft_name,
                             .capcut_version = result.version,
                             .os_name = "windows",
                             .now_us = capcut_now_us(),
                             .has_cover = cover.has_value()};
  const DraftDocuments documents = capcut_build_draft(model, context, ids);
  const std::error_code written = seams.write_files
                                      ? seams.write_files(draft, documents, cover)
                                      : capcut_write_draft_files(draft, documents, cover);
  if (written) {
    // A half-written draft would sit in CapCut's list as a broken project.
    std::error_code ignored;
    fs::remove_all(draft, ignored);
    return std::unexpected(core::app_error_io(texts::kMakeCapcutProject, written));
  }
  return result;
}

}  // namespace zorvik::exports
