// A channel's media library: "channels/<id>/library" in the data folder, a flat folder of videos,
// pictures and sound files kept for that channel apart from any project. Files are stored under
// a sanitized name with a millisecond time, by hard link when the volume allows, and get a small
// JPEG preview beside them on request. Every failure is one Thai text.
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::library {

struct LibraryItem {
  std::filesystem::path path;
  std::string file_name;
  std::uint64_t size = 0;
  std::string kind;  // "video", "image" or "audio"

  // path, fileName, size, kind.
  static const core::record::Table& fields();
};

// "<data>/channels/<channel>/library", or "รหัสช่องไม่ถูกต้อง: <channel>".
storage::TextResult<std::filesystem::path> channel_library_dir(const std::filesystem::path& data,
                                                               std::string_view channel);

// The extension in ASCII lower case when there is one and it is valid UTF-8.
std::optional<std::string> path_ext_lower_utf8(const std::filesystem::path& path);
// "video", "image", "audio", or nothing.
std::optional<std::string> library_kind(std::string_view ext_lower);

// The stored name's stem: ASCII letters, digits, "-" and "_" stay, other ASCII, controls and
// white space become "-", other characters stay; "-" trimmed, 60 characters, "file" when empty.
std::string library_stem(std::string_view stem);

// The canonical path of a file directly inside some channel's library folder.
storage::TextResult<std::filesystem::path> resolve_library_file(const std::filesystem::path& data,
                                                                const std::filesystem::path& path);

storage::TextResult<LibraryItem> add_library_file(const std::filesystem::path& data,
                                                  std::string_view channel,
                                                  const std::filesystem::path& source);

// A file of some channel's library (`resolve_library_file`) added to `channel`'s: the file is
// opened once inside the channels folder and the copy (or hard link) is made of that open file,
// never of whatever has been renamed over its name since.
storage::TextResult<LibraryItem> copy_library_file(const std::filesystem::path& data,
                                                   std::string_view channel,
                                                   const std::filesystem::path& path);

// True when the file was deleted, false when nothing was there.
storage::TextResult<bool> remove_library_file(const std::filesystem::path& data,
                                              const std::filesystem::path& path);

// The preview "<file>.thumb.jpg", made with ffmpeg when missing or empty.
storage::TextResult<std::filesystem::path> library_thumb(const std::filesystem::path& data,
                                                         const std::filesystem::path& path);

bool is_nonempty_file(const std::filesystem::path& path);

}  // namespace zorvik::library
