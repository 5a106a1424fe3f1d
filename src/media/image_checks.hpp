// Telling still images from other media: by file name (what ffmpeg reads as a single frame) and
// by the first bytes of a file or downloaded data (a picture, and of which kind).
#pragma once

#include <optional>
#include <string_view>

namespace zorvik::media {

// True when the text, ASCII capitals lowered, ends with ".png", ".jpg", ".jpeg", ".webp" or
// ".bmp". Only the end of the whole text counts; the file need not exist.
bool is_image_path(std::string_view path_text);

// "image/jpeg", "image/png" or "image/webp" when the bytes hold that kind's whole signature,
// else nothing (GIF, BMP, HEIC, other RIFF kinds and HTML error pages included).
std::optional<std::string_view> sniff_image_mime(std::string_view bytes);

// The kind of picture whose signature the first bytes show: "png", "jpg", "gif", "tiff", "bmp",
// "ico", "webp", "avif" or "heif", or none. The signatures are the ones `sniff_image_mime`
// reads, each told from as many first bytes as a stored or fetched picture's kind is: a PNG from
// the first four bytes of its signature, and a WebP or an ISO brand (AVIF, HEIF) only from 13
// bytes or more.
std::optional<std::string_view> picture_signature_kind(std::string_view bytes);

}  // namespace zorvik::media
