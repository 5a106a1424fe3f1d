// Photos that are not decoded as they are: a HEIC/HEIF photo is converted to JPEG (ffmpeg first,
// then libheif's `heif-convert`), and a JPEG whose EXIF orientation says it is stored turned or
// mirrored gets an upright copy. Either way the result is "still.jpg" in the source folder, and
// every later step decodes it instead of the imported file, which is never changed.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/source_manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

inline constexpr std::string_view kStillName = "still.jpg";
inline constexpr std::size_t kFileHeadBytes = 262'144;

// The ways a HEIC photo is converted, in the order they are tried.
enum class HeicMethod {
  ffmpeg = 1,
  heif_convert,  // libheif's command-line converter, found on PATH
};

// "Ffmpeg" or "HeifConvert", as the failure details name them.
std::string_view heic_method_name(HeicMethod method);

// The file to decode for a source: the folder's still when the record names one, else the
// imported file.
std::filesystem::path source_input_path(const std::filesystem::path& source_folder,
                                        const Manifest& manifest);

// The extension, lowered, is "heic" or "heif".
bool is_heic_path(const std::filesystem::path& path);

// The first bytes of a file, at most 256 KiB; fewer when it is shorter or a read fails; none
// when it cannot be opened.
std::string read_file_head(const std::filesystem::path& path);

// The EXIF orientation (1 to 8) of JPEG data; 1 when there is none or it cannot be read.
std::uint16_t jpeg_exif_orientation(std::string_view data);

// Tag 274 (Orientation) of the first IFD of a TIFF block, if present.
std::optional<std::uint16_t> tiff_orientation(std::string_view block);

// The filter that makes a picture of EXIF orientation 2..8 upright; none for 1 and others.
std::optional<std::string_view> orientation_filter(std::uint16_t orientation);

// ffmpeg arguments turning the first frame of `input` (a picture's door) into a JPEG file at
// `output`; a filter turns ffmpeg's own rotation off ("-noautorotate") so that the filter alone
// decides.
std::vector<std::string> image_convert_args(const InputArgs& input,
                                            std::optional<std::string_view> filter,
                                            const std::filesystem::path& output);

// An upright JPEG copy of `input` through `filter`, written beside `output` and renamed there.
core::Status rotate_upright(const std::filesystem::path& input, std::string_view filter,
                            const std::filesystem::path& output, const core::CancelFlag& cancel);

// Nothing (decode the imported file as it is), "still.jpg", or an error: `heic_convert_failed`
// when no method converts a HEIC photo, `cancelled`, the rotation's `ffmpeg_failed`, or `io`
// "บันทึกรูป". The caller holds the source folder's lock.
core::Result<std::optional<std::string>> make_still(const std::filesystem::path& imported,
                                                    const std::filesystem::path& source_folder,
                                                    const core::CancelFlag& cancel);

}  // namespace zorvik::media
