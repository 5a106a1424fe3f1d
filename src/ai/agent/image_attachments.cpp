/*
 * Loads pictures in two passes over all the messages of a call: the first opens and checks each
 * file, the second opens it again and reads it. Both passes go through open_checked, so they apply
 * the same rules on place, name, kind and size. Each pass keeps its own running total, which makes
 * the second one hold against files that changed after the first. The first refusal ends the whole
 * call, and the lists loaded so far are dropped with it.
 */
#include "ai/agent/image_attachments.hpp"

#include "aicore/ai_error.hpp"
#include "core/base64.hpp"
#include "core/beneath.hpp"
#include "files/path_guard.hpp"
#include "media/image_checks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zorvik::ai {

namespace {

// Every refusal made here goes through this function, so all of them have the same error kind and
// differ only in their text.
aicore::AiErrorKind refuse(std::string_view message) {
  return aicore::invalid_request_kind(message);
}

// The comparison is exact, so the extension has to come in lower case and without its dot.
// load_one later compares the answer with the type found in the bytes, so the two must be spelled
// alike. The views point at literals and stay valid after the call.
std::optional<std::string_view> media_type_for_extension(std::string_view extension) {
  if (extension == "jpg" || extension == "jpeg") {
    return "image/jpeg";
  }
  if (extension == "png") {
    return "image/png";
  }
  if (extension == "webp") {
    return "image/webp";
  }
  return std::nullopt;
}

// Reads at most `limit` + 1 bytes, so that a file grown past the limit after its size was
// checked is still caught.
std::expected<std::string, int> read_capped(int fd, std::uint64_t limit) {
  std::string bytes;
  char buffer[65536];
  // A result longer than `limit` is the sign that the file is too big, so the loop goes on while
  // the size equals the limit. With a limit of 4194304, 64 full buffers reach it exactly and one
  // more read follows, which may append up to another 65536 bytes.
  while (bytes.size() <= limit) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A signal that interrupts the read is no failure; the same read is tried again.
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(errno);
    }
    if (got == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Opens the listed picture inside the root, refusing what the checks before reading refuse.
aicore::AiKindResult<core::OpenedInside> open_checked(const std::string& listed,
                                                      const std::filesystem::path& root,
                                                      std::string_view& media_type,
                                                      std::uint64_t& size) {
  const std::filesystem::path path(listed);
  // The path and extension tests need no file access, so they come before the open.
  if (!path.is_absolute()) {
    return std::unexpected(refuse(aicore::texts::kImageNotAbsolute));
  }
  const auto type = media_type_for_extension(files::path_ext_lower(path));
  if (!type) {
    return std::unexpected(refuse(aicore::texts::kImageBadExtension));
  }
  media_type = *type;
  // Non-blocking, so that a FIFO given a picture's name cannot hold the call at open.
  auto opened = core::open_inside(root, path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!opened) {
    return std::unexpected(refuse(opened.error() == core::InsideRefusal::outside
                                      ? aicore::texts::kImageOutsideProjects
                                      : aicore::texts::kImageNotFound));
  }
  struct stat info {};
  // The test is made on the open descriptor rather than on the path, so kind and size belong to
  // the very file that would be read. Directories, FIFOs and devices are refused here.
  if (::fstat(opened->fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(refuse(aicore::texts::kImageUnreadable));
  }
  size = static_cast<std::uint64_t>(info.st_size);
  // Exactly 4194304 bytes is accepted and 4194305 is not; an empty file is refused too.
  if (size == 0 || size > kMaxImageBytes) {
    return std::unexpected(refuse(aicore::texts::kImageBadSize));
  }
  return std::move(*opened);
}

// Every check but the reading, with the size added to the call's running total.
aicore::AiKindResult<void> check_one(const std::string& listed, const std::filesystem::path& root,
                                     std::uint64_t& total_bytes) {
  std::string_view media_type;
  std::uint64_t size = 0;
  // The opened file lives only inside this `if`, so the checking pass holds at most one at a time.
  if (auto opened = open_checked(listed, root, media_type, size); !opened) {
    return std::unexpected(std::move(opened.error()));
  }
  // The total is at most 16 MiB before this line and a file adds at most 4 MiB, so the sum stays
  // within 20 MiB and cannot wrap.
  total_bytes += size;
  if (total_bytes > kMaxImagesTotalBytes) {
    return std::unexpected(refuse(aicore::texts::kImagesTotalTooLarge));
  }
  return {};
}

// Opens the picture again and reads it; the bytes read count against the call's total, so a file
// grown since it was checked is still held to the limits.
aicore::AiKindResult<LoadedImage> load_one(const std::string& listed,
                                           const std::filesystem::path& root,
                                           std::uint64_t& total_bytes) {
  std::string_view media_type;
  std::uint64_t size = 0;
  auto opened = open_checked(listed, root, media_type, size);
  if (!opened) {
    return std::unexpected(std::move(opened.error()));
  }
  auto bytes = read_capped(opened->fd.get(), kMaxImageBytes);
  if (!bytes) {
    return std::unexpected(refuse(aicore::texts::kImageUnreadable));
  }
  if (bytes->empty() || bytes->size() > kMaxImageBytes) {
    return std::unexpected(refuse(aicore::texts::kImageBadSize));
  }
  total_bytes += bytes->size();
  if (total_bytes > kMaxImagesTotalBytes) {
    return std::unexpected(refuse(aicore::texts::kImagesTotalTooLarge));
  }
  const auto sniffed = media::sniff_image_mime(*bytes);
  if (!sniffed) {
    return std::unexpected(refuse(aicore::texts::kNotAnImage));
  }
  // The extension has to agree with the bytes: a PNG saved as "photo.jpg" is refused, not
  // relabelled.
  if (*sniffed != media_type) {
    return std::unexpected(refuse(aicore::texts::kImageTypeMismatch));
  }
  return LoadedImage{listed, std::string(media_type), core::base64_encode(*bytes)};
}

}  // namespace

aicore::AiKindResult<std::vector<std::vector<LoadedImage>>> load_image_lists(
    const std::vector<const std::vector<std::string>*>& lists,
    const std::filesystem::path& projects_root) {
  std::vector<std::vector<LoadedImage>> loaded(lists.size());
  bool any = false;
  // The counts are tested for every message before the file system is touched. The list pointers
  // are dereferenced unchecked, so none may be null.
  for (const auto* paths : lists) {
    if (paths->size() > kMaxImagesPerMessage) {
      return std::unexpected(refuse(aicore::texts::kTooManyImages));
    }
    any = any || !paths->empty();
  }
  // A call without pictures succeeds even if the projects root does not exist, and still answers
  // one empty list per message.
  if (!any) {
    return loaded;
  }
  std::error_code error;
  const auto root = std::filesystem::canonical(projects_root, error);
  if (error || !std::filesystem::is_directory(root, error)) {
    return std::unexpected(refuse(aicore::texts::kNoProjectsRoot));
  }
  std::uint64_t checked_bytes = 0;
  for (const auto* paths : lists) {
    for (const auto& path : *paths) {
      if (auto checked = check_one(path, root, checked_bytes); !checked) {
        return std::unexpected(std::move(checked.error()));
      }
    }
  }
  // Starts again from zero; carrying on from `checked_bytes` would count each file twice. A path
  // listed twice does count twice, in both passes.
  std::uint64_t read_bytes = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    loaded[i].reserve(lists[i]->size());
    for (const auto& path : *lists[i]) {
      auto image = load_one(path, root, read_bytes);
      if (!image) {
        return std::unexpected(std::move(image.error()));
      }
      loaded[i].push_back(std::move(*image));
    }
  }
  return loaded;
}

aicore::AiKindResult<std::vector<LoadedImage>> load_image_attachments(
    const std::vector<std::string>& paths, const std::filesystem::path& projects_root) {
  auto loaded = load_image_lists({&paths}, projects_root);
  if (!loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  // One list went in, so exactly one comes back and `front()` exists.
  return std::move(loaded->front());
}

}  // namespace zorvik::ai
