// A channel's brand-kit folder and how a file takes its place in it: the folder, the file-name
// part, the free final name, the PNG conversion, the final move, and the store of an image
// received as bytes (a logo from a web page, a picture out of a document). Failures are Thai
// texts, which the brand-kit commands reject with unchanged.
#pragma once

#include "core/record.hpp"
#include "core/temp_output.hpp"
#include "storage/text_result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::brandkit {

inline constexpr std::uint64_t kMaxBrandFileBytes = 104'857'600;
inline constexpr std::string_view kTooLarge100 = "ไฟล์ใหญ่เกิน 100 MB";

// The reply of every brand-kit command that stores a file.
struct BrandFile {
  std::string path;
  std::string file_name;
  std::uint64_t size = 0;
  std::string kind;
  std::optional<std::string> converted_from;

  // path, fileName, size, kind, convertedFrom (left out when none).
  static const core::record::Table& fields();
};

// "<data>/channels/<channel>/brandkit", or "รหัสช่องไม่ถูกต้อง: <channel>" for an id that is not
// 1 to 64 ASCII letters, digits, "-" and "_".
storage::TextResult<std::filesystem::path> brandkit_dir(const std::filesystem::path& data,
                                                        std::string_view channel);

// The file-name part of a base name: ASCII letters, digits, "-" and "_" stay, other characters
// below U+00A0 and white space become "-", the rest stays; "-" trimmed from both ends, the first
// 60 characters, "file" when empty. Runs of "-" are kept.
std::string brand_file_slug(std::string_view base);

// "<slug>-<ms>.<ext>" in `folder`, or while that is taken "<slug>-<ms>-<n>.<ext>" for n = 1, 2...
// (the clock read again each try). Nothing is created, so the name may be gone by the time it is
// used: `move_into_place` takes it without ever replacing a file.
std::filesystem::path unique_brand_path(const std::filesystem::path& folder, std::string_view slug,
                                        std::string_view ext);

// The first frame of `input`, a picture whose name claims the convertible extension `ext`, as a
// PNG at `output`, by ffmpeg within 30 seconds. The bytes must be a picture of that kind, and
// ffmpeg is told its demuxer and reads no other file, so a playlist or any other container in a
// picture's name never reaches beyond it. Failure: the ffmpeg-missing message, or one Thai text
// for every other failure (the output removed).
storage::TextResult<void> convert_to_png(const std::filesystem::path& input,
                                         const std::filesystem::path& output, std::string_view ext);

// A new temporary output beside `target`, created empty: named per process, so the start-up
// sweep removes what a killed run left, and ending in ".part.tmp" (or `suffix`), which is no
// brand-kit kind, so it is never taken for a kit's file while it exists.
inline constexpr std::string_view kPartSuffix = "part.tmp";
storage::TextResult<core::TempOutput> brand_temp(const std::filesystem::path& target,
                                                 std::string_view suffix = kPartSuffix);

// Renames the finished temporary output to the first free name `unique_brand_path` gives, never
// over a file already there: when a save running beside this one took that name first, the next
// free one is tried. The final path; on failure removes the output and answers
// "คัดลอกไฟล์ไม่ได้: <system text>".
storage::TextResult<std::filesystem::path> move_into_place(core::TempOutput& temp,
                                                           const std::filesystem::path& folder,
                                                           std::string_view slug,
                                                           std::string_view ext);

// The extension lower-cased with "jpeg" as "jpg"; whether it is stored unchanged (png, jpg,
// webp, svg) or converted to PNG (gif, bmp, ico, tif, tiff, heic, heif, avif); none otherwise.
enum class ImageStore : std::uint8_t { unchanged = 1, converted };
std::optional<ImageStore> image_store_of(std::string_view normal_ext);
std::string normal_image_ext(std::string_view ext);

// Stores `bytes` as an image of extension `ext` in the channel's brand kit, named after the stem
// of `base_name` ("logo" when it has none), converting the kinds kept as PNG.
storage::TextResult<BrandFile> save_brand_image(const std::filesystem::path& data,
                                                std::string_view channel,
                                                std::string_view base_name, std::string_view ext,
                                                std::string_view bytes);

}  // namespace zorvik::brandkit
