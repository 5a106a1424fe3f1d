// The one temporary output of a file that is written whole (often by a child program) before it
// takes its target's name: a new file beside the target, created exclusively (never an existing
// file, never through a link), removed when its owner drops it unless it was committed over the
// target or kept. Committing is one rename through core's move into place.
#pragma once

#include "core/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zorvik::core {

// How the temporary name beside the target is made; both keep the target's stem and end in the
// caller's suffix, whose last extension tells a child program the format.
enum class TempNaming {
  // "<stem>.<suffix>" ("clip.part.mp4"); when a file that is not ours holds that name, the
  // suffix numbered before its last extension ("clip.part-1.mp4"), up to 99.
  fixed = 1,
  // "<stem>.<pid>-<n>.<suffix>" ("poster.4711-3.part.jpg"), n counted across the process, so
  // concurrent outputs of one target never meet and the start-up sweep can tell whose it is.
  per_process,
};

class TempOutput {
 public:
  // Creates the file, empty, with `mode` less the umask. The system's error when the folder
  // refuses it, `file_exists` when no name was free.
  static std::expected<TempOutput, std::error_code> create(const std::filesystem::path& target,
                                                           std::string_view suffix,
                                                           TempNaming naming, unsigned mode = 0666);

  TempOutput(TempOutput&& other) noexcept;
  TempOutput& operator=(TempOutput&& other) noexcept;
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;
  ~TempOutput();

  // The temporary file; empty once committed, kept or removed.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& target() const { return target_; }

  // Renames the file over the target. The system's error, or none; after a failure the file is
  // still ours and still removed when dropped.
  std::error_code commit();
  // The same over another name in place of the target it was made for: an output whose type,
  // and so its extension, is known only once it is written.
  std::error_code commit_as(const std::filesystem::path& target);
  // The same, never over an existing file: `std::errc::file_exists` when `target` is taken, and
  // the file is still ours, for a caller that then tries the next free name.
  std::error_code commit_as_new(const std::filesystem::path& target);
  // Removes the file now; a failure is ignored.
  void remove();

 private:
  TempOutput(std::filesystem::path target, std::filesystem::path path);

  std::filesystem::path target_;
  std::filesystem::path path_;
};

// The same made inside an open folder (a folder reached beneath a root, `core/beneath.hpp`; an
// O_PATH descriptor will do): the file is created, renamed and removed relative to the folder's
// descriptor, which the output holds a copy of, so it stays in that folder whatever the folder's
// path leads to by the time a step runs. Names are plain file names.
class TempOutputAt {
 public:
  // Creates the file in the folder, as `TempOutput::create` does beside a target named `target`.
  static std::expected<TempOutputAt, std::error_code> create(int folder_fd,
                                                             const std::filesystem::path& target,
                                                             std::string_view suffix,
                                                             TempNaming naming,
                                                             unsigned mode = 0666);

  TempOutputAt(TempOutputAt&& other) noexcept;
  TempOutputAt& operator=(TempOutputAt&& other) noexcept;
  TempOutputAt(const TempOutputAt&) = delete;
  TempOutputAt& operator=(const TempOutputAt&) = delete;
  ~TempOutputAt();

  // The temporary file's name in the folder; empty once committed or removed.
  const std::filesystem::path& name() const { return name_; }
  const std::filesystem::path& target() const { return target_; }
  // The file as a child program that only takes a path opens it: through this process's open
  // folder ("/proc/<pid>/fd/<fd>/<name>"), so the child lands in the same folder and never
  // follows a link swapped in on the folder's path. Valid while the output lives.
  std::filesystem::path child_path() const;

  // As `TempOutput`'s, with the targets named in the same folder.
  std::error_code commit();
  std::error_code commit_as(const std::filesystem::path& target);
  std::error_code commit_as_new(const std::filesystem::path& target);
  void remove();

 private:
  TempOutputAt(UniqueFd folder, std::filesystem::path target, std::filesystem::path name);

  UniqueFd folder_;
  std::filesystem::path target_;
  std::filesystem::path name_;
};

// The first name `TempNaming::fixed` tries for `target`: "<stem>.<suffix>" beside it
// ("/v/clip.mp4" with "part.mp4" gives "/v/clip.part.mp4").
std::filesystem::path fixed_temp_path(const std::filesystem::path& target, std::string_view suffix);

// The one fixed temporary name of a download, "<target>.part" ("/m/model.bin.part"): `target`
// with ".part" appended to its last component. Unlike the outputs above it is neither exclusive
// nor unique, on purpose: the verified download leaves an interrupted body under this name for
// the next attempt to resume from, and whoever shows or removes that body finds it here.
std::filesystem::path part_path(const std::filesystem::path& target);

// The suffix whose first fixed name for `target` is `part_path(target)` ("mp4.part" for
// "clip.mp4", "part" for a target without an extension), for a copy that takes the download's
// "<target>.part" but made exclusively through `TempOutput`, numbered when that name is taken
// ("clip.mp4-1.part").
std::string part_suffix(const std::filesystem::path& target);

// Whether the file name of `path` is one the fixed naming gives an output whose suffix is "part."
// and its own extension ("clip.part.mp4", "clip.part-3.mp4"; ASCII case not counted). Where such
// outputs are written, a file of that name chosen by a caller would, once renamed into place,
// take another output's temporary file.
bool is_fixed_part_name(const std::filesystem::path& path);

}  // namespace zorvik::core
