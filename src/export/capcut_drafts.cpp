/*
 * Finds CapCut's drafts folder and installed version, looks at the drafts already there, writes a
 * new draft's files and counts the footage it would have to copy. capcut_info joins the scan and
 * the version and derives the warnings from both. For the copy size, collect_export_media lists
 * the files of a timeline and export_extra_bytes adds up those on another volume. A folder, file
 * or variable that cannot be read mostly counts as absent, whereas a failed write is reported as
 * an error code.
 */
#include "export/capcut_drafts.hpp"

#include "core/atomic_file.hpp"
#include "core/number_text.hpp"
#include "core/record.hpp"
#include "export/export_texts.hpp"
#include "storage/move_plan.hpp"
#include "storage/paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

namespace zorvik::exports {

namespace fs = std::filesystem;

namespace {

// A limit on directory entries of any kind, files included, so a scan reports at most 200 drafts
// however large the folder is.
constexpr std::size_t kScanEntries = 200;
constexpr std::size_t kScanHeadBytes = 64;

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing; drafts_is_folder does the same.
bool drafts_is_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool drafts_is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The first bytes of a draft's main file: "{" after an optional byte-order mark and white
// space is a plain draft; an unreadable or empty file counts plain too.
bool drafts_head_is_plain(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return true;
  }
  char head[kScanHeadBytes];
  in.read(head, sizeof head);
  // Cut to the bytes really read: a file shorter than the buffer fills just its beginning and
  // leaves the rest unset.
  std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  }
  while (!bytes.empty() &&
         (bytes.front() == '\t' || bytes.front() == '\n' || bytes.front() == '\f' ||
          bytes.front() == '\r' || bytes.front() == ' ')) {
    bytes.remove_prefix(1);
  }
  // A head made up of white space alone ends up empty here and so counts as plain.
  return bytes.empty() || bytes.front() == '{';
}

std::string drafts_trim(std::string_view text) {
  return core::trim_unicode(text);
}

// Component-wise: `path` is `folder` or lies beneath it, as written.
bool drafts_inside(const fs::path& path, const fs::path& folder) {
  // Comparing components instead of characters keeps "/a/bc" out of "/a/b". An empty `folder` has
  // no components and so contains every path.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    // "/a/b/" ends in an empty component that "/a/b/x" lacks, so without this test the two would
    // not match.
    if (f->empty() && std::next(f) == folder.end()) {
      return true;  // a trailing separator
    }
    if (p == path.end() || *p != *f) {
      return false;
    }
  }
  return true;
}

}  // namespace

const core::record::Table& DraftScan::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DraftScan::drafts>("drafts"),
      record::written<&DraftScan::plain>("plain"),
      record::written<&DraftScan::encrypted>("encrypted"),
  };
  static constexpr record::Table kTable{"DraftScan", kFields};
  return kTable;
}

const core::record::Table& CapcutInfo::fields() {
  namespace record = core::record;
  // The strings are the written names and differ from the members, as in drafts_dir and
  // "draftsDir"; renaming a member leaves the output alone, while editing a string changes it for
  // its readers.
  static constexpr record::Field kFields[] = {
      record::written<&CapcutInfo::drafts_dir>("draftsDir"),
      record::written<&CapcutInfo::drafts_dir_exists>("draftsDirExists"),
      record::written<&CapcutInfo::version>("version"),
      record::written<&CapcutInfo::scan>("scan"),
      record::written<&CapcutInfo::warnings>("warnings"),
  };
  static constexpr record::Table kTable{"CapcutInfo", kFields};
  return kTable;
}

std::optional<fs::path> default_capcut_drafts_root() {
  // Unset outside Windows as a rule, which gives no default folder. The path built below is not
  // checked for existence; capcut_info does that.
  const char* base = std::getenv("LOCALAPPDATA");
  if (base == nullptr) {
    return std::nullopt;
  }
  return fs::path(base) / "CapCut" / "User Data" / "Projects" / "com.lveditor.draft";
}

// Accepts one to five whole numbers separated by dots: "10.4.0" gives {10, 4, 0}. An empty piece
// is refused, so "1..2" and "1." give nothing. A returned list has at least one number, which
// capcut_warnings relies on when it takes the first.
std::optional<std::vector<std::uint32_t>> parse_version(std::string_view text) {
  std::vector<std::uint32_t> numbers;
  while (true) {
    const std::size_t dot = text.find('.');
    std::string_view piece = text.substr(0, dot);
    // One leading plus is allowed per piece; the digit check that follows refuses a second plus or
    // a minus.
    if (!piece.empty() && piece.front() == '+') {
      piece.remove_prefix(1);
    }
    if (piece.empty() ||
        !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    const auto value = core::parse_whole_integer<std::uint32_t>(piece);
    if (!value) {
      return std::nullopt;
    }
    numbers.push_back(*value);
    if (numbers.size() > 5) {
      return std::nullopt;
    }
    if (dot == std::string_view::npos) {
      return numbers;
    }
    text.remove_prefix(dot + 1);
  }
}

std::optional<std::string> capcut_detect_version() {
  const char* base = std::getenv("LOCALAPPDATA");
  if (base == nullptr) {
    return std::nullopt;
  }
  std::error_code error;
  fs::directory_iterator it(fs::path(base) / "CapCut" / "Apps", error);
  if (error) {
    return std::nullopt;
  }
  std::optional<std::vector<std::uint32_t>> best;
  std::optional<std::string> name;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) {
      break;
    }
    std::error_code kind_error;
    if (!it->is_directory(kind_error)) {
      continue;
    }
    const std::string entry = it->path().filename().string();
    auto version = parse_version(entry);
    // Versions compare number by number, so 10.0 beats 9.9, which a comparison of the names would
    // get wrong. Folders whose name is no version are passed over, and of two equal versions the
    // later one listed wins.
    if (version && (!best || !(*version < *best))) {
      best = std::move(version);
      name = entry;
    }
  }
  return name;
}

DraftScan capcut_scan_drafts(const fs::path& folder) {
  DraftScan scan;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    return scan;
  }
  std::size_t seen = 0;
  for (; it != fs::directory_iterator() && seen < kScanEntries; it.increment(error)) {
    if (error) {
      break;
    }
    // Counted before the folder test, so plain files use up the limit too.
    ++seen;
    std::error_code kind_error;
    if (!it->is_directory(kind_error)) {
      continue;
    }
    // draft_content.json decides when it exists, and draft_info.json stands in for it otherwise. A
    // folder with neither is not counted as a draft.
    fs::path main = it->path() / "draft_content.json";
    if (!drafts_is_file(main)) {
      main = it->path() / "draft_info.json";
      if (!drafts_is_file(main)) {
        continue;
      }
    }
    // Exactly one of the two counters below follows, so drafts equals plain plus encrypted.
    ++scan.drafts;
    if (drafts_head_is_plain(main)) {
      ++scan.plain;
    } else {
      ++scan.encrypted;
    }
  }
  return scan;
}

std::vector<std::string> capcut_warnings(const std::optional<std::string>& version,
                                         const DraftScan& scan) {
  std::vector<std::string> warnings;
  if (version) {
    // The first number decides: "10.2.0" adds the warning and "9.9" does not. A version that
    // cannot be parsed adds none.
    if (const auto parsed = parse_version(*version); parsed && parsed->front() >= 10) {
      warnings.push_back(fmt::format(texts::kCapcutVersionMayRefuse, *version));
    }
  }
  if (scan.encrypted > 0) {
    warnings.push_back(fmt::format(texts::kCapcutEncryptedDrafts, scan.encrypted));
  }
  return warnings;
}

CapcutInfo capcut_info(const std::optional<fs::path>& folder) {
  CapcutInfo info;
  if (folder && drafts_is_folder(*folder)) {
    info.drafts_dir_exists = true;
    info.scan = capcut_scan_drafts(*folder);
  }
  info.version = capcut_detect_version();
  // Needs the version and the scan set above. Without a usable folder the scan is still empty and
  // the version alone can bring a warning.
  info.warnings = capcut_warnings(info.version, info.scan);
  if (folder) {
    // Reported even when the folder does not exist; drafts_dir_exists tells the two cases apart.
    info.drafts_dir = folder->string();
  }
  return info;
}

std::error_code capcut_write_draft_files(const fs::path& folder, const DraftDocuments& documents,
                                         const std::optional<std::string>& cover) {
  // Both documents are turned into text before the first write, because dump throws on invalid
  // UTF-8 and would otherwise leave a draft half written.
  const std::string content = documents.content.dump();
  const std::string meta = documents.meta.dump();
  const std::pair<const char*, const std::string*> files[] = {
      {"draft_content.json", &content},
      {"draft_info.json", &content},
      {"draft_meta_info.json", &meta},
      {"draft_cover.jpg", cover ? &*cover : nullptr},
  };
  for (const auto& [name, bytes] : files) {
    if (bytes == nullptr) {
      continue;
    }
    if (auto written = core::write_file_replace(folder / name, *bytes); !written) {
      // A failure that carries no code becomes io_error, since an empty code would read as
      // success. The loop stops here and the files written before stay.
      return written.error().error ? written.error().error
                                   : std::make_error_code(std::errc::io_error);
    }
  }
  return {};
}

std::vector<std::string> collect_export_media(const ExportTimeline& timeline,
                                              const std::optional<fs::path>& skip) {
  std::vector<std::string> media;
  std::set<std::string, std::less<>> seen;
  // Adds a path once if it is not blank, not inside `skip` and a regular file. Paths are compared
  // as written, so two spellings of one file are two entries.
  const auto offer = [&](const std::string& path) {
    if (drafts_trim(path).empty()) {
      return;
    }
    if (skip && drafts_inside(fs::path(path), *skip)) {
      return;
    }
    if (seen.contains(path) || !drafts_is_file(path)) {
      return;
    }
    seen.insert(path);
    media.push_back(path);
  };
  std::vector<std::string> sources;
  for (const auto& [id, path] : timeline.sources) {
    sources.push_back(path);
  }
  // Sorted by path, so the order of the list does not depend on how the timeline keys its sources.
  // The other groups follow in timeline order.
  std::sort(sources.begin(), sources.end());
  for (const std::string& path : sources) {
    offer(path);
  }
  for (const auto& clip : timeline.broll) {
    offer(clip.path);
  }
  if (timeline.music) {
    offer(timeline.music->file);
  }
  for (const auto& clip : timeline.audio) {
    offer(clip.path);
  }
  if (timeline.intro) {
    offer(timeline.intro->path);
  }
  if (timeline.outro) {
    offer(timeline.outro->path);
  }
  for (const auto& picture : timeline.keywords) {
    offer(picture.path);
  }
  return media;
}

bool same_volume(const fs::path& a, const fs::path& b) {
  // The nearest existing ancestor is used because the drafts folder may not have been made yet and
  // then has no device of its own.
  const auto a_root = storage::nearest_existing_ancestor(a);
  const auto b_root = storage::nearest_existing_ancestor(b);
  if (!a_root || !b_root) {
    // An unknown volume counts as a different one, so export_extra_bytes includes the file instead
    // of leaving it out.
    return false;
  }
  const auto a_info = storage::read_path_info(*a_root);
  const auto b_info = storage::read_path_info(*b_root);
  return a_info && b_info && a_info->device == b_info->device;
}

std::uint64_t export_extra_bytes(const ExportTimeline& timeline, const fs::path& drafts_root) {
  std::uint64_t total = 0;
  for (const std::string& path : collect_export_media(timeline, std::nullopt)) {
    if (same_volume(path, drafts_root)) {
      continue;
    }
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // On error file_size returns the largest possible value, which would wrap the total, so such a
    // file adds 0.
    total += error ? 0 : size;
  }
  return total;
}

std::optional<fs::path> capcut_drafts_root(const std::optional<std::string>& chosen) {
  // Blank text counts as no choice and leads to the default folder; other text is used untrimmed.
  if (chosen && !drafts_trim(*chosen).empty()) {
    return fs::path(*chosen);
  }
  return default_capcut_drafts_root();
}

CapcutInfo export_capcut_info() {
  try {
    return capcut_info(default_capcut_drafts_root());
  } catch (...) {
    // A second try without a folder skips the scan but still looks up the version, so the caller
    // gets what can be told.
    return capcut_info(std::nullopt);
  }
}

core::Result<std::uint64_t> export_capcut_extra_bytes(
    const ExportTimeline& timeline, const std::optional<std::string>& drafts_dir,
    const std::function<std::uint64_t(const ExportTimeline&, const fs::path&)>& count) {
  const auto root = capcut_drafts_root(drafts_dir);
  if (!root) {
    // With neither a chosen nor a default folder there is nothing to compare against, and the
    // answer is 0, not an error.
    return 0;
  }
  try {
    // `count` is supplied by the caller with the signature of export_extra_bytes; whatever it
    // throws becomes an error result below.
    return count(timeline, *root);
  } catch (...) {
    return std::unexpected(
        core::app_error_io_boxed(texts::kCountFootageToCopy, "background task failed"));
  }
}

}  // namespace zorvik::exports
