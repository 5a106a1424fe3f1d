#include "social/platform.hpp"

#include <array>

namespace zorvik::social {
namespace {

constexpr std::array<std::string_view, 2> kPlatformWords = {"tiktok", "youtube"};

}  // namespace

core::record::Words record_words(SocialPlatform) {
  return {kPlatformWords, 1};
}

std::string_view platform_word(SocialPlatform platform) {
  return platform == SocialPlatform::tiktok ? kPlatformWords[0] : kPlatformWords[1];
}

std::string_view platform_display_name(SocialPlatform platform) {
  return platform == SocialPlatform::tiktok ? "TikTok" : "YouTube";
}

std::optional<SocialPlatform> platform_from_word(std::string_view word) {
  if (word == kPlatformWords[0]) {
    return SocialPlatform::tiktok;
  }
  if (word == kPlatformWords[1]) {
    return SocialPlatform::youtube;
  }
  return std::nullopt;
}

}  // namespace zorvik::social
