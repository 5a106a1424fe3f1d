#include "brandkit/brand_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "brandkit/brandkit_texts.hpp"
#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/beneath.hpp"
#include "core/dialog_paths.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_input.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>

#include <array>
#include <vector>

namespace zorvik::brandkit {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxTextBytes = 2'097'152;
constexpr std::uint64_t kMaxDataUrlBytes = 20'971'520;
constexpr std::size_t kAiSniffBytes = 1024;

std::unexpected<std::string> refuse(std::string_view text) {
  return std::unexpected(std::string(text));
}

bool one_of(std::string_view value, std::initializer_list<std::string_view> list) {
  for (const auto item : list) {
    if (value == item) {
      return true;
    }
  }
  return false;
}

bool convertible(std::string_view ext) {
  return one_of(ext, {"gif", "bmp", "ico", "tif", "tiff", "heic", "heif", "avif"});
}

std::string refusal_for(std::string_view ext) {
  if (ext.empty()) {
    return std::string(texts::kNoExtension);
  }
  if (one_of(ext, {"zip", "rar", "7z"})) {
    return std::string(texts::kArchiveRefused);
  }
  if (one_of(ext, {"eps", "ps"})) {
    return std::string(texts::kEpsRefused);
  }
  if (one_of(ext, {"ppt", "doc", "pps"})) {
    return std::string(texts::kOldOfficeRefused);
  }
  if (one_of(ext, {"pptm", "docm", "potm", "ppsm", "dotm"})) {
    return std::string(texts::kMacroRefused);
  }
  if (one_of(ext, {"psd", "fig", "cdr", "xd", "indd", "sketch"})) {
    return std::string(texts::kDesignFileRefused);
  }
  if (one_of(ext, {"pages", "numbers"})) {
    return std::string(texts::kPagesNumbersRefused);
  }
  return fmt::format(texts::kKindRefused, ext);
}

// The text of a path component, or `fallback` when it is empty or not valid UTF-8.
std::string component_text(const fs::path& component, std::string_view fallback) {
  const std::string text = component.string();
  if (text.empty() || !core::is_valid_utf8(text)) {
    return std::string(fallback);
  }
  return text;
}

// An .ai file saved "PDF compatible" carries a PDF header within its first kilobyte.
bool ai_is_pdf(const fs::path& source) {
  const auto fd = core::open_regular_file(AT_FDCWD, source);
  if (!fd) {
    return false;
  }
  std::array<char, kAiSniffBytes> head{};
  const ssize_t got = ::read(fd->get(), head.data(), head.size());
  return got > 0 && std::string_view(head.data(), static_cast<std::size_t>(got)).find("%PDF-") !=
                        std::string_view::npos;
}

// Copies `source` into `folder` through a temporary output there, under the first free name of
// `slug` and `ext`. A picture's copy is kept only when its bytes are the kind `ext` says: the copy
// itself is looked at, so a file swapped after any earlier look is caught too.
storage::TextResult<fs::path> copy_in(const fs::path& source, const fs::path& folder,
                                      std::string_view slug, std::string_view ext) {
  const auto failed = [](const std::error_code& error) {
    return std::unexpected(fmt::format(texts::kCopyFailed, error.message()));
  };
  auto temp = brand_temp(folder / fmt::format("{}.{}", slug, ext));
  if (!temp) {
    return std::unexpected(temp.error());
  }
  const auto from = core::open_regular_file(AT_FDCWD, source);
  if (!from) {
    return failed(from.error());
  }
  core::CopyOptions options;
  options.replace = true;  // the temporary output, made empty
  auto copied = core::copy_into_file(from->get(), AT_FDCWD, temp->path(), options);
  if (!copied) {
    return failed(copied.error().error);
  }
  if (::fsync(copied->get()) != 0) {
    return failed(core::last_os_error());
  }
  if (brandkit_kind(ext) == "image" && !media::picture_matches_name(temp->path(), ext)) {
    temp->remove();
    return refuse(texts::kNotSupportedPicture);
  }
  return move_into_place(*temp, folder, slug, ext);
}

// A stored file (canonical) read through the channels folder: its folder opened beneath it,
// the file itself with no link in its last name, at most `cap` bytes.
std::expected<std::string, std::error_code> read_stored(const fs::path& data,
                                                        const fs::path& canonical,
                                                        std::uint64_t cap) {
  auto folder = core::open_inside(data / "channels", canonical.parent_path(),
                                  O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (!folder) {
    return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  }
  return core::read_file_at(folder->fd.get(), canonical.filename(), cap);
}

// The refusal for a failed read: `too_large` its size text, a file that is gone or no longer a
// regular file the gone text, anything else "เปิดไฟล์ไม่ได้".
std::unexpected<std::string> read_refusal(const std::error_code& error,
                                          std::string_view too_large) {
  if (error == core::FileReadRefusal::too_large) {
    return refuse(too_large);
  }
  return refuse(core::is_missing_or_unusable(error) ? kFileGone : kCannotOpen);
}

// Whether `path` names an entry directly in some channel's brand-kit folder, judged by the
// canonical form of its folder, so that a kit file that is gone can still be told from a file
// elsewhere.
bool names_a_kit_entry(const fs::path& data, const fs::path& path) {
  std::error_code error;
  const auto folder = fs::canonical(fs::absolute(path, error).parent_path(), error);
  if (error) {
    return false;
  }
  const auto channels = fs::canonical(data / "channels", error);
  if (error || !core::path_within(folder, channels)) {
    return false;
  }
  const auto rel = folder.lexically_relative(channels);
  const std::vector<fs::path> parts(rel.begin(), rel.end());
  return parts.size() == 2 && parts[1] == "brandkit";
}

std::string_view mime_of(std::string_view ext) {
  if (ext == "ttf")
    return "font/ttf";
  if (ext == "otf")
    return "font/otf";
  if (ext == "woff")
    return "font/woff";
  if (ext == "woff2")
    return "font/woff2";
  if (ext == "png")
    return "image/png";
  if (ext == "jpg" || ext == "jpeg")
    return "image/jpeg";
  if (ext == "webp")
    return "image/webp";
  return "image/svg+xml";
}

}  // namespace

std::optional<std::string> path_ext_lower_utf8(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name == "..") {
    return std::nullopt;
  }
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return std::nullopt;
  }
  const std::string ext = name.substr(dot + 1);
  if (!core::is_valid_utf8(ext)) {
    return std::nullopt;
  }
  return core::ascii_lower(ext);
}

std::optional<std::string> brandkit_kind(std::string_view ext) {
  if (one_of(ext, {"png", "jpg", "jpeg", "webp", "svg"})) {
    return "image";
  }
  if (one_of(ext, {"ttf", "otf", "woff", "woff2"})) {
    return "font";
  }
  if (ext == "pdf") {
    return "pdf";
  }
  if (one_of(ext, {"pptx", "docx", "odp", "odt", "key"})) {
    return "doc";
  }
  if (one_of(ext, {"txt", "md"})) {
    return "text";
  }
  return std::nullopt;
}

storage::TextResult<fs::path> brandkit_check_file(const fs::path& data, const fs::path& path) {
  const auto ext = path_ext_lower_utf8(path);
  if (!ext || !brandkit_kind(*ext)) {
    return refuse(kNotBrandFile);
  }
  std::error_code error;
  const auto canonical = fs::canonical(path, error);
  if (error) {
    return refuse(kFileGone);
  }
  const auto channels = fs::canonical(data / "channels", error);
  if (error || !core::path_within(canonical, channels)) {
    return refuse(kNotBrandFile);
  }
  const auto rel = canonical.lexically_relative(channels);
  const std::vector<fs::path> parts(rel.begin(), rel.end());
  if (parts.size() != 3 || parts[1] != "brandkit") {
    return refuse(kNotBrandFile);
  }
  const auto status = fs::symlink_status(canonical, error);
  if (error || !fs::is_regular_file(status)) {
    return refuse(kFileGone);
  }
  return canonical;
}

storage::TextResult<BrandFile> brandkit_import_file(const fs::path& data, std::string_view channel,
                                                    const fs::path& source) {
  const std::string ext = path_ext_lower_utf8(source).value_or("");
  if (!brandkit_kind(ext) && !convertible(ext) && ext != "ai") {
    return std::unexpected(refusal_for(ext));
  }
  std::error_code error;
  const auto status = fs::symlink_status(source, error);
  if (error || !fs::exists(status)) {
    return refuse(kFileGone);
  }
  if (!fs::is_regular_file(status)) {
    return refuse(texts::kFileGoneKeynoteHint);
  }
  const auto size = fs::file_size(source, error);
  if (error) {
    return refuse(kFileGone);
  }
  if (size > kMaxBrandFileBytes) {
    return refuse(kTooLarge100);
  }
  if ((ext == "txt" || ext == "md") && size > kMaxTextBytes) {
    return refuse(texts::kTextFileTooLarge);
  }
  std::string stored = ext;
  std::optional<std::string> converted_from;
  if (convertible(ext)) {
    stored = "png";
    converted_from = ext;
  } else if (ext == "ai") {
    if (!ai_is_pdf(source)) {
      return refuse(texts::kAiNotPdfCompatible);
    }
    stored = "pdf";
    converted_from = "ai";
  }
  const std::string kind = brandkit_kind(stored).value_or("");
  const auto folder = brandkit_dir(data, channel);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  if (const auto created = storage::create_folder_all(*folder)) {
    return std::unexpected(fmt::format(texts::kMakeFolderFailed, created.message()));
  }
  const std::string file_name = component_text(source.filename(), "file");
  const std::string slug = brand_file_slug(component_text(source.stem(), "file"));
  storage::TextResult<fs::path> dest;
  if (stored == "png" && converted_from) {
    auto temp = brand_temp(*folder / fmt::format("{}.png", slug));
    if (!temp) {
      return std::unexpected(temp.error());
    }
    if (auto made = convert_to_png(source, temp->path(), ext); !made) {
      return std::unexpected(made.error());
    }
    dest = move_into_place(*temp, *folder, slug, stored);
  } else {
    dest = copy_in(source, *folder, slug, stored);
  }
  if (!dest) {
    return std::unexpected(dest.error());
  }
  const auto stored_size = fs::file_size(*dest, error);
  return BrandFile{dest->string(), file_name, error ? size : stored_size, kind,
                   std::move(converted_from)};
}

storage::TextResult<std::string> brandkit_read_file(const fs::path& data, const fs::path& path) {
  const auto canonical = brandkit_check_file(data, path);
  if (!canonical) {
    return std::unexpected(canonical.error());
  }
  auto bytes = read_stored(data, *canonical, kMaxBrandFileBytes);
  if (!bytes) {
    return read_refusal(bytes.error(), kTooLarge100);
  }
  return std::move(*bytes);
}

storage::TextResult<std::string> brand_read_file(const fs::path& data, const fs::path& path) {
  const auto ext = path_ext_lower_utf8(path);
  if (!ext) {
    return refuse(texts::kNotFontOrPicture);
  }
  if (!one_of(*ext, {"ttf", "otf", "woff", "woff2", "png", "jpg", "jpeg", "webp", "svg"})) {
    return refuse(texts::kFontPictureKinds);
  }
  // Only what the kit holds or what the user picked in an open dialog: the page may not read
  // any picture or font on the disk by naming it.
  const auto in_kit = brandkit_check_file(data, path);
  if (!in_kit && !core::dialog_returned(fs::absolute(path), core::DialogKind::opened)) {
    // A kit file removed since the page listed it is gone, not foreign; of a name anywhere else
    // nothing is told, not even whether it exists.
    return refuse(in_kit.error() == kFileGone && names_a_kit_entry(data, path) ? kFileGone
                                                                               : kNotBrandFile);
  }
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (error || !fs::is_regular_file(status)) {
    return refuse(kFileGone);
  }
  auto bytes = in_kit ? read_stored(data, *in_kit, kMaxDataUrlBytes)
                      : core::read_file(path, kMaxDataUrlBytes, core::LastLink::refuse);
  if (!bytes) {
    return read_refusal(bytes.error(), texts::kFileTooLarge20);
  }
  return fmt::format("data:{};base64,{}", mime_of(*ext), core::base64_encode(*bytes));
}

storage::TextResult<bool> brandkit_remove_file(const fs::path& data, const fs::path& path) {
  const auto canonical = brandkit_check_file(data, path);
  if (!canonical) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)) || error) {
      return false;
    }
    return std::unexpected(canonical.error());
  }
  // Unlinked inside its folder, reached through the channels folder: a folder swapped for a
  // link after the check cannot lead the removal elsewhere.
  auto folder = core::open_inside(data / "channels", canonical->parent_path(),
                                  O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (!folder) {
    return false;
  }
  if (::unlinkat(folder->fd.get(), canonical->filename().c_str(), 0) != 0) {
    const auto error = core::last_os_error();
    if (error == std::errc::no_such_file_or_directory) {
      return false;
    }
    return std::unexpected(fmt::format(texts::kRemoveFailed, error.message()));
  }
  return true;
}

}  // namespace zorvik::brandkit
