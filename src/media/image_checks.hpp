// Telling still images from other media: by file name (what ffmpeg reads as a single frame) and
// by the first bytes of downloaded data (a usable picture, and of which type).
#pragma once

#include <optional>
#include <string_view>

namespace zorvik::media {

// True when the text, ASCII capitals lowered, ends with ".png", ".jpg", ".jpeg", ".webp" or
// ".bmp". Only the end of the whole text counts; the file need not exist.
bool is_image_path(std::string_view path_text);

// "image/jpeg", "image/png" or "image/webp" from the signature, else nothing (GIF, BMP, HEIC,
// other RIFF kinds and HTML error pages included).
std::optional<std::string_view> sniff_image_mime(std::string_view bytes);

}  // namespace zorvik::media
