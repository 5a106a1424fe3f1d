/*
 * Checks the Base64 encoders against fixed texts and the two decoders against what they must take
 * or refuse. The strict decoder has to undo the standard encoder and turn down other spellings,
 * while the lenient one also reads wrapped, unpadded and URL-safe text. Both report refused text
 * as nullopt, which differs from the empty string that empty input gives.
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::core {
namespace {

TEST(Base64, EncodesPaddedToWholeGroups) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("a"), "YQ==");
  EXPECT_EQ(base64_encode("ab"), "YWI=");
  EXPECT_EQ(base64_encode("abc"), "YWJj");
  EXPECT_EQ(base64_encode("\x89PNG\r\n\x1A\n"), "iVBORw0KGgo=");
  // The 16 bits split into 111110, 111111 and 1111 filled up with 00, which are the digits 62, 63
  // and 60: "+", "/" and "8".
  EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, UrlSafeFormSwapsTheTwoSymbolsAndDropsPadding) {
  EXPECT_EQ(base64url_encode_unpadded(""), "");
  EXPECT_EQ(base64url_encode_unpadded("a"), "YQ");
  EXPECT_EQ(base64url_encode_unpadded("\xFB\xFF"), "-_8");
  // 32 bytes are 256 bits; at 6 bits a digit that takes 43 digits, the last one partly filled.
  EXPECT_EQ(base64url_encode_unpadded(std::string(32, '\xFF')).size(), 43U);
}

TEST(Base64, DecodesWhatTheEncoderMakesForEveryLength) {
  std::string bytes;
  // The check runs before the byte is added, so the lengths go from 0 to 259. As 37 is odd, i * 37
  // passes through all 256 byte values.
  for (int i = 0; i < 260; ++i) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes) << i;
    bytes.push_back(static_cast<char>(i * 37));
  }
}

TEST(Base64, RefusesTextAStandardEncoderDoesNotMake) {
  const std::string_view refused[] = {
      "iVBORw0KGg",    // not whole groups
      "iVBORw0K Ggo",  // white space inside
      " YWI",          // or at an end
      "YWI\n",
      "iVBORw0KGgp=",  // a set bit left over in the last digit
      "YR==",
      "iVBORw0KGgo=AAA",  // "=" before the end
      "A===",
      "====",
      "iVBORw0KGgo!",  // outside the alphabet
      "iVBO-w0_",      // the URL alphabet
      std::string_view("YQ\0=", 4),
  };
  for (const auto text : refused) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  }
  EXPECT_EQ(base64_decode(""), "");
}

TEST(Base64, LenientReadingTakesBothAlphabetsBreaksAndPaddingAnywhere) {
  const std::string bytes = "\xFB\xFF\xBFhello, audio";
  std::string wrapped = base64_encode(bytes);
  // The later position is filled first, so the insertion at 4 doesn't shift the place meant by 8.
  wrapped.insert(8, "\r\n");
  wrapped.insert(4, " =");
  EXPECT_EQ(base64_decode_lenient(wrapped), bytes);
  EXPECT_EQ(base64_decode_lenient("-_-_"), base64_decode("+/+/"));
  EXPECT_EQ(base64_decode_lenient("QQ"), "A") << "no padding: the leftover bits dropped";
  // One digit holds 6 bits, too few for a byte, so the result is empty and not a refusal.
  EXPECT_EQ(base64_decode_lenient("Q"), "");
  EXPECT_EQ(base64_decode_lenient(""), "");
  std::string long_text;
  for (int i = 0; i < 3; ++i) {
    // 57 bytes make 76 digits without padding, so each round adds one full line and its line
    // break.
    long_text += base64_encode(std::string(57, static_cast<char>('a' + i))) + "\n";
  }
  EXPECT_EQ(base64_decode_lenient(long_text),
            std::string(57, 'a') + std::string(57, 'b') + std::string(57, 'c'));
  // A tab is refused, although spaces and line breaks are skipped; so are a foreign symbol and a
  // zero byte.
  const std::string_view refused_texts[] = {"QU*J", "QUJD\tRA==", std::string_view("QQ\0", 3)};
  for (const std::string_view refused : refused_texts) {
    EXPECT_EQ(base64_decode_lenient(refused), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace zorvik::core
