// The brand-kit files of a channel: the kinds a kit holds, the guard every stored path passes,
// the import of a user's own file (type rules, Thai hints, size caps, conversions), reading a
// stored file back and removing it, and the data URL of a font or picture for the page.
#pragma once

#include "brandkit/brand_folder.hpp"
#include "storage/text_result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::brandkit {

inline constexpr std::string_view kNotBrandFile = "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit";
inline constexpr std::string_view kFileGone = "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว";
inline constexpr std::string_view kCannotOpen = "เปิดไฟล์ไม่ได้";

// The extension of the path's last component in ASCII lower case; none when there is none or
// it is not valid UTF-8.
std::optional<std::string> path_ext_lower_utf8(const std::filesystem::path& path);

// "image", "font", "pdf", "doc", "text", or none.
std::optional<std::string> brandkit_kind(std::string_view ext_lower);

// The canonical path of a regular file lying directly in some channel's brand-kit folder
// (channels/<channel>/brandkit/<file>) with a brand-kit kind; else the refusal.
storage::TextResult<std::filesystem::path> brandkit_check_file(const std::filesystem::path& data,
                                                               const std::filesystem::path& path);

// Imports the user's file `source` into the channel's brand kit.
storage::TextResult<BrandFile> brandkit_import_file(const std::filesystem::path& data,
                                                    std::string_view channel,
                                                    const std::filesystem::path& source);

// The bytes of a stored brand-kit file (at most 100 MiB), read through the channels folder.
storage::TextResult<std::string> brandkit_read_file(const std::filesystem::path& data,
                                                    const std::filesystem::path& path);

// A font or picture as a data URL: a brand-kit file, or one that an open dialog returned during
// this run; every other path is refused.
storage::TextResult<std::string> brand_read_file(const std::filesystem::path& data,
                                                 const std::filesystem::path& path);

// True when the file was deleted, false when nothing was there.
storage::TextResult<bool> brandkit_remove_file(const std::filesystem::path& data,
                                               const std::filesystem::path& path);

}  // namespace zorvik::brandkit
