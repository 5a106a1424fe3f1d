// The font library: the maker's catalogue of freely licensed fonts fetched with an entity-tag
// cache (the last good copy kept), font files and preview pictures downloaded with size and
// SHA-256 checks, the stored fonts listed and read, and the store cleared. Errors are AppError
// records.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::http {
class Client;
}  // namespace zorvik::core::http

namespace zorvik::fontlib {

inline constexpr std::uint64_t kFontMaxBytes = 8'388'608;
inline constexpr std::uint64_t kPreviewMaxBytes = 524'288;
inline constexpr std::uint64_t kIndexMaxBytes = 2'097'152;

// "<data>/fonts", or `internal` "หาโฟลเดอร์ข้อมูลแอปไม่พบ" with the resolver's text.
core::Result<std::filesystem::path> font_dir();

// The catalogue's address ("https://<download host>/zorvik/fonts/").
std::string_view font_base_url();

// "folder/file": each part 1 to 80 ASCII letters, digits, "-", "." and "_", beginning with a
// letter or digit, without ".."; no capital in the folder; the file's extension in `extensions`.
// `bad_path` "ชื่อไฟล์ฟอนต์ไม่ถูกต้อง" with the name as detail.
core::Result<std::filesystem::path> font_check_file_name(
    std::string_view name, std::initializer_list<std::string_view> extensions);

core::Result<std::filesystem::path> font_check_entry(
    std::string_view name, std::string_view sha256, std::int64_t bytes,
    std::initializer_list<std::string_view> extensions, std::uint64_t limit);

// A JSON object whose `schema` is the whole number 1 and whose `families` is an array.
bool font_index_valid(std::string_view text);

// The catalogue text, the cached one when the network gives none (or 304), or none.
core::Result<std::optional<std::string>> font_lib_index(const std::filesystem::path& folder,
                                                        const core::http::Client& client,
                                                        std::string_view base_url);

// The font stored at its catalogue name, downloaded (`core::download_verified`) unless a stored
// copy has the digest already.
core::Result<void> font_lib_download(const std::filesystem::path& folder, std::string_view base_url,
                                     std::string_view file, std::string_view sha256,
                                     std::int64_t bytes);

// "data:image/png;base64,..." of the preview, downloaded first when missing or altered.
core::Result<std::string> font_lib_preview(const std::filesystem::path& folder,
                                           std::string_view base_url, std::string_view file,
                                           std::string_view sha256, std::int64_t bytes);

// The catalogue names of the stored fonts, in ascending byte order.
std::vector<std::string> font_lib_installed(const std::filesystem::path& folder);

// The stored font in standard base64.
core::Result<std::string> font_lib_read(const std::filesystem::path& folder, std::string_view file);

struct ClearedFonts {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  // files, bytes.
  static const core::record::Table& fields();
};
// Removes every folder of the library (fonts and previews) with what it holds, counting the files
// below them; the catalogue cache stays.
ClearedFonts font_lib_clear(const std::filesystem::path& folder);

}  // namespace zorvik::fontlib
