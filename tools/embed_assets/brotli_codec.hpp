// Brotli for the embedded table: strong compression for text, a quick pass for formats that
// are already compressed (fonts, pictures, video), where a slow pass gains nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::embed_assets {

std::string brotli_compress(std::string_view bytes, std::string_view path);

// The decoded bytes, or nothing when the stream is not a whole Brotli stream of `size` bytes.
std::optional<std::string> brotli_decompress(std::string_view compressed, std::size_t size);

}  // namespace zorvik::embed_assets
