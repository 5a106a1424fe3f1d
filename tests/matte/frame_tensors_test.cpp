// The pixel conversions around the recurrent step: half-precision bits, the byte tables, the
// split over worker threads and the two frame conversions.
#include "matte/frame_tensors.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace zorvik::matte {
namespace {

// The expected bits are written out by hand, so the conversion is checked against the binary16
// format itself and not against a second conversion.
TEST(FrameTensorsTest, HalfPrecisionRoundsToNearestEven) {
  struct Case {
    float value;
    std::uint16_t bits;
  };
  // 65504 is the largest finite half; 65520 lies midway between it and 65536, so the tie goes up
  // to infinity. At the small end 5.9604645e-8 is 2^-24, the smallest subnormal, 1e-8 is under
  // half of that and becomes zero, and 6.1035156e-5 is 2^-14, where normal numbers start.
  const Case cases[] = {
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {1.0f, 0x3C00},
      {0.5f, 0x3800},
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7C00},
      {1e-8f, 0x0000},
      {5.9604645e-8f, 0x0001},
      {6.1035156e-5f, 0x0400},
      {1.0f + 1.0f / 2048.0f, 0x3C00},  // a tie goes to the even mantissa
      {1.0f + 3.0f / 2048.0f, 0x3C02},  // and this tie rounds up to it
      {-2.0f, 0xC000},
      {std::numeric_limits<float>::infinity(), 0x7C00},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(f32_to_f16(item.value), item.bits) << item.value;
  }
  // NaN is unequal to itself, so it is tested with isnan, which leaves the exact NaN bits open.
  EXPECT_TRUE(std::isnan(f16_to_f32(f32_to_f16(std::numeric_limits<float>::quiet_NaN()))));
  EXPECT_EQ(f16_to_f32(0x0001), 5.9604645e-8f);
  // 0x3555 has exponent 13 and mantissa 341: (1 + 341/1024) / 4 = 0.33325195, the half nearest to
  // one third.
  EXPECT_EQ(f16_to_f32(0x3555), 0.33325195f);
}

TEST(FrameTensorsTest, ByteTablesGoBothWaysWithoutLoss) {
  const auto& in = byte_to_f16_table();
  const auto& out = f16_to_byte_table();
  EXPECT_EQ(in[0], 0x0000);
  EXPECT_EQ(in[255], 0x3C00);  // exactly 1.0
  // The reverse table is indexed by the raw 16 bits of a half, and the byte that made those bits
  // must come back.
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(out[in[n]], n);
  }
  EXPECT_EQ(out[f32_to_f16(1.5f)], 255);
  EXPECT_EQ(out[0x7E00], 0);  // NaN
  EXPECT_EQ(out[0xFC00], 0);  // minus infinity
  EXPECT_EQ(out[0x7C00], 255);
}

TEST(FrameTensorsTest, UnitValuesBecomeBytes) {
  EXPECT_EQ(unit_to_byte(1.5f), 255);
  EXPECT_EQ(unit_to_byte(-0.2f), 0);
  EXPECT_EQ(unit_to_byte(std::numeric_limits<float>::quiet_NaN()), 0);
  // Scaled by 255 and rounded to nearest: 127.5 gives 128, 63.75 gives 64 and 191.25 gives 191.
  EXPECT_EQ(unit_to_byte(0.5f), 128);
  EXPECT_EQ(unit_to_byte(0.25f), 64);
  EXPECT_EQ(unit_to_byte(0.75f), 191);
}

TEST(FrameTensorsTest, LargeFramesAreSplitOverAtMostFourWorkers) {
  struct Case {
    std::size_t pixels;
    unsigned processors;
    std::size_t chunk;
  };
  // The expected chunk is the pixel count divided by the workers, at most four, but not below
  // 65,536. 512 × 288 is 147,456 pixels: a quarter would be 36,864, so the floor applies and three
  // chunks result.
  const Case cases[] = {
      {256 * 256, 8, 65'536},     // one thread
      {258 * 256, 8, 65'536},     // two: 65,536 and 512
      {258 * 256, 1, 66'048},     // one processor: one thread
      {1920 * 1080, 8, 518'400},  // four
      {1920 * 1080, 0, 518'400},  // unknown counts as four
      {1920 * 1080, 3, 691'200},  // three
      {512 * 288, 8, 65'536},     // three, the last of 16,384
  };
  for (const auto& item : cases) {
    EXPECT_EQ(conversion_chunk_pixels(item.pixels, item.processors), item.chunk)
        << item.pixels << " on " << item.processors;
  }
}

TEST(FrameTensorsTest, FramesConvertToPlanesAndBackInBothPrecisions) {
  for (const bool f16 : {false, true}) {
    // 300,000 pixels exceed one 65,536-pixel chunk and 12 do not, so the large frame can be split
    // where there is more than one processor.
    for (const std::size_t pixels : {std::size_t{12}, std::size_t{300'000}}) {
      std::vector<std::uint8_t> rgb(3 * pixels);
      for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Neighbouring bytes differ (0, 7, 14, then 22, 29, 36), so swapped channels or a shifted
        // pixel show up.
        rgb[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 256);
      }
      FrameTensorBuffer planes;
      planes.assign(f16, 3 * pixels);
      rgb24_to_planar(rgb, planes);
      if (f16) {
        EXPECT_EQ(planes.f16()[0], byte_to_f16_table()[rgb[0]]);
        // The planes follow one another, red, green, blue: index pixels + 1 is the green of pixel
        // 1, which is byte 4 of the packed frame.
        EXPECT_EQ(planes.f16()[pixels + 1], byte_to_f16_table()[rgb[4]]);
      } else {
        EXPECT_EQ(planes.f32()[2 * pixels + 2], static_cast<float>(rgb[8]) * 0.003921569f);
      }
      FrameTensorBuffer alpha;
      alpha.assign(f16, pixels);
      for (std::size_t i = 0; i < pixels; ++i) {
        const float value = static_cast<float>(i % 5) / 4.0f;
        if (f16) {
          alpha.f16()[i] = f32_to_f16(value);
        } else {
          alpha.f32()[i] = value;
        }
      }
      std::vector<std::uint8_t> rgba;
      planar_to_rgba(planes, alpha, rgba);
      ASSERT_EQ(rgba.size(), 4 * pixels);
      // The step gives six samples of the small frame and seven of the large one, spread over its
      // length so that they reach into later chunks.
      for (std::size_t i = 0; i < pixels; i += pixels / 7 + 1) {
        EXPECT_EQ(rgba[4 * i], rgb[3 * i]) << i;
        EXPECT_EQ(rgba[4 * i + 1], rgb[3 * i + 1]) << i;
        EXPECT_EQ(rgba[4 * i + 2], rgb[3 * i + 2]) << i;
        EXPECT_EQ(rgba[4 * i + 3], unit_to_byte(static_cast<float>(i % 5) / 4.0f)) << i;
      }
    }
  }
  // The 32-bit constant makes 255 exactly 1.0.
  EXPECT_EQ(255.0f * 0.003921569f, 1.0f);
}

// One pixel with half-precision colour and 32-bit alpha: reading both buffers by the type of
// either one would give wrong bytes.
TEST(FrameTensorsTest, MixedElementTypesAreEachReadInTheirOwn) {
  FrameTensorBuffer fgr;
  fgr.assign(true, 3);
  fgr.f16()[0] = f32_to_f16(1.0f);
  fgr.f16()[1] = f32_to_f16(0.5f);
  fgr.f16()[2] = f32_to_f16(0.0f);
  FrameTensorBuffer pha;
  pha.assign(false, 1);
  pha.f32()[0] = 0.25f;
  std::vector<std::uint8_t> rgba;
  planar_to_rgba(fgr, pha, rgba);
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{255, 128, 0, 64}));
}

}  // namespace
}  // namespace zorvik::matte
