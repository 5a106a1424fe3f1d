#include "media/image_checks.hpp"

#include "core/ascii_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace zorvik::media {

namespace {

// One mark of a signature: `bytes` at `offset`.
struct Mark {
  std::size_t offset = 0;
  std::string_view bytes;
};

// A kind of picture told by its first bytes. `told_from` is how many first bytes the kind reader
// needs and compares: a file or a fetched body is taken for a PNG on the first four bytes of its
// signature, and for a RIFF or ISO brand kind only with a byte past the brand. The type reader of
// downloads compares every mark whole.
struct Signature {
  std::string_view kind;
  std::string_view mime;  // the type of a download of this kind; empty: not one a download may be
  Mark first;
  Mark second;  // empty bytes: the kind has one mark
  std::size_t told_from;
};

using namespace std::string_view_literals;

// In the order they are tried: an icon's header reads like the size of an ISO brand box, and the
// icon is taken first.
constexpr Signature kSignatures[] = {
    {"png", "image/png", {0, "\x89PNG\r\n\x1A\n"sv}, {}, 4},
    {"jpg", "image/jpeg", {0, "\xFF\xD8\xFF"sv}, {}, 3},
    {"gif", "", {0, "GIF8"sv}, {}, 4},
    {"tiff", "", {0, "II*\0"sv}, {}, 4},
    {"tiff", "", {0, "MM\0*"sv}, {}, 4},
    {"bmp", "", {0, "BM"sv}, {}, 2},
    {"ico", "", {0, "\0\0\1\0"sv}, {}, 4},
    {"webp", "image/webp", {0, "RIFF"sv}, {8, "WEBP"sv}, 13},
    {"avif", "", {4, "ftyp"sv}, {8, "avif"sv}, 13},
    {"avif", "", {4, "ftyp"sv}, {8, "avis"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "heic"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "heix"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "heim"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "heis"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "hevc"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "hevx"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "mif1"sv}, 13},
    {"heif", "", {4, "ftyp"sv}, {8, "msf1"sv}, 13},
};

// The part of `mark` that lies before `limit` is in `bytes`, which reach `limit`.
bool mark_holds(const Mark& mark, std::string_view bytes, std::size_t limit) {
  if (mark.bytes.empty() || mark.offset >= limit) {
    return true;
  }
  const std::size_t length = std::min(mark.bytes.size(), limit - mark.offset);
  return bytes.substr(mark.offset, length) == mark.bytes.substr(0, length);
}

bool signature_holds(const Signature& signature, std::string_view bytes, std::size_t limit) {
  return bytes.size() >= limit && mark_holds(signature.first, bytes, limit) &&
         mark_holds(signature.second, bytes, limit);
}

std::size_t whole_length(const Signature& signature) {
  return std::max(signature.first.offset + signature.first.bytes.size(),
                  signature.second.offset + signature.second.bytes.size());
}

}  // namespace

bool is_image_path(std::string_view path_text) {
  const std::string lowered = core::ascii_lower(path_text);
  constexpr std::array<std::string_view, 5> kEndings = {".png", ".jpg", ".jpeg", ".webp", ".bmp"};
  for (const auto ending : kEndings) {
    if (lowered.ends_with(ending)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string_view> sniff_image_mime(std::string_view bytes) {
  for (const auto& signature : kSignatures) {
    if (!signature.mime.empty() && signature_holds(signature, bytes, whole_length(signature))) {
      return signature.mime;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> picture_signature_kind(std::string_view bytes) {
  for (const auto& signature : kSignatures) {
    if (signature_holds(signature, bytes, signature.told_from)) {
      return signature.kind;
    }
  }
  return std::nullopt;
}

}  // namespace zorvik::media
