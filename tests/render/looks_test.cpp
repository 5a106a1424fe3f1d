// Colour: the shared colour operations, the adjustment chain, the built-in looks' tables, the
// `.cube` reader and the look import, and a look file imported from `.cube` rendered the way
// ffmpeg's own lut3d colours the same picture.
#include "render/looks.hpp"
#include "core/read_file.hpp"
#include "media/colour_space.hpp"
#include "render/cube_lut.hpp"
#include "render/look_colour.hpp"
#include "render/look_import.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::RenderTest;

// Follows a colour look from `.cube` text to rendered frames. The helpers here write cube text
// from a colour function; parse_cube turns such text into a table, which the tests sample,
// preview, blend by strength or import as a stored copy. build_look_cube writes the table a render
// needs, and color_adjust_chain puts that file's path into the filter text. Refusals are compared
// by code and full message, so rewording one breaks a test. The last test takes the whole path,
// from import through media_render to decoded pixels.
void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A cube of `size` points per axis whose every entry is `map` of its grid colour.
std::string cube_text(std::uint32_t size, Rgb (*map)(const Rgb&)) {
  std::string text = fmt::format("TITLE \"test\"\nLUT_3D_SIZE {}\n", size);
  // Dividing by size - 1 puts the last grid point at exactly 1; a size of 1 would divide zero by
  // zero. Being a double, it also keeps r / step from being integer division.
  const double step = size - 1;
  // Red must run fastest and blue slowest, as the `.cube` format orders its entries: entry r +
  // size * (g + size * b).
  for (std::uint32_t b = 0; b < size; ++b) {
    for (std::uint32_t g = 0; g < size; ++g) {
      for (std::uint32_t r = 0; r < size; ++r) {
        const Rgb out = map({r / step, g / step, b / step});
        text += fmt::format("{:.6f} {:.6f} {:.6f}\n", out.r, out.g, out.b);
      }
    }
  }
  return text;
}

Rgb identity(const Rgb& c) {
  return c;
}

// Channels rotated and darkened: far from the identity everywhere.
Rgb rotated(const Rgb& c) {
  // Each channel has its own formula, so a mix-up of axes shows: red (1, 0, 0) becomes (0, 0, 1),
  // while green (0, 1, 0) becomes (0.9, 0, 0).
  return {c.g * 0.9, c.b, c.r * c.r};
}

TEST(LookColour, SharedOperations) {
  // The second argument is the knee: 0.8 comes back unchanged, 0.9 is lifted to about 0.938 and
  // 1.0 stays at 1.0, so the curve meets the untouched range without a jump.
  const Rgb shoulder = highlight_shoulder({0.8, 0.9, 1.0}, 0.8);
  EXPECT_DOUBLE_EQ(shoulder.r, 0.8);
  EXPECT_NEAR(shoulder.g, 0.9380, 0.0001);
  EXPECT_NEAR(shoulder.b, 1.0, 1e-12);
  EXPECT_EQ(highlight_shoulder({0.5, 0.1, 0.79}, 0.8), (Rgb{0.5, 0.1, 0.79}));

  const Rgb shadow{-0.1, 0.05, 0.2};
  const Rgb highlight{0.3, -0.2, 0.1};
  // Black takes the whole shadow tint, including the negative red: the result is not clamped here.
  EXPECT_EQ(split_tone({0, 0, 0}, shadow, highlight, 1), shadow);
  // White takes the whole highlight tint, again unclamped: 1 + 0.3 = 1.3 and 1 - 0.2 = 0.8.
  const Rgb white = split_tone({1, 1, 1}, shadow, highlight, 1);
  EXPECT_NEAR(white.r, 1.3, 1e-12);
  EXPECT_NEAR(white.g, 0.8, 1e-12);
  EXPECT_NEAR(white.b, 1.1, 1e-12);

  // A 2-point table at half strength: every corner halfway towards its own coordinate.
  CubeLut table{.size = 2, .entries = std::vector<Rgb>(8, Rgb{0.5, 0.5, 0.5})};
  const CubeLut half = blend_lut_strength(table, 0.5);
  EXPECT_EQ(half.entries[0], (Rgb{0.25, 0.25, 0.25}));
  // Entry 1 is the red corner (1, 0, 0), because red runs fastest: (1 + 0.5) / 2 = 0.75 for red
  // and (0 + 0.5) / 2 = 0.25 for the others.
  EXPECT_EQ(half.entries[1], (Rgb{0.75, 0.25, 0.25}));
  EXPECT_EQ(half.entries[7], (Rgb{0.75, 0.75, 0.75}));
  // A strength that is not a number leaves the table as it was, which is the same as full
  // strength.
  EXPECT_EQ(blend_lut_strength(table, NAN).entries, table.entries);

  const Hsv red = rgb_to_hsv({1, 0, 0});
  EXPECT_EQ(red.h, 0);
  EXPECT_EQ(red.s, 1);
  // Hue is in degrees, so pure blue is 240.
  EXPECT_EQ(rgb_to_hsv({0, 0, 1}).h, 240);
  EXPECT_EQ(rgb_to_hsv({0.4, 0.4, 0.4}).s, 0);
  EXPECT_GT(skin_weight({0.85, 0.62, 0.5}), 0.9);
  EXPECT_EQ(skin_weight({0, 0, 1}), 0);
}

TEST(Looks, AdjustmentChain) {
  // Each call starts from a default ColorAdjust, so the expected text shows the effect of that one
  // change. The optional path is the look file to be named in the lut3d filter.
  const auto chain = [](auto change, std::optional<fs::path> lut = std::nullopt) {
    ColorAdjust color;
    change(color);
    return color_adjust_chain(color, lut);
  };
  // Neutral settings give empty text, not an eq filter with neutral values.
  EXPECT_EQ(chain([](ColorAdjust&) {}), "");
  // 10 * 0.0015 = 0.015. Once one eq value is needed, the other two are written at their neutral
  // 1.
  EXPECT_EQ(chain([](ColorAdjust& c) { c.brightness = 10; }),
            "eq=brightness=0.015:contrast=1:saturation=1");
  // The lowest contrast still keeps 0.6 of the range, whereas the lowest saturation below goes
  // right down to 0, a grey picture.
  EXPECT_EQ(chain([](ColorAdjust& c) { c.contrast = -100; }),
            "eq=brightness=0:contrast=0.6:saturation=1");
  EXPECT_EQ(chain([](ColorAdjust& c) { c.saturation = -100; }),
            "eq=brightness=0:contrast=1:saturation=0");
  // Red and blue move by the same amount in opposite directions, 0.0012 per step: 50 gives 0.06
  // and -100 gives 0.12 the other way.
  EXPECT_EQ(chain([](ColorAdjust& c) { c.temperature = 50; }), "colorchannelmixer=rr=1.06:bb=0.94");
  EXPECT_EQ(chain([](ColorAdjust& c) { c.temperature = -100; }),
            "colorchannelmixer=rr=0.88:bb=1.12");
  // Fixes the order as well as the values: the film curve, then sharpening, then the vignette, so
  // the darkened edges are not sharpened afterwards.
  EXPECT_EQ(chain([](ColorAdjust& c) {
              c.film = true;
              c.sharpness = 50;
              c.vignette = true;
            }),
            "curves=all='0/0.06 0.25/0.24 0.5/0.5 0.75/0.77 1/0.94',unsharp=5:5:0.6:5:5:0,"
            "vignette=angle=0.65");
  // The extras of "vhs" follow its strength but do not vanish: a tenth of the full shift of 3 is
  // 0.3, yet 1 is written. The blur stays at 0.6.
  EXPECT_EQ(chain(
                [](ColorAdjust& c) {
                  c.look = "vhs";
                  c.strength = 10;
                },
                fs::path("/w/look.cube")),
            "lut3d=file=/w/look.cube:interp=tetrahedral,chromashift=cbh=1:crh=-1,gblur=sigma=0.6,"
            "noise=c0s=1:c0f=t+u");
  // Without a look file no lut3d is written, but the extras remain. Grain together with "vhs"
  // gives a single noise filter, not two.
  EXPECT_EQ(chain([](ColorAdjust& c) {
              c.look = "vhs";
              c.grain = true;
            }),
            "chromashift=cbh=3:crh=-3,gblur=sigma=0.6,noise=c0s=9:c0f=t+u");
  // Strength 0 switches the look off; a look file wins over "vhs" and brings no extras.
  EXPECT_EQ(chain(
                [](ColorAdjust& c) {
                  c.look = "vhs";
                  c.strength = 0;
                },
                fs::path("/w/look.cube")),
            "");
  EXPECT_EQ(chain(
                [](ColorAdjust& c) {
                  c.look = "vhs";
                  // This path does not reach the chain; the one passed as the second argument
                  // does.
                  c.lut_file = "/u/film.cube";
                },
                fs::path("/w/look.cube")),
            "lut3d=file=/w/look.cube:interp=tetrahedral");
}

TEST(Looks, BuiltInTables) {
  for (const char* name :
       {"glow", "peach", "teal_orange", "vhs", "night", "moody", "golden", "airy"}) {
    const auto cube = built_in_look(name);
    ASSERT_TRUE(cube) << name;
    ASSERT_EQ(cube->size, 33u);
    // 33 * 33 * 33 = 35937 entries.
    ASSERT_EQ(cube->entries.size(), 35937u);
    for (const auto& entry : cube->entries) {
      // Tints can push a colour outside 0 to 1, so each table has to be brought back into range
      // before it is returned. An entry that is not a number fails here too, since its comparisons
      // are false.
      ASSERT_TRUE(entry.r >= 0 && entry.r <= 1 && entry.g >= 0 && entry.g <= 1 && entry.b >= 0 &&
                  entry.b <= 1)
          << name;
    }
  }
  EXPECT_FALSE(built_in_look("sepia"));
  // Black through "vhs": the shadow tint in full, then 0.85·c + 0.07.
  const auto vhs = built_in_look("vhs");
  // Working back, (0.0598 - 0.07) / 0.85 = -0.012: the tinted red is below zero when the lift is
  // applied. Clamping before the lift would give 0.07 instead.
  EXPECT_NEAR(vhs->entries.front().r, 0.0598, 1e-9);
  EXPECT_NEAR(vhs->entries.front().g, 0.087, 1e-9);
  EXPECT_NEAR(vhs->entries.front().b, 0.0802, 1e-9);
  // White through "glow" stays white.
  EXPECT_NEAR(built_in_look("glow")->entries.back().g, 1.0, 1e-9);
}

TEST_F(RenderTest, LookCubeFilesAndTheirFailures) {
  const fs::path work = dir() / "work";
  ColorAdjust color;
  color.look = "moody";
  color.strength = 50;
  auto written = build_look_cube(color, work, project());
  // Two levels: the outer result says whether the call succeeded, the inner optional whether a
  // file was needed at all.
  ASSERT_TRUE(written && *written) << written.error().message;
  EXPECT_EQ(**written, work / "look.cube");
  const auto text = core::read_file(**written, 64 * 1024 * 1024);
  ASSERT_TRUE(text);
  EXPECT_TRUE(
      text->starts_with("TITLE \"zorvik look\"\nLUT_3D_SIZE 33\nDOMAIN_MIN 0 0 0\n"
                        "DOMAIN_MAX 1 1 1\n"));
  const auto read = parse_cube(*text);
  ASSERT_TRUE(read) << read.error();
  // Half strength: every entry halfway between the identity and the look.
  const CubeLut expected = blend_lut_strength(*built_in_look("moody"), 0.5);
  // A stride of 997 checks 37 of the 35937 entries. It is not a multiple of 33, so the samples
  // move along the red axis too instead of staying in one column.
  for (std::size_t i = 0; i < expected.entries.size(); i += 997) {
    EXPECT_NEAR(read->entries[i].r, expected.entries[i].r, 0.000001);
    EXPECT_NEAR(read->entries[i].b, expected.entries[i].b, 0.000001);
  }

  color.strength = 0;
  // Strength 0 is a success without a file, and the work folder is not even created.
  EXPECT_EQ(build_look_cube(color, dir() / "none", project()).value(), std::nullopt);
  EXPECT_FALSE(fs::exists(dir() / "none"));

  struct Case {
    std::function<void(ColorAdjust&)> change;
    const char* code;
    std::string message;
  };
  const fs::path exact = dir() / "exact.cube";
  const fs::path over = dir() / "over.cube";
  { std::ofstream(exact) << ""; }
  // resize_file fills the new length with zero bytes, so this file passes the size limit and is
  // then refused for its content.
  fs::resize_file(exact, 16 * 1024 * 1024);
  { std::ofstream(over) << ""; }
  fs::resize_file(over, 16 * 1024 * 1024 + 1);
  const Case cases[] = {
      {[](ColorAdjust& c) { c.look = "sepia"; }, "invalid_edl",
       "แผนการตัดต่อไม่ถูกต้อง: ไม่รู้จักโทนสี sepia"},
      {[&](ColorAdjust& c) { c.lut_file = (dir() / "gone.cube").string(); }, "not_found",
       "ไม่พบไฟล์สี: " + (dir() / "gone.cube").string() + " (นำเข้าใหม่ที่ ตกแต่ง → สี)"},
      // Exactly 16 MiB is read (and refused by the reader); one byte more is not read at all.
      {[&](ColorAdjust& c) { c.lut_file = exact.string(); }, "invalid_request",
       "ไฟล์สีนี้อ่านไม่ได้: มีบรรทัดที่ไม่ใช่ตัวเลข"},
      {[&](ColorAdjust& c) { c.lut_file = over.string(); }, "invalid_request", "ไฟล์สีใหญ่เกินไป"},
  };
  for (const auto& c : cases) {
    ColorAdjust adjust;
    c.change(adjust);
    // The work folder already holds look.cube from the half-strength build above; a failure must
    // be reported all the same.
    const auto failed = build_look_cube(adjust, work, project());
    ASSERT_FALSE(failed) << c.message;
    EXPECT_STREQ(failed.error().code, c.code);
    EXPECT_EQ(failed.error().message, c.message);
  }
}

TEST(CubeReader, ReadsAndRefuses) {
  // The eight corners of a 2-point cube, red fastest. The first line is 6 characters long, so
  // substr(6) below drops black and leaves seven colours.
  const std::string eight = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  // Keywords are read in either case, comments are skipped, and a 1D input range of 0 to 1 does
  // not make the file a 1D table.
  const auto read = parse_cube(
      "# a comment\nTitle \"x\"\nlut_3d_size 2\nDOMAIN_MAX 1.0 1.0 1.0\n"
      "LUT_1D_INPUT_RANGE 0 1\n" +
      eight);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->size, 2u);
  EXPECT_EQ(read->entries[1], (Rgb{1, 0, 0}));
  // Colours before the size line, and 1.2 kept as 1.
  const auto early = parse_cube("1.2 0 0\n" + eight.substr(6) + "LUT_3D_SIZE 2\n");
  // The size may come last, so the number of colours can only be checked at the end of the text.
  // 1.2 is within the tolerated overshoot, while 1.6 is refused below.
  ASSERT_TRUE(early) << early.error();
  EXPECT_EQ(early->entries[0], (Rgb{1, 0, 0}));

  struct Case {
    std::string text;
    std::string message;
  };
  // A bad size, domain or 1D line is refused for itself, before missing colours or a missing size
  // line are reported. The start of a line decides its message: "0.5 x 0.5" counts as a colour
  // line with a wrong number of values, "*0.5" as a line that is not a number. Too few and too
  // many colours have separate messages.
  const Case cases[] = {
      {"LUT_3D_SIZE 66\n", "ขนาด LUT 66 ใหญ่หรือเล็กเกินไป (รองรับ 2–65)"},
      {"LUT_3D_SIZE 1\n", "ขนาด LUT 1 ใหญ่หรือเล็กเกินไป (รองรับ 2–65)"},
      {"LUT_3D_SIZE -2\n", "ไฟล์สีนี้อ่านไม่ได้: ขนาด LUT_3D_SIZE ไม่ถูกต้อง"},
      {"LUT_3D_SIZE\n", "ไฟล์สีนี้อ่านไม่ได้: ขนาด LUT_3D_SIZE ไม่ถูกต้อง"},
      {"LUT_3D_SIZE 2\nLUT_3D_SIZE 2\n", "ไฟล์สีนี้อ่านไม่ได้: มี LUT_3D_SIZE ซ้ำ"},
      {"LUT_1D_SIZE 16\n", "ไฟล์นี้เป็น LUT แบบ 1D · ใช้ได้เฉพาะ 3D LUT (.cube)"},
      {"DOMAIN_MAX 255 255 255\n", "รองรับเฉพาะไฟล์สีช่วง 0–1 (DOMAIN 0 0 0 ถึง 1 1 1)"},
      {"LUT_3D_INPUT_RANGE 0 255\n", "รองรับเฉพาะไฟล์สีช่วง 0–1 (DOMAIN 0 0 0 ถึง 1 1 1)"},
      {"LUT_3D_SIZE 2\n1.6 0 0\n", "ไฟล์สีนี้อ่านไม่ได้: ค่าสีอยู่นอกช่วง"},
      {"LUT_3D_SIZE 2\n0.5 0.5\n", "ไฟล์สีนี้อ่านไม่ได้: บรรทัดสีต้องมี 3 ค่า"},
      {"LUT_3D_SIZE 2\n0.5 0.5 0.5 0.5\n", "ไฟล์สีนี้อ่านไม่ได้: บรรทัดสีต้องมี 3 ค่า"},
      {"LUT_3D_SIZE 2\n0.5 x 0.5\n", "ไฟล์สีนี้อ่านไม่ได้: บรรทัดสีต้องมี 3 ค่า"},
      {"LUT_3D_SIZE 2\n*0.5\n", "ไฟล์สีนี้อ่านไม่ได้: มีบรรทัดที่ไม่ใช่ตัวเลข"},
      {"LUT_3D_SIZE 2\n" + eight.substr(6), "ไฟล์สีนี้อ่านไม่ได้: ค่าสีไม่ครบ (มี 7 ต้องมี 8)"},
      {"LUT_3D_SIZE 2\n" + eight + "0 0 0\n", "ไฟล์สีนี้อ่านไม่ได้: จำนวนค่าสีเกินขนาดที่บอกไว้"},
      {eight, "ไฟล์สีนี้อ่านไม่ได้: ไม่พบ LUT_3D_SIZE"},
  };
  for (const auto& c : cases) {
    const auto refused = parse_cube(c.text);
    ASSERT_FALSE(refused) << c.text;
    EXPECT_EQ(refused.error(), c.message) << c.text;
  }
}

TEST(CubeReader, SamplingAndPreview) {
  const auto cube = parse_cube(cube_text(5, identity));
  ASSERT_TRUE(cube);
  // 0.3 and 0.71 lie between the grid points 0.25, 0.5 and 0.75, so this tests interpolation; 1.4
  // is held at the edge of the cube.
  const Rgb sampled = cube_sample(*cube, {0.3, 0.71, 1.4});
  EXPECT_NEAR(sampled.r, 0.3, 1e-9);
  EXPECT_NEAR(sampled.g, 0.71, 1e-9);
  EXPECT_NEAR(sampled.b, 1.0, 1e-9);
  const LookPreview preview = look_preview(*cube);
  ASSERT_EQ(preview.table.size(), 3u);
  for (const auto& curve : preview.table) {
    ASSERT_EQ(curve.size(), 17u);
    for (std::size_t i = 0; i < 17; ++i) {
      // i / 16 needs at most four decimals, so the tolerance of half a unit in the fourth accepts
      // values rounded to that many.
      EXPECT_NEAR(curve[i], static_cast<double>(i) / 16, 0.00005);
    }
  }
  // Four rows of five, for red, green, blue and alpha, with the constant offset last in each row.
  // The comparison is exact, so an identity cube may leave no small residue.
  const std::vector<double> identity_matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                            0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(preview.matrix, identity_matrix);
}

TEST_F(RenderTest, ImportStoresOneCopyPerContent) {
  const fs::path looks = dir() / "looks";
  const std::string text = cube_text(3, rotated);
  // The ending is accepted in capitals, and the look's name is the file name without it.
  write_text(dir() / "Film Look.CUBE", text);
  write_text(dir() / "again.cube", text);
  const auto first = lut_import_task(dir() / "Film Look.CUBE", looks);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->name, "Film Look");
  EXPECT_EQ(first->id.size(), 32u);
  EXPECT_EQ(first->size, 3u);
  EXPECT_EQ(first->path, (looks / (first->id + ".cube")).string());
  EXPECT_EQ(core::read_file(first->path, 64 * 1024 * 1024).value(), text);
  EXPECT_EQ(first->preview.table.size(), 3u);
  EXPECT_EQ(first->preview.table[2].size(), 17u);
  EXPECT_EQ(first->preview.matrix.size(), 20u);
  const auto second = lut_import_task(dir() / "again.cube", looks);
  ASSERT_TRUE(second);
  // The id depends on the content alone: the same text under another file name gets the same id
  // and path, but keeps its own display name.
  EXPECT_EQ(second->id, first->id);
  EXPECT_EQ(second->path, first->path);
  EXPECT_EQ(second->name, "again");
  // The copy and nothing else: no temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(looks), fs::directory_iterator()), 1);

  // The content is valid here, so only the file's ending can cause the refusal.
  write_text(dir() / "look.txt", text);
  write_text(dir() / "bad.cube", "LUT_3D_SIZE 2\n");
  const fs::path big = dir() / "big.cube";
  { std::ofstream(big) << ""; }
  fs::resize_file(big, 16 * 1024 * 1024 + 1);
  const std::pair<fs::path, std::pair<const char*, std::string>> failures[] = {
      {dir() / "look.txt", {"invalid_request", "เลือกไฟล์ .cube"}},
      {dir() / "gone.cube", {"not_found", "ไม่พบไฟล์"}},
      {big, {"invalid_request", "ไฟล์สีใหญ่เกินไป (เกิน 16 MB)"}},
      {dir() / "bad.cube", {"invalid_request", "ไฟล์สีนี้อ่านไม่ได้: ค่าสีไม่ครบ (มี 0 ต้องมี 8)"}},
  };
  for (const auto& [file, expected] : failures) {
    const auto refused = lut_import_task(file, dir() / "elsewhere");
    ASSERT_FALSE(refused) << file;
    EXPECT_STREQ(refused.error().code, expected.first);
    EXPECT_EQ(refused.error().message, expected.second);
  }
  // A refused import must not leave even an empty folder, so the checks have to come before the
  // folder is created.
  EXPECT_FALSE(fs::exists(dir() / "elsewhere"));
}

TEST_F(RenderTest, ImportedLookColoursAsLut3dDoes) {
  const auto clip = media::testing::make_clip(
      dir() / "source.mp4", {.width = 160, .height = 90, .seconds = 1, .rate = 25});
  write_text(dir() / "rotate.cube", cube_text(9, rotated));
  // The command's look import keeps the copy in the data folder's "looks".
  const auto imported = color_lut_import(dir() / "rotate.cube");
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(fs::path(imported->path).parent_path().filename(), "looks");
  EXPECT_TRUE(imported->path.starts_with((dir() / "data").string())) << imported->path;

  // Renders the same clip with or without the look. The name goes into both the output file and
  // the job id, which keeps the two renders apart.
  const auto render = [&](std::optional<std::string> lut, const std::string& name) {
    Edl edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}}, 160, 90, 25);
    edl.audio.loudnorm = false;
    // High quality keeps encoding loss small, so the differences measured below come mainly from
    // the colours.
    edl.output.quality = OutputQuality::high;
    if (lut) {
      edl.output.color = ColorAdjust{};
      edl.output.color->lut_file = *lut;
    }
    const fs::path out = project() / (name + ".mp4");
    const auto result = media_render(
        MediaRenderRequest{
            .project_dir = project().string(),
            .edl = std::move(edl),
            .out_path = out.string(),
            .options = RenderOptions{.quality = RenderQuality::final, .keep_temp = false},
            .job_id = "render-" + name},
        project(), testing::job_context("render-" + name));
    // EXPECT, because an ASSERT returns without a value and would not compile in a lambda that
    // returns the frames.
    EXPECT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
    return testing::decode_rgb(out);
  };
  const auto looked = render(imported->path, "looked");
  const auto plain = render(std::nullopt, "plain");
  // ffmpeg's own lut3d over the same picture, converted from the untagged SD clip's BT.601 as the
  // render converts it.
  const fs::path reference = dir() / "reference.mp4";
  // The table is applied before the conversion to BT.709. The other way round it would be given
  // different colours, and the reference would no longer match.
  media::testing::run_real_ffmpeg(
      {"-i", clip.string(), "-t", "1", "-vf",
       "lut3d=file=" + (dir() / "rotate.cube").string() + ":interp=tetrahedral," +
           media::bt709_video_filter(media::VideoColour{.matrix = "bt601", .range = "tv"}),
       "-c:v", "libx264", "-crf", "12", "-pix_fmt", "yuv420p", "-an", reference.string()});
  const auto expected = testing::decode_rgb(reference);
  // 1 s at 25 frames a second; the last frame compared below is index 24.
  ASSERT_EQ(looked.count(), 25u);
  ASSERT_GE(expected.count(), 25u);
  for (const std::size_t frame : {0u, 12u, 24u}) {
    EXPECT_LT(looked.difference(expected, frame), 4) << frame;
    // The plain render is the control: it shows that the look changes the picture far more than
    // the difference of 4 allowed against the reference.
    EXPECT_GT(looked.difference(plain, frame), 20) << frame;
  }
}

}  // namespace
}  // namespace zorvik::render
