#include "ai/agent/image_attachments.hpp"

#include "core/beneath.hpp"
#include "files/path_guard.hpp"
#include "media/image_checks.hpp"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zorvik::ai {

namespace {

constexpr std::string_view kTooMany = "ส่งรูปให้ AI ดูได้ไม่เกิน 32 รูปต่อครั้ง";
constexpr std::string_view kNoProjectsRoot = "ไม่พบโฟลเดอร์โปรเจกต์ของแอป";
constexpr std::string_view kNotAbsolute = "ที่อยู่รูปต้องเป็นแบบเต็ม";
constexpr std::string_view kBadExtension = "ส่งได้เฉพาะรูป JPG / PNG / WebP";
constexpr std::string_view kNotFound = "ไม่พบไฟล์รูปที่จะให้ AI ดู";
constexpr std::string_view kOutsideProjects = "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป";
constexpr std::string_view kUnreadable = "อ่านไฟล์รูปไม่ได้";
constexpr std::string_view kBadSize = "ไฟล์รูปใหญ่เกินไป (เกิน 4 MB) หรือว่างเปล่า";
constexpr std::string_view kTotalTooLarge = "รูปทั้งหมดรวมกันใหญ่เกินไปสำหรับการส่งครั้งเดียว";
constexpr std::string_view kNotAnImage = "ไฟล์นี้ไม่ใช่รูปภาพ";
constexpr std::string_view kTypeMismatch = "นามสกุลไฟล์ไม่ตรงกับชนิดรูป";

AiErrorKind refuse(std::string_view message) {
  return invalid_request_kind(message);
}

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
  while (bytes.size() <= limit) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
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

AiKindResult<LoadedImage> load_one(const std::string& listed, const std::filesystem::path& root,
                                   std::uint64_t& total_bytes) {
  const std::filesystem::path path(listed);
  if (!path.is_absolute()) {
    return std::unexpected(refuse(kNotAbsolute));
  }
  const auto media_type = media_type_for_extension(files::path_ext_lower(path));
  if (!media_type) {
    return std::unexpected(refuse(kBadExtension));
  }
  // Non-blocking, so that a FIFO given a picture's name cannot hold the call at open.
  const auto opened = core::open_inside(root, path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!opened) {
    return std::unexpected(
        refuse(opened.error() == core::InsideRefusal::outside ? kOutsideProjects : kNotFound));
  }
  struct stat info {};
  if (::fstat(opened->fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(refuse(kUnreadable));
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size == 0 || size > kMaxImageBytes) {
    return std::unexpected(refuse(kBadSize));
  }
  total_bytes += size;
  if (total_bytes > kMaxImagesTotalBytes) {
    return std::unexpected(refuse(kTotalTooLarge));
  }
  auto bytes = read_capped(opened->fd.get(), kMaxImageBytes);
  if (!bytes) {
    return std::unexpected(refuse(kUnreadable));
  }
  if (bytes->empty() || bytes->size() > kMaxImageBytes) {
    return std::unexpected(refuse(kBadSize));
  }
  const auto sniffed = media::sniff_image_mime(*bytes);
  if (!sniffed) {
    return std::unexpected(refuse(kNotAnImage));
  }
  if (*sniffed != *media_type) {
    return std::unexpected(refuse(kTypeMismatch));
  }
  return LoadedImage{listed, std::string(*media_type), encode_base64(*bytes)};
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (!bytes.empty()) {
    const int written = ::EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                          reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
  }
  return out;
}

AiKindResult<std::vector<LoadedImage>> load_image_attachments(
    const std::vector<std::string>& paths, const std::filesystem::path& projects_root) {
  if (paths.size() > kMaxImagesPerMessage) {
    return std::unexpected(refuse(kTooMany));
  }
  std::vector<LoadedImage> images;
  if (paths.empty()) {
    return images;
  }
  std::error_code error;
  const auto root = std::filesystem::canonical(projects_root, error);
  if (error || !std::filesystem::is_directory(root, error)) {
    return std::unexpected(refuse(kNoProjectsRoot));
  }
  std::uint64_t total_bytes = 0;
  images.reserve(paths.size());
  for (const auto& path : paths) {
    auto image = load_one(path, root, total_bytes);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    images.push_back(std::move(*image));
  }
  return images;
}

}  // namespace zorvik::ai
