#include "files/path_guard.hpp"

#include "core/utf8.hpp"
#include "files/beneath.hpp"
#include "storage/paths.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace zorvik::files {
namespace {

bool is_drive_prefix(std::string_view name) {
  return name.size() == 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// `walking` holds the folders being walked around this one: meeting one of them again means a link
// leads back up, and following it would never end.
void walk_into(const std::filesystem::path& folder, std::set<std::pair<dev_t, ino_t>>& walking,
               std::vector<std::filesystem::path>& out) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    return;
  }
  const auto identity = std::pair(info.st_dev, info.st_ino);
  if (!walking.insert(identity).second) {
    return;
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    return;
  }
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      break;
    }
    std::error_code type_error;
    if (it->is_directory(type_error)) {
      walk_into(it->path(), walking, out);
    } else {
      out.push_back(it->path());
    }
  }
  walking.erase(identity);
}

// The entry directly in `canonical_base` that `requested` names on its way (a plain name right
// after the first of its leading folders that resolves to the base), as `requested` spells it.
std::optional<std::filesystem::path> entry_below(const std::filesystem::path& requested,
                                                 const std::filesystem::path& canonical_base) {
  const std::vector<std::filesystem::path> names(requested.begin(), requested.end());
  std::filesystem::path prefix;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    prefix /= names[i];
    const auto& next = names[i + 1];
    if (next.empty() || next == "." || next == "..") {
      continue;
    }
    std::error_code ec;
    if (const auto resolved = std::filesystem::canonical(prefix, ec);
        !ec && resolved == canonical_base) {
      return prefix / next;
    }
  }
  return std::nullopt;
}

}  // namespace

TextResult<std::filesystem::path> project_path_guard(const std::filesystem::path& base,
                                                     std::string_view folder) {
  const std::filesystem::path requested(folder);
  if (!requested.is_absolute()) {
    return std::unexpected(std::string("ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"));
  }
  std::error_code ec;
  const auto canonical_base = std::filesystem::canonical(base, ec);
  if (ec) {
    return std::unexpected(std::string("ไม่พบโฟลเดอร์ข้อมูลของแอป"));
  }
  auto canonical = std::filesystem::canonical(requested, ec);
  if (ec) {
    return std::unexpected(fmt::format("ไม่พบโฟลเดอร์: {}", folder));
  }
  if (canonical != canonical_base && storage::path_starts_with(canonical, canonical_base)) {
    return canonical;
  }
  // A project folder may itself be a link to a folder elsewhere, and stays a project: the folder
  // it leads to, and what lies below it, belong to that project. Never the base or above it.
  if (const auto entry = entry_below(requested, canonical_base)) {
    const auto project = std::filesystem::canonical(*entry, ec);
    if (!ec && !storage::path_starts_with(canonical_base, project) &&
        storage::path_starts_with(canonical, project)) {
      return canonical;
    }
  }
  return std::unexpected(std::string("เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"));
}

TextResult<std::filesystem::path> validate_rel_path(std::string_view rel_path) {
  if (rel_path.empty()) {
    return std::unexpected(std::string("ไม่ได้ระบุชื่อไฟล์"));
  }
  const auto refuse = [&] { return std::unexpected(fmt::format("path ไม่ถูกต้อง: {}", rel_path)); };
  if (rel_path.front() == '/' || rel_path.front() == '\\') {
    return refuse();  // a root, or a network share
  }
  std::filesystem::path cleaned;
  bool first = true;
  std::size_t start = 0;
  while (start <= rel_path.size()) {
    const std::size_t stop = rel_path.find_first_of("/\\", start);
    const auto name = rel_path.substr(
        start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
    if (name == ".." || (first && is_drive_prefix(name.substr(0, 2)))) {
      return refuse();
    }
    if (!name.empty() && name != ".") {
      cleaned /= std::filesystem::path(name);
    }
    first = false;
    if (stop == std::string_view::npos) {
      break;
    }
    start = stop + 1;
  }
  if (cleaned.empty()) {
    return refuse();
  }
  return cleaned;
}

std::string path_ext_lower(const std::filesystem::path& path) {
  auto extension = path.filename().extension().native();
  if (extension.empty()) {
    return {};
  }
  std::string text = core::utf8_lossy(std::string_view(extension).substr(1));
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
  return text;
}

TextStatus write_via_part(const std::filesystem::path& project, const std::filesystem::path& rel,
                          std::string_view bytes) {
  auto folder = folder_beneath_or_text(project, rel.parent_path(), true);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const auto name = rel.filename();
  auto part = name;
  part.replace_extension("part");
  // A link left under the temporary name is never written through.
  const int fd = ::openat(folder->fd(), part.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    return std::unexpected(fmt::format("บันทึกไฟล์ไม่ได้: {}", std::strerror(errno)));
  }
  std::size_t written = 0;
  int write_error = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      write_error = errno;
      break;
    }
    written += static_cast<std::size_t>(count);
  }
  if (::close(fd) != 0 && write_error == 0) {
    write_error = errno;
  }
  if (write_error != 0) {
    return std::unexpected(fmt::format("บันทึกไฟล์ไม่ได้: {}", std::strerror(write_error)));
  }
  if (::renameat(folder->fd(), part.c_str(), folder->fd(), name.c_str()) != 0) {
    const int rename_error = errno;
    ::unlinkat(folder->fd(), part.c_str(), 0);
    return std::unexpected(fmt::format("บันทึกไฟล์ไม่ได้: {}", std::strerror(rename_error)));
  }
  return {};
}

std::vector<std::filesystem::path> walk_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::set<std::pair<dev_t, ino_t>> walking;
  walk_into(folder, walking, out);
  return out;
}

}  // namespace zorvik::files
