// Cover frames, save, bake and reveal with the real ffmpeg on generated clips.
#include "cards/cards_test_support.hpp"
#include "core/base64.hpp"
#include "cover/cover_files.hpp"
#include "cover/cover_frames.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::cover {
namespace {

namespace fs = std::filesystem;
using cards::testing::CardsTest;
using media::testing::ClipOptions;

// Exercises the cover functions: grabbing frames as JPEG data URLs, reading frame requests from
// JSON, saving a picture into a project, baking a cover over the start of a clip and opening a
// file's folder. The fixture generates clips in the project's render folder, because bake and
// reveal refuse files from outside the project. Results are checked by probing, decoding or
// reading back what was produced, and refusals mostly by their exact message. Some tests also
// check what a refusal must leave undone, such as creating a folder or starting ffmpeg.
constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";

// The size of the picture in a JPEG data URL, by ffprobe.
std::pair<std::uint32_t, std::uint32_t> picture_size(const fs::path& dir, const std::string& url) {
  // The prefix is dropped by length without being compared, and substr throws if the URL is
  // shorter than that. Text that does not decode becomes an empty file, which has no picture size
  // to report.
  const auto bytes = core::base64_decode(std::string_view(url).substr(kJpegPrefix.size()));
  const fs::path file = dir / "probe.jpg";
  cards::testing::write_file(file, bytes.value_or(""));
  const auto streams = cards::testing::probe_streams(file);
  return {streams.at(0).width, streams.at(0).height};
}

class CoverTest : public CardsTest {
 protected:
  // Makes the render folder on demand. The save test relies on this: it calls no clip helper and
  // expects the folder to be absent after its refusals.
  fs::path clip(const std::string& name, ClipOptions options = {}) {
    fs::create_directories(project() / "render");
    return media::testing::make_clip(project() / "render" / name, options);
  }
};

TEST_F(CoverTest, FramesComeBackInOrderWithTheFailingItemMarked) {
  const auto video = clip("final.mp4", {.width = 320, .height = 180, .seconds = 2.0});
  std::vector<FrameReq> items;
  for (int i = 0; i < 32; ++i) {
    // Item 5 asks for 30 s in a 2 s clip and must fail alone. Item 7 asks for a negative time and
    // must still get a picture. The others end at 0.05 * 31 = 1.55 s, inside the clip.
    items.push_back({video.string(), i == 5 ? 30.0 : (i == 7 ? -3.0 : 0.05 * i)});
  }
  const auto frames = cover_frames(items, 1000);
  ASSERT_TRUE(frames) << frames.error().message;
  ASSERT_EQ(frames->size(), 32u);
  for (std::size_t i = 0; i < 32; ++i) {
    const auto& frame = (*frames)[i];
    // The reply is matched to the request by position, and t comes back exactly as asked, even the
    // -3.0.
    EXPECT_EQ(frame.t, items[i].t);
    if (i == 5) {
      EXPECT_EQ(frame.data, std::nullopt);
      EXPECT_EQ(frame.error, "ประมวลผลวิดีโอไม่สำเร็จ (ดึงภาพปก)");
    } else {
      ASSERT_TRUE(frame.data) << i << ": " << frame.error.value_or("");
      EXPECT_TRUE(frame.data->starts_with(kJpegPrefix));
      EXPECT_EQ(frame.error, std::nullopt);
    }
  }
  EXPECT_EQ(picture_size(dir(), *(*frames)[0].data),
            (std::pair<std::uint32_t, std::uint32_t>{320, 180}))
      << "640 would enlarge it: never";
  // A failed frame is written without a data key rather than with a null one.
  const auto written = core::record::write((*frames)[5]).dump();
  EXPECT_EQ(written, R"json({"t":30.0,"error":"ประมวลผลวิดีโอไม่สำเร็จ (ดึงภาพปก)"})json");

  // The run count is taken before the 33rd item is added, so an equal count afterwards shows that
  // the limit is checked before any work starts.
  const auto runs = fake().runs_of("ffmpeg").size();
  items.push_back(items.front());
  const auto refused = cover_frames(items, 100);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::string_view("invalid_request"));
  EXPECT_EQ(refused.error().message, "ขอได้ไม่เกิน 32 ภาพต่อครั้ง");
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), runs) << "no ffmpeg started";
  EXPECT_EQ(cover_frames({}, 100)->size(), 0u);
}

TEST_F(CoverTest, OneFrameFitsItsSquareAndMissingFilesAreNamed) {
  const auto video = clip("wide.mp4", {.width = 640, .height = 360});
  const auto small = cover_frame(video.string(), 0.2, 100);
  ASSERT_TRUE(small) << small.error().message;
  // Asking for 100 gives a 256 square, so small requests are raised to that floor. The 640x360
  // picture then fits as 256 by 360 * 256 / 640 = 144.
  EXPECT_EQ(picture_size(dir(), *small), (std::pair<std::uint32_t, std::uint32_t>{256, 144}));
  const auto late = cover_frame(video.string(), 99, 1000);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, std::string_view("ffmpeg_failed"));
  EXPECT_EQ(late.error().detail, "no frame at this time");
  // A relative path, a folder and a missing file all count as not found, and the message repeats
  // the path as it was given. The relative one is refused although that clip exists inside the
  // project.
  const std::vector<std::string> paths = {"render/wide.mp4", (project() / "render").string(),
                                          (project() / "nope.mp4").string()};
  for (const auto& path : paths) {
    const auto missing = cover_frame(path, 0, 512);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::string_view("not_found"));
    EXPECT_EQ(missing.error().message, "ไม่พบไฟล์ " + path + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
  }
}

TEST(CoverFrameItems, ObjectsAndPairsAreRead) {
  // Both item forms may be mixed in one list. The unknown key x is ignored, and the integer 2 is
  // read as 2.0.
  const auto items =
      read_frame_items(nlohmann::json::parse(R"([{"path":"/a.mp4","t":1.5,"x":1},["/b.mp4",2]])"));
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].path, "/a.mp4");
  EXPECT_EQ((*items)[0].t, 1.5);
  EXPECT_EQ((*items)[1].path, "/b.mp4");
  EXPECT_EQ((*items)[1].t, 2.0);
  // Refused in turn: an object without t, a pair with one element, and a path that is not a
  // string.
  EXPECT_FALSE(read_frame_items(nlohmann::json::parse(R"([{"path":"/a.mp4"}])")));
  EXPECT_FALSE(read_frame_items(nlohmann::json::parse(R"([["/a.mp4"]])")));
  EXPECT_FALSE(read_frame_items(nlohmann::json::parse(R"([[1, 2]])")));
}

TEST_F(CoverTest, SaveChecksItsPathAndPicture) {
  // Only the leading signature bytes are genuine. Saving therefore has to recognise the type from
  // those bytes, without decoding the picture.
  const std::string jpeg = "\xFF\xD8\xFF\xE0jpeg bytes";
  const std::string png = "\x89PNG\r\n\x1A\npng bytes";
  const std::string jpeg_url = "data:image/jpeg;base64," + core::base64_encode(jpeg);
  const std::string png_url = "data:image/png;base64," + core::base64_encode(png);
  struct Case {
    std::string rel;
    std::string url;
    std::string error;
  };
  // Each row pairs a path and a picture with the one message expected. The folder name is
  // case-sensitive, and leaving render through ".." gets the path message, not the folder one. The
  // "/9j/4A" row lacks its "==" padding. The WEBP row passes an explicit length of 16 because the
  // literal contains NUL bytes that would otherwise cut it short.
  const Case cases[] = {
      {"cover.jpg", jpeg_url, "ไฟล์ปกต้องอยู่ในโฟลเดอร์ render/"},
      {"render", jpeg_url, "ไฟล์ปกต้องอยู่ในโฟลเดอร์ render/"},
      {"Render/cover.jpg", jpeg_url, "ไฟล์ปกต้องอยู่ในโฟลเดอร์ render/"},
      {"render/cover.gif", jpeg_url, "ไฟล์ปกต้องเป็น jpg / jpeg / png"},
      {"render/../cover.jpg", jpeg_url, "path ไม่ถูกต้อง: render/../cover.jpg"},
      {"render/cover.jpg", png_url, "นามสกุลไฟล์ไม่ตรงกับชนิดรูป"},
      {"render/cover.png", jpeg_url, "นามสกุลไฟล์ไม่ตรงกับชนิดรูป"},
      {"render/cover.jpg", "data:image/jpeg;base64,/9j/4A", "ข้อมูลรูปไม่ถูกต้อง (base64)"},
      {"render/cover.jpg", "data:,aGVsbG8=", "ข้อมูลไม่ใช่รูป JPG / PNG"},
      {"render/cover.jpg",
       "data:image/webp;base64," + core::base64_encode(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)),
       "ข้อมูลไม่ใช่รูป JPG / PNG"},
  };
  for (const auto& c : cases) {
    const auto saved = cover_save(project().string(), c.rel, c.url);
    EXPECT_EQ(saved ? std::string() : saved.error(), c.error) << c.rel;
  }
  // Every refusal above has to come before the folder is created.
  EXPECT_FALSE(fs::exists(project() / "render"));

  // The "." step is dropped from the returned path, while the upper-case extension is accepted and
  // kept.
  const auto saved = cover_save(project().string(), "render/./cover.JPG", jpeg_url);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->path, (project() / "render" / "cover.JPG").string());
  EXPECT_EQ(saved->size, jpeg.size());
  EXPECT_EQ(cards::testing::read_file(saved->path), jpeg);
  // Bare base64 without a data URL header is accepted too, leaving the bytes themselves to show
  // that this is a PNG.
  const auto bare = cover_save(project().string(), "render/cover.png", core::base64_encode(png));
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(cards::testing::read_file(bare->path), png);

  // 25,165,824 bytes is 24 MiB, and the signature's 3 bytes count towards it. Exactly that size is
  // saved; one byte more is refused.
  const std::string big = "\xFF\xD8\xFF" + std::string(25'165'824 - 3, 'x');
  EXPECT_TRUE(cover_save(project().string(), "render/big.jpg", core::base64_encode(big)));
  EXPECT_EQ(cover_save(project().string(), "render/big.jpg", core::base64_encode(big + "x")),
            std::unexpected(std::string("รูปใหญ่เกินไป")));
  // The folder that holds the projects is not itself a project, so nothing may be written there.
  EXPECT_EQ(cover_save(projects().string(), "render/x.jpg", jpeg_url),
            std::unexpected(std::string("เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์")));
}

// The cover shows for its tenths of a second, the clip runs on after it, its sound is copied.
TEST_F(CoverTest, BakePutsTheCoverOverTheFirstFramesAndCopiesTheSound) {
  clip("final.mp4", {.width = 320, .height = 180, .seconds = 2.0, .rate = 25});
  const fs::path cover = project() / "render" / "cover.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1", cover.string()});
  // Two values are out of line on purpose. The width 321 must come out as the even 320, and
  // although 2 seconds are asked for, the cover must be gone after half a second.
  BakeRequest request{.project_dir = project().string(),
                      .video = "render/final.mp4",
                      .cover = cover.string(),
                      .seconds = 2,
                      .width = 321,
                      .height = 180,
                      .out_rel = "render/final-cover.mp4"};
  const auto baked = cover_bake(request);
  ASSERT_TRUE(baked) << baked.error().message << " " << baked.error().detail.value_or("");
  const fs::path out = project() / "render" / "final-cover.mp4";
  EXPECT_EQ(baked->path, out.string());
  EXPECT_EQ(baked->size, fs::file_size(out));
  const auto streams = cards::testing::probe_streams(out);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].codec, "h264");
  EXPECT_EQ(streams[0].width, 320u);
  EXPECT_EQ(streams[1].codec, "aac");
  // 2 s at 25 frames a second is 50 frames: the cover replaces the first ones and adds none, so
  // the copied sound stays in step.
  EXPECT_EQ(streams[0].frames, 50u);
  const std::string rgb = cards::testing::decode_stream(out, 0, "rgb24");
  const std::size_t frame = 320 * 180 * 3;
  // Looks at the centre pixel of one decoded frame, at byte (90 * 320 + 160) * 3 = 86,880 within
  // its 172,800. The loose thresholds allow for lossy coding. The index must be below the number
  // of decoded frames, as nothing here checks it.
  const auto red_at = [&](std::size_t index) {
    const auto* px =
        reinterpret_cast<const unsigned char*>(rgb.data() + index * frame + (90 * 320 + 160) * 3);
    return px[0] > 200 && px[1] < 60 && px[2] < 60;
  };
  EXPECT_TRUE(red_at(0));
  EXPECT_TRUE(red_at(11)) << "0.44 s: still the cover (0.500 s)";
  EXPECT_FALSE(red_at(13)) << "0.52 s: the clip";
  EXPECT_FALSE(red_at(40));
  // A finished bake leaves no temporary file beside its output.
  for (const auto& entry : fs::directory_iterator(project() / "render")) {
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }

  // From here the same request is reused with a field or two changed at a time, so each refusal
  // can be traced to that change.
  request.out_rel = "render/final.mp4";
  EXPECT_EQ(cover_bake(request).error().message, "ไฟล์ปลายทางต้องไม่ใช่คลิปเดิม");
  request.out_rel = "render/out.mov";
  EXPECT_EQ(cover_bake(request).error().message, "ไฟล์ปกต้องเป็น mp4");
  // The temporary file of another bake or render, in either of its forms.
  for (const char* rel : {"render/final.part.mp4", "render/a/b.PART-2.mp4"}) {
    // The .part ending is refused in either letter case, with or without a number after it, and
    // also in a subfolder.
    request.out_rel = rel;
    const auto refused = cover_bake(request);
    ASSERT_FALSE(refused) << rel;
    EXPECT_EQ(refused.error().code, std::string_view("invalid_request"));
    EXPECT_EQ(refused.error().message, "ไฟล์ปกต้องไม่ตั้งชื่อลงท้ายด้วย .part (ชื่อแบบนี้ใช้กับไฟล์ที่กำลังสร้าง)");
  }
  request.out_rel = "render/silent.mp4";
  // The source is now an absolute path, where the first bake used a relative one; both work inside
  // the project. A clip without sound must bake to a single video stream.
  request.video = clip("silent-src.mp4", {.audio = false}).string();
  const auto silent = cover_bake(request);
  ASSERT_TRUE(silent) << silent.error().message;
  EXPECT_EQ(cards::testing::probe_streams(project() / "render" / "silent.mp4").size(), 1u);
  // The output name is still a valid one, so the refusal concerns the source clip lying outside
  // the project.
  request.video = media::testing::make_clip(dir() / "outside.mp4").string();
  const auto outside = cover_bake(request);
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().code, std::string_view("invalid_request"));
  EXPECT_EQ(outside.error().message, "ใช้ได้เฉพาะไฟล์ในโปรเจกต์");
}

// Reveal hands the file's folder to the desktop's opener, here a stub first on PATH that
// records its argument.
TEST_F(CoverTest, RevealOpensTheFoldersOfProjectFilesOnly) {
  const fs::path bin = dir() / "bin";
  const fs::path record = dir() / "opened.txt";
  // The stub appends, so both openings are kept, one line each. It needs the execute permission
  // set below to be run from PATH.
  cards::testing::write_file(bin / "xdg-open",
                             "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  media::testing::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
  const auto video = clip("final.mp4");

  // This path is both missing and outside the project, and the missing-file message wins. The
  // existing outside file below gets the other message.
  EXPECT_EQ(cover_reveal(project().string(), (dir() / "elsewhere").string()),
            std::unexpected(std::string("ไม่พบไฟล์")));
  media::testing::make_clip(dir() / "outside.mp4");
  EXPECT_EQ(cover_reveal(project().string(), (dir() / "outside.mp4").string()),
            std::unexpected(std::string("เปิดได้เฉพาะไฟล์ในโปรเจกต์")));
  // A file opens the folder that holds it, while a folder opens itself, hence the two different
  // lines expected.
  ASSERT_TRUE(cover_reveal(project().string(), video.string()));
  ASSERT_TRUE(cover_reveal(project().string(), project().string()));
  // The two openers run side by side: their lines may come in either order.
  const auto lines = [&] {
    std::vector<std::string> out;
    std::string text = cards::testing::read_file(record);
    // Only text ending in a newline counts, so a line still being written is left for the next
    // read.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      out.push_back(text.substr(at, end - at));
    }
    std::ranges::sort(out);
    return out;
  };
  std::vector<std::string> expected = {project().string(), (project() / "render").string()};
  std::ranges::sort(expected);
  // The opener may still be running when reveal returns, so the record is polled every 20 ms for
  // up to 30 s. If the lines do not arrive in time, the final comparison fails and shows what did.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (lines().size() < 2 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(lines(), expected);
}

}  // namespace
}  // namespace zorvik::cover
