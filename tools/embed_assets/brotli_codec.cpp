/*
 * Compresses a file's bytes into one Brotli stream and decodes it again when the caller knows the
 * original length. The path's ending alone picks the encoder's effort and mode. The length is not
 * returned with the stream, so callers must keep it.
 */
#include "embed_assets/brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace zorvik::embed_assets {
namespace {

// Case matters: "/a.png" takes the quick pass and "/a.PNG" the slow one, though both decode alike.
bool already_compressed(std::string_view path) {
  constexpr std::array<std::string_view, 10> k_extensions{
      ".woff2", ".woff", ".png", ".jpg", ".jpeg", ".webp", ".gif", ".mp4", ".webm", ".mp3"};
  for (const std::string_view extension : k_extensions) {
    if (path.ends_with(extension))
      return true;
  }
  return false;
}

}  // namespace

std::string brotli_compress(std::string_view bytes, std::string_view path) {
  const bool quick = already_compressed(path);
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  if (out.empty())
    out.resize(16);  // the bound is 0 only for inputs too large to bound
  // Goes in as the buffer's capacity and comes back as the bytes written, to which the string is
  // then cut.
  std::size_t out_size = out.size();
  const int ok = BrotliEncoderCompress(quick ? 5 : BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                                       quick ? BROTLI_MODE_GENERIC : BROTLI_MODE_TEXT, bytes.size(),
                                       reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok)
    throw std::runtime_error("Brotli could not compress " + std::string(path));
  out.resize(out_size);
  return out;
}

std::optional<std::string> brotli_decompress(std::string_view compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t out_size = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &out_size,
      reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream longer than `size` fails for lack of room, but a shorter one succeeds, so the length
  // is compared too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != size)
    return std::nullopt;
  return out;
}

}  // namespace zorvik::embed_assets
