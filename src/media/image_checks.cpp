#include "media/image_checks.hpp"

#include "core/ascii_text.hpp"

#include <array>
#include <string>

namespace zorvik::media {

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
  if (bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF")) {
    return "image/jpeg";
  }
  if (bytes.size() >= 8 && bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8))) {
    return "image/png";
  }
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  return std::nullopt;
}

}  // namespace zorvik::media
