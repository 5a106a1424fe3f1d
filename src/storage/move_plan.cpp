/*
 * Judges a folder the user chose for the projects and works out what moving there would take,
 * without moving anything. resolve_move_target turns the chosen text into a target, refuses the
 * unsuitable ones and hands the rest to build_move_plan, which counts files and bytes and compares
 * volumes. storage_plan_of and move_space_refusal then read the same MovePlan, one for the reply
 * and one for the move's own check. storage_info describes the current root instead. The one thing
 * written to disk is a small probe file, removed at once.
 */
#include "storage/move_plan.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/beneath.hpp"
#include "core/current_executable.hpp"
#include "core/folder_walk.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "storage/data_dir.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProductFolder = "Zorvik";

// "/a/b/" names the folder "/a/b": its last name is "b", as the user meant.
fs::path without_trailing_separators(fs::path path) {
  std::string text = path.native();
  // Stopping at one character keeps the root "/" from becoming an empty path.
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

// Compares whole components: "/a/../b" is caught, while a folder called "a..b" passes.
bool has_parent_component(const fs::path& path) {
  for (const auto& part : path) {
    if (part == "..") {
      return true;
    }
  }
  return false;
}

// Folders where projects must never live: the temporary folder, which the system empties, and
// the program's own install and resource folders, which an update replaces.
std::vector<fs::path> forbidden_folders() {
  std::vector<fs::path> folders;
  std::error_code ec;
  if (auto temp = fs::temp_directory_path(ec); !ec) {
    folders.push_back(std::move(temp));
  }
  // When the program cannot find its own path, the list ends with what it has so far, and the
  // resource folder is left out too.
  const auto executable = core::current_executable();
  if (!executable) {
    return folders;
  }
  fs::path install = executable->parent_path();
  // Climbs from the executable's folder to the nearest ancestor ending in ".app": for
  // "/Applications/X.app/Contents/MacOS/x" the install folder is "/Applications/X.app". With no
  // such ancestor it stays the executable's own folder. The climb ends at "/", which has no
  // relative part.
  for (fs::path up = executable->parent_path(); up.has_relative_path(); up = up.parent_path()) {
    if (core::ascii_equal_nocase(up.extension().native(), ".app")) {
      install = up;
      break;
    }
  }
  folders.push_back(std::move(install));
  if (auto resources = core::resource_folder("zorvik")) {
    folders.push_back(std::move(*resources));
  }
  return folders;
}

// Whether everything in `folder` is the program's: its project folders and what a move that died
// left of its staging. An empty or missing folder holds nothing else; one that cannot be listed
// is not taken for the program's.
bool holds_only_projects(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    return error == std::errc::no_such_file_or_directory;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      return false;
    }
    const std::string name = it->path().filename().native();
    // A staging entry is a dot, a project id and kStagingSuffix, and must be a real folder:
    // symlink_status does not follow links, so a link with such a name does not count.
    const bool staging = name.starts_with('.') && name.ends_with(kStagingSuffix) &&
                         is_project_id(std::string_view(name).substr(
                             1, name.size() - 1 - std::string_view(kStagingSuffix).size())) &&
                         it->symlink_status(error).type() == fs::file_type::directory;
    if (!staging && !is_project_folder(folder, name)) {
      return false;
    }
  }
  // A failed increment turns the iterator into the end one, so the loop stops as if the listing
  // were complete. This last test keeps a half-read folder from passing as the program's own.
  return !error;
}

// Climbs from `path` until `read_info` answers: for "/mnt/usb/Zorvik" not yet created it returns
// "/mnt/usb". `info` is filled only when a folder or file is found, so callers must check the
// result before they read it.
std::optional<fs::path> nearest_existing(const fs::path& path, const PathInfoReader& read_info,
                                         PathInfo* info) {
  for (fs::path current = path; !current.empty(); current = current.parent_path()) {
    if (auto found = read_info(current)) {
      *info = *found;
      return current;
    }
    // The parent of "/" is "/" itself, so without this stop the loop would never end.
    if (current == current.parent_path()) {
      break;
    }
  }
  return std::nullopt;
}

// Creates and removes a small file, as the move will write there: permissions and read-only
// volumes show up here rather than halfway through a move.
bool can_write_in(const fs::path& folder) {
  // The process id keeps two running instances from using the same probe name.
  const auto probe = folder / (".zorvik-write-test-" + std::to_string(::getpid()));
  const core::UniqueFd fd(
      ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    return false;
  }
  // Opening alone can succeed on a full volume, so two bytes are really written. The outcome is
  // kept first, so that the probe is removed either way.
  const bool wrote = ::write(fd.get(), "ok", 2) == 2;
  ::unlink(probe.c_str());
  return wrote;
}

}  // namespace

const core::record::Table& StorageInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StorageInfo::root>("root"),
      record::written<&StorageInfo::is_default>("isDefault"),
      record::written<&StorageInfo::default_root>("defaultRoot"),
      record::written<&StorageInfo::exists>("exists"),
      record::written<&StorageInfo::free_bytes>("freeBytes"),
      record::written<&StorageInfo::projects>("projects"),
  };
  // The table and its fields are static, so the returned reference stays valid after the call.
  static constexpr record::Table kTable{"StorageInfo", kFields};
  return kTable;
}

const core::record::Table& StoragePlan::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StoragePlan::target>("target"),
      record::written<&StoragePlan::projects>("projects"),
      record::written<&StoragePlan::files>("files"),
      record::written<&StoragePlan::bytes>("bytes"),
      record::written<&StoragePlan::same_volume>("sameVolume"),
      record::written<&StoragePlan::free_bytes>("freeBytes"),
      record::written<&StoragePlan::needed_bytes>("neededBytes"),
      record::written<&StoragePlan::enough_space>("enoughSpace"),
  };
  static constexpr record::Table kTable{"StoragePlan", kFields};
  return kTable;
}

// Any failure of stat reads as "not there", a denied permission included, and nearest_existing
// then goes on to the parent.
std::optional<PathInfo> read_path_info(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return PathInfo{.is_folder = S_ISDIR(info.st_mode),
                  .device = static_cast<std::uint64_t>(info.st_dev)};
}

std::expected<std::vector<ProjectFile>, std::error_code> collect_files(const fs::path& folder) {
  const core::UniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top) {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  std::vector<ProjectFile> files;
  // Through descriptors: a tree deeper than any path can name is walked all the same.
  core::FolderWalk walk;
  walk.entry = [&](const core::WalkEntry& entry) {
    if (S_ISREG(entry.info.st_mode)) {
      files.push_back({entry.relative(), static_cast<std::uint64_t>(entry.info.st_size)});
    }
    // An empty error code lets the walk go on; entries that are not regular files are passed over
    // without failing it.
    return std::error_code();
  };
  const auto error = core::walk_folder(top.get(), walk);
  if (error) {
    return std::unexpected(error);
  }
  return files;
}

TextResult<MovePlan> build_move_plan(const fs::path& current_root, const fs::path& target,
                                     const PathInfoReader& read_info) {
  MovePlan plan;
  plan.current_root = current_root;
  plan.target = target;
  plan.project_ids = list_project_dirs(current_root);
  for (const auto& id : plan.project_ids) {
    // Links are not followed here, so even a dangling link under the project's name blocks the
    // plan. One clash or one unreadable project refuses the whole move, never just that project.
    if (exists_no_follow(target / id)) {
      return std::unexpected(move_project_exists_text(id));
    }
    const auto files = collect_files(current_root / id);
    if (!files) {
      return std::unexpected(move_project_unreadable_text(id, files.error().message()));
    }
    plan.files += files->size();
    for (const auto& file : *files) {
      plan.bytes += file.size;
    }
  }
  PathInfo root_info;
  PathInfo target_info;
  // The devices are compared only once both lookups have filled their info. If either path has no
  // reachable ancestor the volumes count as different, and the plan then reckons with a copy.
  plan.same_volume = nearest_existing(current_root, read_info, &root_info) &&
                     nearest_existing(target, read_info, &target_info) &&
                     root_info.device == target_info.device;
  // The target need not exist yet: disk_free_bytes asks about its nearest existing ancestor.
  const auto free = disk_free_bytes(target);
  plan.free_known = free.known;
  plan.free_bytes = free.bytes;
  return plan;
}

TextResult<MovePlan> resolve_move_target(std::string_view folder, const PathInfoReader& read_info) {
  const std::string trimmed = core::trim_unicode(folder);
  if (trimmed.empty() || !fs::path(trimmed).is_absolute()) {
    return std::unexpected(std::string(kMoveFolderInvalid));
  }
  const auto data_dir = TRY(resolve_app_data_dir());
  const auto current_root = TRY(projects_root());
  const fs::path chosen = without_trailing_separators(trimmed);
  fs::path target;
  // A folder named like the product is taken as the projects' own only while nothing of the
  // user's is in it; one that holds the user's files gets a fresh `Zorvik` folder inside, as any
  // other folder does, so that nothing of theirs ever lies among the projects.
  if ((core::ascii_equal_nocase(chosen.filename().native(), kProductFolder) &&
       holds_only_projects(chosen)) ||
      comparable_path(chosen) == comparable_path(data_dir / kDefaultProjectsFolder)) {
    target = chosen;
  } else {
    target = chosen / kProductFolder;
  }
  const auto forbidden = forbidden_folders();
  if (!target.is_absolute() || has_parent_component(target)) {
    return std::unexpected(std::string(kMoveFolderInvalid));
  }

  const fs::path current = comparable_path(current_root);
  const fs::path wanted = comparable_path(target);
  // Equality comes before the two containment tests, so that choosing the present root gets its
  // own message. Those tests then refuse a target inside the root and a root inside the target,
  // where source and destination would overlap.
  if (wanted == current) {
    return std::unexpected(std::string(kMoveSameRoot));
  }
  if (core::path_within(wanted, current)) {
    return std::unexpected(std::string(kMoveInsideRoot));
  }
  if (core::path_within(current, wanted)) {
    return std::unexpected(std::string(kMoveContainsRoot));
  }
  for (const auto& folder_not_allowed : forbidden) {
    if (core::path_within(wanted, comparable_path(folder_not_allowed))) {
      return std::unexpected(std::string(kMoveForbiddenFolder));
    }
  }

  PathInfo existing_info;
  const auto existing = nearest_existing(target, read_info, &existing_info);
  if (!existing) {
    return std::unexpected(std::string(kMoveNoDrive));
  }
  if (!existing_info.is_folder) {
    return std::unexpected(std::string(kMoveNotFolder));
  }
  // The probe goes into the nearest existing folder, as the target may still have to be created.
  // It comes after the other checks, so a folder they refuse is never written to.
  if (!can_write_in(*existing)) {
    return std::unexpected(std::string(kMoveNotWritable));
  }
  return build_move_plan(current_root, target, read_info);
}

StoragePlan storage_plan_of(const MovePlan& plan) {
  StoragePlan out;
  out.target = path_text(plan.target);
  out.projects = static_cast<std::uint32_t>(plan.project_ids.size());
  out.files = plan.files;
  out.bytes = plan.bytes;
  out.same_volume = plan.same_volume;
  if (plan.free_known) {
    out.free_bytes = plan.free_bytes;
  }
  // Only a copy to another volume needs space. For 1,000,000 bytes the need is 269,435,456 with
  // the margin, so 269,000,000 free bytes are too few; on the same volume, or with nothing to
  // copy, the need is 0 and the space is always enough.
  const bool copies = !plan.same_volume && plan.bytes != 0;
  out.needed_bytes = copies ? plan.bytes + kMoveSpaceMarginBytes : 0;
  out.enough_space = !copies || !plan.free_known || plan.free_bytes >= out.needed_bytes;
  return out;
}

// Must agree with enough_space in storage_plan_of, or the plan shown and the move would decide
// differently. Free space exactly equal to the need is accepted in both.
std::optional<std::string> move_space_refusal(const MovePlan& plan) {
  if (!plan.free_known || plan.bytes == 0 || plan.same_volume) {
    return std::nullopt;
  }
  const std::uint64_t needed = plan.bytes + kMoveSpaceMarginBytes;
  if (needed > plan.free_bytes) {
    return move_space_short_text(needed, plan.free_bytes);
  }
  return std::nullopt;
}

TextResult<StorageInfo> storage_info() {
  const auto data_dir = TRY(resolve_app_data_dir());
  const auto root = TRY(projects_root());
  StorageInfo info;
  info.root = path_text(root);
  const fs::path default_root = data_dir / kDefaultProjectsFolder;
  info.is_default = comparable_path(root) == comparable_path(default_root);
  info.default_root = path_text(default_root);
  std::error_code ec;
  // An error while looking at the root is reported as a root that does not exist; it does not fail
  // the call.
  info.exists = fs::is_directory(root, ec);
  if (const auto free = disk_free_bytes(root); free.known) {
    info.free_bytes = free.bytes;
  }
  info.projects = static_cast<std::uint32_t>(list_project_dirs(root).size());
  return info;
}

// Answers false for whatever it cannot judge: an empty or relative path, one with "..", or an
// unknown data folder. The data folder is tested in the same condition, before it is dereferenced
// below. Trimming matches resolve_move_target, so both read the same text as the same folder.
bool is_default_projects_root(std::string_view folder) {
  const std::string trimmed = core::trim_unicode(folder);
  const auto data_dir = resolve_app_data_dir();
  if (trimmed.empty() || !fs::path(trimmed).is_absolute() ||
      has_parent_component(fs::path(trimmed)) || !data_dir) {
    return false;
  }
  return comparable_path(without_trailing_separators(trimmed)) ==
         comparable_path(*data_dir / kDefaultProjectsFolder);
}

// Asking for a plan runs every check of resolve_move_target, the write probe included, and walks
// all projects, so its cost grows with their number of files.
TextResult<StoragePlan> storage_plan(std::string_view folder) {
  auto plan = TRY(resolve_move_target(folder));
  return storage_plan_of(plan);
}

}  // namespace zorvik::storage
