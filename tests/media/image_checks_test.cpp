#include "media/image_checks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::media {
namespace {

TEST(ImageChecksTest, ImagePathsAreToldByTheirEndingAlone) {
  for (const char* image :
       {"C:\\Photos\\IMG_1.JPEG", "D:\\a\\b.WebP", "/p/x.png", "/p/y.bmp", "z.jpg", ".png"}) {
    EXPECT_TRUE(is_image_path(image)) << image;
  }
  for (const char* other : {"clip.heic", "scan.tif", "anim.gif", "photo.jpg.bak", "jpg", ""}) {
    EXPECT_FALSE(is_image_path(other)) << other;
  }
}

TEST(ImageChecksTest, SniffingNamesOnlyUsablePictureSignatures) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    std::optional<std::string_view> mime;
  } cases[] = {
      {"\xFF\xD8"s, std::nullopt},
      {"\xFF\xD8\xFF\xE0 anything"s, "image/jpeg"},
      {"\x89PNG\r\n\x1A\n"s, "image/png"},
      {"\x89PNG\r\n\x1A"s, std::nullopt},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "s, std::nullopt},
      {"RIFF\x10\0\0\0WEB"s, std::nullopt},
      {"GIF89a......"s, std::nullopt},
      {"<!doctype html>"s, std::nullopt},
  };
  for (const auto& [bytes, mime] : cases) {
    EXPECT_EQ(sniff_image_mime(bytes), mime) << bytes;
  }
}

}  // namespace
}  // namespace zorvik::media
