/*
 * Tests two independent ways to recognise a picture: by the ending of its name, and by the first
 * bytes of its content. The byte readers are run on the same heads so that their answers can be
 * compared: one names the kind of any known picture, the other gives a MIME type for JPEG, PNG and
 * WebP only.
 */
#include "media/image_checks.hpp"

#include "media/ffmpeg_input.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::media {
namespace {

// Case does not matter and only the last ending counts, so "photo.jpg.bak" is refused. A bare
// ".png" is accepted, although std::filesystem would say that such a name has no extension. "jpg"
// without a dot is not an ending.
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
  // The s suffix keeps the zero bytes inside the literals; a plain C string would end at the first
  // one. Signatures cut short must give nothing: two bytes of a JPEG, seven of the eight for PNG,
  // or a RIFF head that stops at "WEB".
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

// The kind reader and the type reader are one table read two ways: on the head of a real file of
// each kind they agree, the type named only for the three kinds a download may be.
TEST(ImageChecksTest, KindAndTypeReadersAgreeOnEveryKindsHead) {
  using namespace std::string_literals;
  // Some heads are split into two literals because a hex escape takes in every hex digit after it:
  // "\x18Exif" would swallow the E, and "\x1Cftyp" the f.
  const struct {
    std::string head;
    std::string_view kind;
    std::optional<std::string_view> mime;
  } cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, "png", "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF\0\1\1"s, "jpg", "image/jpeg"},
      {"\xFF\xD8\xFF\xE1\0\x18"
       "Exif\0\0MM"s,
       "jpg", "image/jpeg"},
      {"RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0"s, "webp", "image/webp"},
      {"GIF89a\x10\0\x10\0\x80\0\0\0\0"s, "gif", std::nullopt},
      {"BM\x36\x0C\0\0\0\0\0\0\x36\0\0\0"s, "bmp", std::nullopt},
      {"\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0"s, "ico", std::nullopt},
      {"II*\0\x08\0\0\0\x0F\0\xFE\0\x04\0"s, "tiff", std::nullopt},
      {"MM\0*\0\0\0\x08\0\x0F\0\xFE\0\x04"s, "tiff", std::nullopt},
      {"\0\0\0\x1C"
       "ftypavif\0\0\0\0avifmif1"s,
       "avif", std::nullopt},
      {"\0\0\0\x1C"
       "ftypavis\0\0\0\0avismsf1"s,
       "avif", std::nullopt},
      {"\0\0\0\x18"
       "ftypheic\0\0\0\0mif1heic"s,
       "heif", std::nullopt},
      {"\0\0\0\x18"
       "ftypmif1\0\0\0\0mif1heic"s,
       "heif", std::nullopt},
      {"\0\0\0\x18"
       "ftyphevc\0\0\0\0msf1hevc"s,
       "heif", std::nullopt},
  };
  // In the "ftyp" heads the brand straight after that word decides. An "avif" file that also lists
  // "mif1" is still avif, while "mif1" in first place means heif.
  for (const auto& [head, kind, mime] : cases) {
    EXPECT_EQ(picture_signature_kind(head), kind) << head;
    EXPECT_EQ(recognise_picture(head), std::string(kind)) << head;
    // A kind without a MIME type here is still recognised as a picture above; the two answers
    // differ by design of the table.
    EXPECT_EQ(sniff_image_mime(head), mime) << head;
  }
  // Other bytes are no picture to either, a video's ISO brand and a sound's RIFF included.
  for (const std::string& other : {"\0\0\0\x20"
                                   "ftypisom\0\0\2\0isomiso2"s,
                                   "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0"s,
                                   "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01"s}) {
    EXPECT_EQ(picture_signature_kind(other), std::nullopt) << other;
    EXPECT_EQ(sniff_image_mime(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace zorvik::media
