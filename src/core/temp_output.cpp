/*
 * Reserves a free name beside a target by creating an empty file there, then either renames that
 * file onto its final name or deletes it. Both output classes share one naming and creation loop;
 * one works with whole paths, the other relative to a folder descriptor it holds. In each, a
 * non-empty temporary name means the file is still owned: a successful commit, a removal or a move
 * away empties it, and the destructor deletes whatever is still named. The free functions compute
 * or recognise such names without touching the disk.
 */
#include "core/temp_output.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/quiet_fs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;

// How many names are tried before a crowded folder is given up on.
constexpr int kNameAttempts = 100;

// The `attempt`th name of `naming` for `target` (0 the plain one of the fixed naming).
fs::path candidate_path(const fs::path& target, std::string_view suffix, TempNaming naming,
                        int attempt) {
  const std::string stem = target.stem().string();
  if (naming == TempNaming::per_process) {
    // One counter serves all targets and threads, and each call takes a new number, so `attempt`
    // plays no part in this naming.
    static std::atomic<std::uint64_t> counter{0};
    const auto number = counter.fetch_add(1) + 1;
    return target.parent_path() / (stem + "." + std::to_string(::getpid()) + "-" +
                                   std::to_string(number) + "." + std::string(suffix));
  }
  if (attempt == 0) {
    return target.parent_path() / (stem + "." + std::string(suffix));
  }
  // The number goes before the last dot to keep the format's extension: "part.mp4" at attempt 2
  // gives "part-2.mp4", while "part", having no dot, gives "part-2".
  const auto dot = suffix.rfind('.');
  const std::string numbered = dot == std::string_view::npos
                                   ? std::string(suffix) + "-" + std::to_string(attempt)
                                   : std::string(suffix.substr(0, dot)) + "-" +
                                         std::to_string(attempt) + std::string(suffix.substr(dot));
  return target.parent_path() / (stem + "." + numbered);
}

}  // namespace

// Attempt 0 only: an output actually created may hold a numbered name instead.
fs::path fixed_temp_path(const fs::path& target, std::string_view suffix) {
  return candidate_path(target, suffix, TempNaming::fixed, 0);
}

fs::path part_path(const fs::path& target) {
  fs::path part = target;
  // `+=` appends without a separator and keeps the extension, where the naming by stem would drop
  // it.
  part += ".part";
  return part;
}

std::string part_suffix(const fs::path& target) {
  const std::string extension = target.extension().string();
  // The extension's own dot is cut because the naming puts one after the stem: "clip.mp4" gives
  // "mp4.part", and "clip" + "." + "mp4.part" is "clip.mp4.part".
  return extension.empty() ? std::string("part") : extension.substr(1) + ".part";
}

bool is_fixed_part_name(const fs::path& path) {
  // Takes the extension before the last one: "clip.part-3.mp4" loses ".mp4" and yields ".part-3",
  // while "clip.mp4.part" yields ".mp4" and is refused.
  std::string inner = path.filename().stem().extension().string();
  for (char& c : inner) {
    c = ascii_lower(c);
  }
  if (inner == ".part") {
    return true;
  }
  constexpr std::string_view kNumbered = ".part-";
  // A bare ".part-" must be refused here, since all_of over no digits would be true.
  if (!inner.starts_with(kNumbered) || inner.size() == kNumbered.size()) {
    return false;
  }
  return std::all_of(inner.begin() + kNumbered.size(), inner.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// Creates, empty and exclusively, the first free name `naming` gives beside `target`, relative
// to `folder_fd` (AT_FDCWD for a whole path), and answers that name.
std::expected<fs::path, std::error_code> create_first_free(int folder_fd, const fs::path& target,
                                                           std::string_view suffix,
                                                           TempNaming naming, unsigned mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path candidate = candidate_path(target, suffix, naming, attempt);
    // O_EXCL makes the check and the creation one step, so two writers cannot both win a name. The
    // descriptor is closed at once: the empty file only holds the name until the writer opens it.
    const int fd = ::openat(folder_fd, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Only a taken name is worth another try; an error such as a missing folder would meet the
    // next name too.
    if (errno != EEXIST) {
      return std::unexpected(last_os_error());
    }
  }
  // With the fixed naming, the plain name and numbers 1 to 99 were all taken.
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace

std::expected<TempOutput, std::error_code> TempOutput::create(const fs::path& target,
                                                              std::string_view suffix,
                                                              TempNaming naming, unsigned mode) {
  auto path = create_first_free(AT_FDCWD, target, suffix, naming, mode);
  if (!path) {
    return std::unexpected(path.error());
  }
  return TempOutput(target, std::move(*path));
}

TempOutput::TempOutput(fs::path target, fs::path path)
    : target_(std::move(target)), path_(std::move(path)) {}

// A moved-from path has no guaranteed value, so it is emptied explicitly; otherwise both objects
// could delete the same file.
TempOutput::TempOutput(TempOutput&& other) noexcept
    : target_(std::move(other.target_)), path_(std::exchange(other.path_, {})) {}

TempOutput& TempOutput::operator=(TempOutput&& other) noexcept {
  if (this != &other) {
    // The file held so far goes first, as its name is lost once path_ is overwritten.
    remove();
    target_ = std::move(other.target_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempOutput::~TempOutput() {
  remove();
}

std::error_code TempOutput::commit() {
  // Passes target_ by reference, so the assignment in commit_as is then a self-assignment, which a
  // path allows.
  return commit_as(target_);
}

std::error_code TempOutput::commit_as(const fs::path& target) {
  if (const auto error = move_into_place(path_, target)) {
    return error;
  }
  target_ = target;
  // Cleared only after the rename succeeded: from then on a drop must not delete whatever later
  // takes the old name.
  path_.clear();
  return {};
}

std::error_code TempOutput::commit_as_new(const fs::path& target) {
  if (const auto error = move_into_place_new(path_, target)) {
    return error;
  }
  target_ = target;
  path_.clear();
  return {};
}

void TempOutput::remove() {
  if (!path_.empty()) {
    remove_quietly(path_);
    path_.clear();
  }
}

std::expected<TempOutputAt, std::error_code> TempOutputAt::create(int folder_fd,
                                                                  const fs::path& target,
                                                                  std::string_view suffix,
                                                                  TempNaming naming,
                                                                  unsigned mode) {
  // A duplicate of its own lets the caller close `folder_fd` while the output lives; close-on-exec
  // keeps it out of programs started later.
  UniqueFd folder(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
  if (!folder) {
    return std::unexpected(last_os_error());
  }
  // Cut to the file name because openat ignores the descriptor for an absolute path; with no
  // parent, the candidate is a plain name such as "clip.part.mp4".
  auto name = create_first_free(folder.get(), target.filename(), suffix, naming, mode);
  if (!name) {
    return std::unexpected(name.error());
  }
  return TempOutputAt(std::move(folder), target.filename(), std::move(*name));
}

TempOutputAt::TempOutputAt(UniqueFd folder, fs::path target, fs::path name)
    : folder_(std::move(folder)), target_(std::move(target)), name_(std::move(name)) {}

TempOutputAt::TempOutputAt(TempOutputAt&& other) noexcept
    : folder_(std::move(other.folder_)),
      target_(std::move(other.target_)),
      name_(std::exchange(other.name_, {})) {}

TempOutputAt& TempOutputAt::operator=(TempOutputAt&& other) noexcept {
  if (this != &other) {
    // Must run before folder_ is replaced: the old name means something only in the old folder.
    remove();
    folder_ = std::move(other.folder_);
    target_ = std::move(other.target_);
    name_ = std::exchange(other.name_, {});
  }
  return *this;
}

TempOutputAt::~TempOutputAt() {
  // Members are destroyed after this body, so the folder's descriptor is still open for the
  // unlink.
  remove();
}

fs::path TempOutputAt::child_path() const {
  // Without a name the result would lead to the folder itself.
  if (name_.empty()) {
    return {};
  }
  // The process id is spelled out because "/proc/self" would, in the child, mean the child's own
  // descriptors.
  return fs::path(fmt::format("/proc/{}/fd/{}", ::getpid(), folder_.get())) / name_;
}

std::error_code TempOutputAt::commit() {
  return commit_as(target_);
}

std::error_code TempOutputAt::commit_as(const fs::path& target) {
  // The same descriptor serves both sides, so the rename looks up both names in the folder the
  // file was created in.
  if (const auto error = move_into_place_at(folder_.get(), name_, folder_.get(), target)) {
    return error;
  }
  target_ = target;
  name_.clear();
  return {};
}

std::error_code TempOutputAt::commit_as_new(const fs::path& target) {
  if (const auto error = move_into_place_new_at(folder_.get(), name_, folder_.get(), target)) {
    return error;
  }
  target_ = target;
  name_.clear();
  return {};
}

void TempOutputAt::remove() {
  if (!name_.empty()) {
    ::unlinkat(folder_.get(), name_.c_str(), 0);
    // Cleared even when the unlink failed, so removal is tried once.
    name_.clear();
  }
}

}  // namespace zorvik::core
