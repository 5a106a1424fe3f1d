// The one temporary output of a file that is written whole (often by a child program) before it
// takes its target's name: a new file beside the target, created exclusively (never an existing
// file, never through a link), removed when its owner drops it unless it was committed over the
// target or kept. Committing is one rename through core's move into place.
#pragma once

#include <expected>
#include <filesystem>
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

// The first name `TempNaming::fixed` tries for `target`: "<stem>.<suffix>" beside it
// ("/v/clip.mp4" with "part.mp4" gives "/v/clip.part.mp4").
std::filesystem::path fixed_temp_path(const std::filesystem::path& target, std::string_view suffix);

// Whether the file name of `path` is one the fixed naming gives an output whose suffix is "part."
// and its own extension ("clip.part.mp4", "clip.part-3.mp4"; ASCII case not counted). Where such
// outputs are written, a file of that name chosen by a caller would, once renamed into place,
// take another output's temporary file.
bool is_fixed_part_name(const std::filesystem::path& path);

}  // namespace zorvik::core
