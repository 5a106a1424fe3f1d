// Caption detection on colour stacks drawn in the test: "lettering" is a run of vertical strokes
// across a band of rows, moved sideways when the caption's text changes.
#include "reference/frames/caption_band.hpp"
#include "reference/frames/palette.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zorvik::reference {
namespace {

struct Lettering {
  std::size_t top = 120;  // rows top..bottom inclusive
  std::size_t bottom = 131;
  Rgb fill{255, 255, 255};
  Rgb edge{0, 0, 0};
  // Across columns 40..215: `fill_px` pixels of fill, then `edge_px` of edge.
  std::size_t fill_px = 2;
  std::size_t edge_px = 2;
  // Per frame the text (the pattern moved by two pixels per step), or none.
  std::vector<std::optional<int>> phases;
};

RgbFrames draw(std::uint32_t width, std::uint32_t height, Rgb background, const Lettering& text) {
  RgbFrames rgb;
  rgb.width = width;
  rgb.height = height;
  for (std::size_t f = 0; f < text.phases.size(); ++f) {
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        Rgb px = background;
        const auto& phase = text.phases[f];
        if (phase && y >= text.top && y <= text.bottom && x >= 40 && x < 216) {
          const std::size_t shifted = x + static_cast<std::size_t>(*phase) * 2;
          px = shifted % (text.fill_px + text.edge_px) < text.fill_px ? text.fill : text.edge;
        }
        rgb.data.push_back(static_cast<char>(px.r));
        rgb.data.push_back(static_cast<char>(px.g));
        rgb.data.push_back(static_cast<char>(px.b));
      }
    }
    rgb.times.push_back(static_cast<double>(f) / 4);
  }
  return rgb;
}

// Text that changes every `every` frames, shown in all `frames` frames.
std::vector<std::optional<int>> changing(std::size_t frames, std::size_t every) {
  std::vector<std::optional<int>> phases;
  for (std::size_t f = 0; f < frames; ++f) {
    phases.emplace_back(static_cast<int>((f / every) % 2));
  }
  return phases;
}

TEST(CaptionBand, ChangingCaptionsAtTheBottomWithAStroke) {
  const Rgb grey{140, 140, 140};
  const auto stats =
      detect_caption_band(draw(256, 144, grey, {.phases = changing(20, 1)}), 1920, 1080);
  EXPECT_TRUE(stats.found);
  EXPECT_EQ(stats.position, "bottom");
  EXPECT_EQ(stats.band_top, 0.83);      // 120 / 144
  EXPECT_EQ(stats.band_bottom, 0.92);   // 132 / 144
  EXPECT_EQ(stats.line_height, 0.083);  // 12 / 144, three decimals
  EXPECT_EQ(stats.size, 164u);          // 1080 × 12/144 / 0.55 × 1080 / 1080
  EXPECT_EQ(stats.text_color, "#FFFFFF");
  EXPECT_EQ(stats.outline, "stroke");
  EXPECT_EQ(stats.outline_color, "#000000");
  EXPECT_EQ(stats.box_color, std::nullopt);
  EXPECT_EQ(stats.coverage, 1);
  EXPECT_EQ(stats.confidence, Confidence::medium);
}

TEST(CaptionBand, LogosTooFewFramesMarginsAndPlacement) {
  const Rgb grey{140, 140, 140};
  // A logo that never changes scores 0.25: found, with low confidence.
  const auto logo =
      detect_caption_band(draw(256, 144, grey, {.phases = changing(20, 100)}), 1920, 1080);
  EXPECT_TRUE(logo.found);
  EXPECT_EQ(logo.confidence, Confidence::low);

  // Text changing in every pair of the 60 % of frames that show it.
  std::vector<std::optional<int>> some;
  for (std::size_t f = 0; f < 20; ++f) {
    some.push_back(f < 12 ? std::optional<int>(static_cast<int>(f % 2)) : std::nullopt);
  }
  const auto partly = detect_caption_band(draw(256, 144, grey, {.phases = some}), 1920, 1080);
  EXPECT_TRUE(partly.found);
  EXPECT_EQ(partly.coverage, 0.6);
  EXPECT_EQ(partly.confidence, Confidence::medium);

  const CaptionStats none;
  const auto two = detect_caption_band(draw(256, 144, grey, {.phases = changing(2, 1)}), 1, 1);
  EXPECT_FALSE(two.found);
  EXPECT_EQ(two.position, "bottom");
  EXPECT_EQ(two.outline, "none");
  EXPECT_EQ(two.text_color, "");
  EXPECT_FALSE(detect_caption_band(
                   draw(256, 15, grey, {.top = 4, .bottom = 10, .phases = changing(20, 1)}), 1, 1)
                   .found);
  // Lettering only within the top margin (ceil(0.03 × 144) = 5 rows).
  EXPECT_FALSE(detect_caption_band(
                   draw(256, 144, grey, {.top = 0, .bottom = 4, .phases = changing(20, 1)}), 1, 1)
                   .found);

  // Centres at exactly 0.33 and 0.64 of a 100-row frame.
  const auto middle = detect_caption_band(
      draw(256, 100, grey, {.top = 28, .bottom = 37, .phases = changing(20, 1)}), 1, 1);
  EXPECT_EQ(middle.center_y, 0.33);
  EXPECT_EQ(middle.position, "middle");
  const auto lower = detect_caption_band(
      draw(256, 100, grey, {.top = 59, .bottom = 68, .phases = changing(20, 1)}), 1, 2000);
  EXPECT_EQ(lower.center_y, 0.64);
  EXPECT_EQ(lower.position, "bottom");
  EXPECT_EQ(lower.size, 200u);  // clamped: a tall, narrow source
}

TEST(CaptionBand, BoxAndUnknownOutlines) {
  // Dark strokes on a light box filling most of the band: the box's colour is the "text".
  const auto boxed = detect_caption_band(draw(256, 144, Rgb{90, 90, 90},
                                              {.fill = Rgb{235, 235, 235},
                                               .edge = Rgb{10, 10, 10},
                                               .fill_px = 6,
                                               .phases = changing(20, 1)}),
                                         1920, 1080);
  ASSERT_TRUE(boxed.found);
  EXPECT_EQ(boxed.outline, "box");
  EXPECT_EQ(boxed.box_color, "#EBEBEB");
  EXPECT_EQ(boxed.outline_color, std::nullopt);

  // White lettering straight on a dark picture, no stroke.
  const Rgb dark{20, 20, 20};
  const auto plain = detect_caption_band(
      draw(256, 144, dark, {.edge = dark, .phases = changing(20, 1)}), 1920, 1080);
  ASSERT_TRUE(plain.found);
  EXPECT_EQ(plain.outline, "unknown");
}

TEST(DominantColor, FullestBinWithItsNeighbours) {
  EXPECT_EQ(dominant_color({}), std::nullopt);
  // Two bins of one sample each: the smaller key wins, and its neighbour joins the mean.
  const std::vector<Rgb> tie{{16, 0, 0}, {8, 0, 0}};
  EXPECT_EQ(dominant_color(tie), (Rgb{12, 0, 0}));
  const std::vector<Rgb> apart{{200, 0, 0}, {200, 0, 0}, {0, 0, 200}};
  EXPECT_EQ(dominant_color(apart), (Rgb{200, 0, 0}));
}

TEST(Palette, MedianCutKMeansAndMerge) {
  const auto solid = [](std::vector<Rgb> colours) {
    RgbFrames rgb;
    rgb.width = 10;
    rgb.height = 10;
    for (const Rgb& colour : colours) {
      for (int p = 0; p < 100; ++p) {
        rgb.data.push_back(static_cast<char>(colour.r));
        rgb.data.push_back(static_cast<char>(colour.g));
        rgb.data.push_back(static_cast<char>(colour.b));
      }
    }
    return rgb;
  };
  const auto one = extract_palette(solid({{10, 120, 200}}));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].hex, "#0A78C8");
  EXPECT_EQ(one[0].share, 1.0);

  const auto two = extract_palette(solid({{200, 0, 0}, {0, 0, 200}}));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].share, 0.5);
  EXPECT_EQ(two[1].share, 0.5);

  // 100,100,100 and 105,105,105 (8.7 apart) end as one colour, the larger one's.
  const auto merged =
      extract_palette(solid({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {105, 105, 105}}));
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].hex, "#646464");
  EXPECT_EQ(merged[0].share, 1.0);

  EXPECT_TRUE(extract_palette(RgbFrames{}).empty());
}

}  // namespace
}  // namespace zorvik::reference
