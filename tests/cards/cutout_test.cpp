// The cut-out picture work on small buffers, the mascot's background removal and the photo
// cut-out through a tiny matting model, with the real ffmpeg.
#include "animation/cutout/cutout_image.hpp"
#include "animation/cutout/mascot_picture.hpp"
#include "animation/cutout/photo_cutout.hpp"
#include "cards/cards_test_support.hpp"
#include "core/program_files.hpp"
#include "core/temp_output.hpp"
#include "matte/tiny_onnx.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using cards::testing::CardsTest;

// A W × H buffer of one colour.
Rgba filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> colour) {
  Rgba out;
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    out.insert(out.end(), colour.begin(), colour.end());
  }
  return out;
}

void paint(Rgba& rgba, std::uint32_t w, CropBox box, std::array<std::uint8_t, 4> colour) {
  for (std::uint32_t y = box.y0; y < box.y1; ++y) {
    for (std::uint32_t x = box.x0; x < box.x1; ++x) {
      std::copy(colour.begin(), colour.end(), rgba.begin() + (std::size_t{y} * w + x) * 4);
    }
  }
}

std::uint8_t alpha_at(const Rgba& rgba, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
  return rgba[(std::size_t{y} * w + x) * 4 + 3];
}

TEST(CutoutImage, WorkingSizes) {
  struct Case {
    std::uint32_t w, h, cap;
    WorkSize want;
  };
  const Case cases[] = {
      {4000, 3000, 1280, {1280, 960}},
      {1001, 1001, 1280, {1000, 1000}},
      {999, 500, 1280, {998, 500}},
      {3000, 2000, 256, {256, 170}},
      {3000, 2000, 1024, {1024, 682}},
      {15, 400, 256, {10, 256}},
      {1, 1, 256, {2, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(working_size(c.w, c.h, c.cap), c.want) << c.w << "x" << c.h;
  }
  EXPECT_FLOAT_EQ(cutout_downsample_ratio(1000), 0.4f);
  EXPECT_FLOAT_EQ(cutout_downsample_ratio(998), 512.0f / 998.0f);
  EXPECT_FLOAT_EQ(cutout_downsample_ratio(300), 1.0f);
}

TEST(CutoutImage, AlphaCleanupBoxAndFade) {
  Rgba four = {0, 0, 0, 47, 0, 0, 0, 48, 0, 0, 0, 128, 0, 0, 0, 129};
  EXPECT_DOUBLE_EQ(alpha_cleanup_coverage(four), 0.25);
  EXPECT_EQ((std::vector<int>{four[3], four[7], four[11], four[15]}),
            (std::vector<int>{0, 48, 128, 129}));

  Rgba clear = filled(10, 10, {0, 0, 0, 0});
  EXPECT_EQ(alpha_bounding_box(clear, 10, 10), std::nullopt);
  clear[(7 * 10 + 5) * 4 + 3] = 1;
  EXPECT_EQ(alpha_bounding_box(clear, 10, 10), (CropBox{5, 7, 6, 8}));

  Rgba column = filled(1, 10, {0, 0, 0, 200});
  fade_bottom_alpha(column, 1, 10);
  EXPECT_EQ(alpha_at(column, 1, 0, 7), 200);
  EXPECT_EQ(alpha_at(column, 1, 0, 8), 100);
  EXPECT_EQ(alpha_at(column, 1, 0, 9), 0);

  Rgba crop = filled(4, 3, {1, 2, 3, 4});
  paint(crop, 4, {1, 1, 3, 2}, {9, 9, 9, 9});
  EXPECT_EQ(crop_rgba(crop, 4, {1, 1, 3, 2}), (Rgba{9, 9, 9, 9, 9, 9, 9, 9}));
}

// A head 20 wide on shoulders 60 wide: the box is cut a little below the shoulder line and
// centred on the head; a slim figure keeps its box.
TEST(CutoutImage, HeadAndShouldersFraming) {
  const std::uint32_t w = 100;
  const std::uint32_t h = 100;
  Rgba person = filled(w, h, {0, 0, 0, 0});
  paint(person, w, {40, 10, 60, 40}, {255, 255, 255, 255});   // head, rows 10..39
  paint(person, w, {20, 40, 80, 100}, {255, 255, 255, 255});  // shoulders and body
  const auto box = alpha_bounding_box(person, w, h);
  ASSERT_EQ(box, (CropBox{20, 10, 80, 100}));
  // Head width 20: shoulders (60 > 34) first tested at row 10 + 17; row 40 qualifies; the
  // bottom is 40 + 9, the centre column 49 (the head's mean), half width 19.
  EXPECT_EQ(frame_head_and_shoulders(person, w, *box), (CropBox{30, 10, 68, 49}));

  Rgba slim = filled(w, h, {0, 0, 0, 0});
  paint(slim, w, {45, 5, 55, 95}, {255, 255, 255, 255});
  EXPECT_EQ(frame_head_and_shoulders(slim, w, {45, 5, 55, 95}), (CropBox{45, 5, 55, 95}));
}

// A writer killed between its two steps leaves its raw pixels behind: the start-up sweep must
// know them as a dead process's.
TEST(CutoutImage, TheRawPixelsFileIsOneTheSweepKnows) {
  const auto temp = core::TempOutput::create(fs::temp_directory_path() / "photo-cutout-1.png",
                                             kRawPixelsSuffix, core::TempNaming::per_process);
  ASSERT_TRUE(temp) << temp.error().message();
  const auto owner = core::program_temp_owner(temp->path().filename().string(), true);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->pid, ::getpid());
}

TEST(CutoutImage, FlatBackgroundFloodFill) {
  Rgba narrow = filled(2, 100, {255, 255, 255, 255});
  EXPECT_EQ(clear_flat_background(narrow, 2, 100), (std::pair<double, std::uint64_t>{0, 0}));

  // White border, a dark subject touching the right edge, a light-grey rim around it.
  const std::uint32_t w = 20;
  const std::uint32_t h = 10;
  Rgba picture = filled(w, h, {255, 255, 255, 255});
  paint(picture, w, {9, 2, 20, 8}, {200, 200, 200, 255});  // 156 from white: subject
  paint(picture, w, {10, 3, 20, 7}, {20, 20, 20, 255});    // the subject
  paint(picture, w, {8, 2, 9, 8}, {230, 230, 230, 255});   // 75 away: an edge, capped
  const auto [share, count] = clear_flat_background(picture, w, h);
  const std::uint64_t subject_area = 11 * 6 + 1 * 6;  // x 9..19 and x 8, rows 2..7
  EXPECT_EQ(count, std::uint64_t{w} * h - subject_area);
  EXPECT_DOUBLE_EQ(share, static_cast<double>(count) / (w * h));
  EXPECT_EQ(alpha_at(picture, w, 0, 0), 0);
  EXPECT_EQ(alpha_at(picture, w, 8, 4), 128) << "an edge pixel the fill reached";
  EXPECT_EQ(alpha_at(picture, w, 15, 5), 255) << "the subject, even where it meets the border";
  EXPECT_EQ(alpha_at(picture, w, 19, 2), 255);

  // Already transparent at the border: the fill passes it without counting it.
  Rgba see_through = filled(5, 5, {255, 255, 255, 0});
  EXPECT_EQ(clear_flat_background(see_through, 5, 5).second, 0u);
}

class CutoutTest : public CardsTest {
 protected:
  fs::path brandkit(const std::string& channel) const {
    return data_dir() / "channels" / channel / "brandkit";
  }
};

// A mascot on plain white: found not transparent, then cleared into a new PNG beside the brand
// kit's copy whose border is transparent and whose subject is kept.
TEST_F(CutoutTest, MascotOnWhiteIsClearedByTheFloodFill) {
  const fs::path source = dir() / "mascot.jpg";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=white:s=200x150", "-vf",
                                   "drawbox=x=70:y=40:w=60:h=70:color=blue:t=fill", "-frames:v",
                                   "1", "-q:v", "2", source.string()});
  const auto probe = animation_mascot_picture("ch1", "  " + source.string() + " ", false);
  ASSERT_TRUE(probe) << probe.error().message << " " << probe.error().detail.value_or("");
  EXPECT_FALSE(probe->transparent);
  EXPECT_EQ(probe->cleared, 0);
  const fs::path copy = probe->path;
  EXPECT_EQ(copy.parent_path(), fs::canonical(brandkit("ch1")));

  const auto cleared = animation_mascot_picture("other", copy.string(), true);
  ASSERT_TRUE(cleared) << cleared.error().message << " " << cleared.error().detail.value_or("");
  EXPECT_TRUE(cleared->transparent);
  const fs::path png = cleared->path;
  EXPECT_EQ(png.parent_path(), copy.parent_path()) << "a brand-kit picture is used where it is";
  EXPECT_TRUE(png.filename().string().starts_with(copy.stem().string() + "-clear-"));
  EXPECT_EQ(png.extension(), ".png");
  EXPECT_NEAR(cleared->cleared, 1.0 - (60.0 * 70.0) / (200.0 * 150.0), 0.02);
  EXPECT_FALSE(fs::exists(brandkit("other")));
  const std::string rgba = cards::testing::decode_stream(png, 0, "rgba");
  ASSERT_EQ(rgba.size(), 200u * 150 * 4);
  EXPECT_EQ(static_cast<unsigned char>(rgba[3]), 0);
  EXPECT_EQ(static_cast<unsigned char>(rgba[(75 * 200 + 100) * 4 + 3]), 255);
  for (const auto& entry : fs::directory_iterator(copy.parent_path())) {
    EXPECT_EQ(entry.path().string().find("part"), std::string::npos) << entry.path();
  }

  // The cleared picture has transparency: it comes back as it is.
  const auto again = animation_mascot_picture("ch1", png.string(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path, png.string());
  EXPECT_EQ(again->cleared, 0);
}

TEST_F(CutoutTest, MascotRefusalsAndSvg) {
  const fs::path busy = dir() / "busy.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i",
       "nullsrc=s=160x120,format=rgb24,geq=r='random(1)*255':g='random(2)*255':b='random(3)*255'",
       "-frames:v", "1", busy.string()});
  const auto refused = animation_mascot_picture("ch1", busy.string(), true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::string_view("busy_background"));

  const fs::path tiny = dir() / "tiny.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=white:s=15x400", "-frames:v", "1", tiny.string()});
  const auto small = animation_mascot_picture("ch1", tiny.string(), true);
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().message, "รูปเล็กเกินไป");
  EXPECT_TRUE(animation_mascot_picture("ch1", tiny.string(), false));

  const fs::path svg = dir() / "logo.svg";
  cards::testing::write_file(
      svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"></svg>)");
  const auto vector = animation_mascot_picture("ch1", svg.string(), true);
  ASSERT_TRUE(vector) << vector.error().message;
  EXPECT_TRUE(vector->transparent);
  EXPECT_EQ(vector->cleared, 0);
}

// A red figure on black, through a tiny model whose alpha is the red channel: the head and
// shoulders come out as a PNG beside the brand kit's copy.
class PhotoCutoutTest : public CutoutTest {
 protected:
  void SetUp() override {
    CutoutTest::SetUp();
    model_ = std::make_unique<media::testing::ScopedEnv>(
        "ZORVIK_MATTE_MODEL",
        matte::testing::write_tiny_onnx_model(dir() / "tiny.onnx",
                                              {.kind = matte::testing::TinyModelKind::red_alpha})
            .string());
  }

  core::JobContext job() { return {log_.reporter("cutout-test"), core::CancelFlag()}; }

  matte::testing::ProgressLog log_;

 private:
  std::unique_ptr<media::testing::ScopedEnv> model_;
};

TEST_F(PhotoCutoutTest, APersonIsCutOutWithTheModel) {
  const fs::path photo = dir() / "person.png";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=400x300", "-vf",
                                   "drawbox=x=180:y=40:w=40:h=60:color=red:t=fill,"
                                   "drawbox=x=120:y=100:w=160:h=200:color=red:t=fill",
                                   "-frames:v", "1", photo.string()});
  const auto plan = plan_photo_cutout("ch1", photo.string());
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->photo.parent_path(), fs::canonical(brandkit("ch1")));
  const auto reply = run_photo_cutout(*plan, job());
  ASSERT_TRUE(reply) << reply.error().message;
  ASSERT_EQ(reply->error, std::nullopt);
  ASSERT_TRUE(reply->cutout_path);
  const fs::path png = *reply->cutout_path;
  EXPECT_TRUE(png.filename().string().starts_with(plan->photo.stem().string() + "-cutout-")) << png;
  EXPECT_EQ(png.parent_path(), plan->photo.parent_path());
  const auto streams = cards::testing::probe_streams(png);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].width, reply->width);
  EXPECT_EQ(streams[0].height, reply->height);
  // Head 40 wide: cut at the shoulders (row 100) plus 18 rows, 76 wide around the head, with a
  // margin of 3% of the longer side.
  EXPECT_EQ(reply->width, 76u + 2 * 2);
  EXPECT_EQ(reply->height, 78u + 2);
  std::vector<double> percents;
  for (const auto& event : log_.events()) {
    EXPECT_EQ(event.phase, "cutout");
    percents.push_back(event.pct);
  }
  EXPECT_EQ(percents, (std::vector<double>{5, 10, 65, 100})) << "the model was there: no download";
  EXPECT_EQ(core::record::write(*reply)["error"], nullptr);
}

TEST_F(PhotoCutoutTest, FailuresComeBackInTheReply) {
  const fs::path dark = dir() / "dark.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=black:s=200x100", "-frames:v", "1", dark.string()});
  const auto plan = plan_photo_cutout("ch1", dark.string());
  ASSERT_TRUE(plan) << plan.error().message;
  const auto nobody = run_photo_cutout(*plan, job());
  ASSERT_TRUE(nobody);
  EXPECT_EQ(nobody->error, "ไม่พบคนในรูป ลองรูปที่เห็นหน้าและไหล่ชัด ๆ พื้นหลังเรียบ");
  EXPECT_EQ(nobody->cutout_path, std::nullopt);
  EXPECT_EQ(nobody->path, plan->photo.string());
  EXPECT_TRUE(fs::exists(plan->photo));

  const fs::path narrow = dir() / "narrow.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=31x500", "-frames:v", "1", narrow.string()});
  const auto small = run_photo_cutout(*plan_photo_cutout("ch1", narrow.string()), job());
  ASSERT_TRUE(small);
  EXPECT_EQ(small->error, "รูปเล็กเกินไป");
  EXPECT_EQ(small->width, 0u);

  const fs::path svg = dir() / "face.SVG";
  cards::testing::write_file(
      svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"></svg>)");
  const auto refused = plan_photo_cutout("ch1", svg.string());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "ใช้ได้เฉพาะรูปถ่าย .png .jpg .webp");
}

}  // namespace
}  // namespace zorvik::animation
