// Card encode sessions with the real ffmpeg: the checks of a begin, pushes and repeats, the
// finished file as ffprobe sees it, and the failures of a session.
#include "cards/card_encode.hpp"
#include "cards/card_sessions.hpp"
#include "cards/cards_test_support.hpp"

#include "core/subprocess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zorvik::cards {
namespace {

namespace fs = std::filesystem;
using testing::CardsTest;

// Both sides are even because `card_check_params` refuses odd sizes.
constexpr std::uint32_t kW = 64;
constexpr std::uint32_t kH = 36;
// Four bytes per pixel give 64 * 36 * 4 = 9216. The size refusals in PushFailuresAndTooFewFrames
// spell out 9216 and 9220, so a new width or height must change those texts too.
constexpr std::size_t kFrameBytes = std::size_t{kW} * kH * 4;

// Repeats one RGBA pixel over a whole frame. Strings from two calls can be joined to make a push
// of two frames.
std::string frame_of(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
  std::string out(kFrameBytes, '\0');
  for (std::size_t i = 0; i < kFrameBytes; i += 4) {
    out[i] = static_cast<char>(r);
    out[i + 1] = static_cast<char>(g);
    out[i + 2] = static_cast<char>(b);
    out[i + 3] = static_cast<char>(a);
  }
  return out;
}

using Body = std::expected<std::string_view, std::string>;

// Directory iteration has no fixed order, so the names are sorted before a test compares them with
// a list.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// The profile ffprobe names for the first video stream ("4444", "High", ...).
std::string stream_profile(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffprobe().string();
  options.args = {"-v",
                  "error",
                  "-select_streams",
                  "v:0",
                  "-show_entries",
                  "stream=profile",
                  "-of",
                  "default=noprint_wrappers=1:nokey=1",
                  file.string()};
  options.stdout_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  // A run that could not be made gives an empty text, so the caller's comparison fails instead of
  // reading a missing result.
  std::string text = result ? result->stdout_text : std::string();
  // ffprobe ends its output with a line break, which would spoil an exact comparison with "4444".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

class CardEncodeTest : public CardsTest {
 protected:
  // Size and rate are fixed here and `force` keeps its default. The caller has to match the
  // extension to `alpha`: .mov with it, .mp4 without, as CardRelPath shows.
  CardEncodeRequest request(std::string rel, std::uint32_t frames, bool alpha = false) const {
    return {.project_dir = project().string(),
            .rel_path = std::move(rel),
            .width = kW,
            .height = kH,
            .fps = 30,
            .frames = frames,
            .alpha = alpha};
  }
};

TEST(CardParams, RefusedWithTheirTexts) {
  struct Case {
    std::uint32_t width, height, fps, frames;
    std::string error;  // empty: accepted
  };
  // The rows with an error check width and height first, then the rate, then the frame count, and
  // each text quotes the refused value. The two accepted rows are extremes: 4096x4096 at 120 fps
  // for 3600 frames, where 121 fps or 3601 frames is refused, and a single 2x2 frame at 1 fps.
  const Case cases[] = {
      {4097, 720, 30, 10, "ขนาดการ์ดไม่ถูกต้อง: 4097x720"},
      {0, 720, 30, 10, "ขนาดการ์ดไม่ถูกต้อง: 0x720"},
      {1281, 720, 30, 10, "ขนาดการ์ดไม่ถูกต้อง: 1281x720"},
      {1280, 721, 30, 10, "ขนาดการ์ดไม่ถูกต้อง: 1280x721"},
      {1280, 720, 0, 10, "fps ไม่ถูกต้อง: 0"},
      {1280, 720, 121, 10, "fps ไม่ถูกต้อง: 121"},
      {1280, 720, 30, 0, "จำนวนเฟรมไม่ถูกต้อง: 0"},
      {1280, 720, 30, 3601, "จำนวนเฟรมไม่ถูกต้อง: 3601"},
      {4096, 4096, 120, 3600, ""},
      {2, 2, 1, 1, ""},
  };
  for (const auto& c : cases) {
    const auto checked = card_check_params(c.width, c.height, c.fps, c.frames);
    // An accepted result is turned into an empty string, so one comparison covers both kinds of
    // row.
    EXPECT_EQ(checked ? std::string() : checked.error(), c.error) << c.width << "x" << c.height;
  }
}

constexpr std::string_view kTempLikeName =
    "ไฟล์การ์ดต้องไม่ตั้งชื่อลงท้ายด้วย .part (ชื่อแบบนี้ใช้กับไฟล์การ์ดที่กำลังสร้าง)";

TEST(CardRelPath, OnlyCardsFolderWithTheRightExtension) {
  struct Case {
    std::string rel;
    bool alpha;
    std::string_view error;  // empty: accepted
  };
  // The folder name is matched with its case, so "Cards/" is refused, while the extension is not:
  // "x.MP4" passes. The reserved ending is also found in any case, with or without a dash and
  // digits: "a.PART-12.mov" is refused, but "a.part-x.mp4", "a.partial.mp4" and a card named just
  // "part.mp4" are ordinary names.
  const Case cases[] = {
      {"cards", false, "ไฟล์การ์ดต้องอยู่ในโฟลเดอร์ cards/"},
      {"Cards/x.mp4", false, "ไฟล์การ์ดต้องอยู่ในโฟลเดอร์ cards/"},
      {"media/x.mp4", false, "ไฟล์การ์ดต้องอยู่ในโฟลเดอร์ cards/"},
      {"cards/x.mov", false, "ไฟล์การ์ดต้องลงท้ายด้วย .mp4"},
      {"cards/x.mp4", true, "ไฟล์การ์ดต้องลงท้ายด้วย .mov"},
      {"cards/x", false, "ไฟล์การ์ดต้องลงท้ายด้วย .mp4"},
      {"cards/../x.mp4", false, "path ไม่ถูกต้อง: cards/../x.mp4"},
      {"cards/x.MP4", false, ""},
      {"cards/2024/intro.mov", true, ""},
      {"./cards/x.mp4", false, ""},
      // Another card's temporary file, in either of its forms.
      {"cards/a.part.mp4", false, kTempLikeName},
      {"cards/2024/a.PART-12.mov", true, kTempLikeName},
      {"cards/a.partial.mp4", false, ""},
      {"cards/a.part-x.mp4", false, ""},
      {"cards/part.mp4", false, ""},
  };
  for (const auto& c : cases) {
    const auto rel = card_rel_path(c.rel, c.alpha);
    EXPECT_EQ(rel ? std::string() : rel.error(), c.error) << c.rel;
  }
}

TEST(CardSessionIds, DifferEvenInOneMillisecond) {
  std::set<std::string> ids;
  for (int i = 0; i < 100; ++i) {
    const auto id = new_card_session_id();
    EXPECT_TRUE(id.starts_with("card-")) << id;
    ids.insert(id);
  }
  // The set keeps one copy of equal ids, so a single repeat among the 100 would leave 99.
  EXPECT_EQ(ids.size(), 100u);
}

// 10 frames pushed (one push of two frames among them) and 20 repeated give a 30-frame ProRes
// 4444 file with alpha; a repeat writes the last frame of the push before it.
TEST_F(CardEncodeTest, PushedAndRepeatedFramesMakeTheWholeCard) {
  const auto begun = cards_encode_begin(request("cards/title.mov", 30, true));
  ASSERT_TRUE(begun) << begun.error();
  // The session is optional, since a cached answer has none, so it is checked before it is read
  // through `id` below.
  ASSERT_TRUE(begun->session);
  EXPECT_FALSE(begun->cached);
  const fs::path out = project() / "cards" / "title.mov";
  EXPECT_EQ(begun->path, out.string());
  // The encoder writes under a temporary name, with ".part" put before the extension, and the
  // card's own name appears only at the finish.
  EXPECT_TRUE(fs::exists(project() / "cards" / "title.part.mov"));
  const std::string& id = *begun->session;

  const std::string red = frame_of(255, 0, 0);
  // The second frame differs from the first in both colour and alpha, so the decoded pixels show
  // which of the two a later repeat has written.
  const std::string two = frame_of(0, 255, 0, 255) + frame_of(0, 0, 255, 128);
  std::uint32_t count = 0;
  for (int i = 0; i < 8; ++i) {
    auto pushed = cards_encode_push(id, std::nullopt, Body(red));
    ASSERT_TRUE(pushed) << pushed.error();
    // A push answers with the session's total so far, not with the number of frames it added.
    count = *pushed;
  }
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(cards_encode_push(id, std::nullopt, Body(two)), 10u);
  // With a repeat count the body is not measured against the frame size: these 7 bytes would be
  // refused as a picture.
  EXPECT_EQ(cards_encode_push(id, 0, Body("ignored")), 10u) << "repeat 0 writes nothing";
  EXPECT_EQ(cards_encode_push(id, 19, Body("")), 29u);
  // The session stands at 29 of 30, so two more would make 31. The push is refused whole rather
  // than cut to fit, which is why the single repeat after it still reaches 30.
  EXPECT_EQ(cards_encode_push(id, 2, Body("")),
            std::unexpected(std::string("ส่งเฟรมเกินจำนวนที่กำหนด")));
  EXPECT_EQ(cards_encode_push(id, 1, Body("")), 30u);
  EXPECT_EQ(cards_encode_push(id, std::nullopt, Body(red)),
            std::unexpected(std::string("ส่งเฟรมเกินจำนวนที่กำหนด")));

  const auto done = cards_encode_finish(id);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->path, out.string());
  EXPECT_EQ(done->frames, 30u);
  EXPECT_EQ(done->size, fs::file_size(out));
  EXPECT_FALSE(fs::exists(project() / "cards" / "title.part.mov"));
  // The finish also takes the session out of the registry, so the id is dead from here on.
  EXPECT_EQ(CardSessionRegistry::instance().find(id), nullptr);

  const auto streams = testing::probe_streams(out);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].codec, "prores");
  // Written as yuva444p10le; the ProRes decoder hands 4444 out at 12 bits, with the alpha.
  EXPECT_TRUE(streams[0].pix_fmt.starts_with("yuva444p")) << streams[0].pix_fmt;
  EXPECT_EQ(stream_profile(out), "4444");
  EXPECT_EQ(streams[0].width, kW);
  EXPECT_EQ(streams[0].height, kH);
  EXPECT_EQ(streams[0].frames, 30u);

  // Frames 9 to 29 are the push's second frame: blue at half alpha.
  const std::string pixels = testing::decode_stream(out, 0, "rgba");
  // 30 frames of 9216 bytes are needed before the loop below may point into frame 29.
  ASSERT_EQ(pixels.size(), kFrameBytes * 30);
  // Counted from 0, the red pushes are frames 0 to 7, the double push is 8 and 9, and the repeats
  // of 19 and 1 fill 10 to 29. The picks are the first red, the green, the first blue and the very
  // last repeat.
  for (const std::size_t frame : {0u, 8u, 9u, 29u}) {
    const auto* px = reinterpret_cast<const unsigned char*>(pixels.data() + frame * kFrameBytes);
    const int want_r = frame < 8 ? 255 : 0;
    const int want_g = frame == 8 ? 255 : 0;
    const int want_b = frame >= 9 ? 255 : 0;
    const int want_a = frame >= 9 ? 128 : 255;
    // ProRes is lossy and the colours go through YUV and back, so the values are compared within a
    // margin. Alpha gets a tighter one.
    EXPECT_NEAR(px[0], want_r, 6) << frame;
    EXPECT_NEAR(px[1], want_g, 6) << frame;
    EXPECT_NEAR(px[2], want_b, 6) << frame;
    EXPECT_NEAR(px[3], want_a, 2) << frame;
  }
  EXPECT_EQ(cards_encode_finish(id), std::unexpected(std::string("ไม่พบงานสร้างการ์ดนี้")));
}

TEST_F(CardEncodeTest, AnOpaqueCardIsH264) {
  // The upper-case extension is accepted and kept as written, in the temporary name as well as in
  // the final one.
  const auto begun = cards_encode_begin(request("cards/name.MP4", 3));
  ASSERT_TRUE(begun) << begun.error();
  EXPECT_TRUE(fs::exists(project() / "cards" / "name.part.MP4"));
  ASSERT_EQ(cards_encode_push(*begun->session, std::nullopt, Body(frame_of(10, 20, 30))), 1u);
  ASSERT_EQ(cards_encode_push(*begun->session, 2, Body("")), 3u);
  const auto done = cards_encode_finish(*begun->session);
  ASSERT_TRUE(done) << done.error();
  const auto streams = testing::probe_streams(project() / "cards" / "name.MP4");
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].codec, "h264");
  // This format has no alpha plane, and its halved colour planes fit the even sizes that the
  // parameter check demands.
  EXPECT_EQ(streams[0].pix_fmt, "yuv420p");
  EXPECT_EQ(streams[0].frames, 3u);
}

// Each failure of a push leaves the session as it was; a finish short of frames kills the
// encoder and leaves nothing behind.
TEST_F(CardEncodeTest, PushFailuresAndTooFewFrames) {
  const auto begun = cards_encode_begin(request("cards/short.mp4", 12));
  ASSERT_TRUE(begun) << begun.error();
  const std::string id = *begun->session;
  // Wraps a text as the error side of a result, so a push or finish equals it only if it failed
  // with exactly that text.
  const auto refused = [](const std::string& text) { return std::unexpected(text); };
  // This must come before the first accepted push, because a repeat needs an earlier frame to
  // copy.
  EXPECT_EQ(cards_encode_push(id, 3, Body("")), refused("ยังไม่มีเฟรมให้ทำซ้ำ"));
  // Without a repeat count an empty body is taken as picture data of 0 bytes and refused for its
  // size.
  EXPECT_EQ(cards_encode_push(id, std::nullopt, Body("")),
            refused("ขนาดข้อมูลภาพไม่ตรงกับเฟรม (0 ไบต์, เฟรมละ 9216)"));
  // One pixel more than a frame: 9216 + 4 = 9220 bytes, which is no whole number of frames.
  EXPECT_EQ(cards_encode_push(id, std::nullopt, Body(std::string(kFrameBytes + 4, 'x'))),
            refused("ขนาดข้อมูลภาพไม่ตรงกับเฟรม (9220 ไบต์, เฟรมละ 9216)"));
  // A body that is itself an error stands for a request without raw data, and its text comes back
  // unchanged.
  EXPECT_EQ(cards_encode_push(id, std::nullopt,
                              Body(std::unexpected(std::string("ต้องส่งภาพเป็นข้อมูลดิบ (raw body)")))),
            refused("ต้องส่งภาพเป็นข้อมูลดิบ (raw body)"));
  EXPECT_EQ(cards_encode_push("card-unknown", 1, Body("")),
            refused("ไม่พบงานสร้างการ์ดนี้ (อาจถูกยกเลิกแล้ว)"));
  // The count of 1 shows that none of the refused pushes above added a frame. Nine repeats then
  // bring it to 10 of the 12 announced.
  EXPECT_EQ(cards_encode_push(id, std::nullopt, Body(frame_of(1, 2, 3))), 1u);
  EXPECT_EQ(cards_encode_push(id, 9, Body("")), 10u);

  EXPECT_EQ(cards_encode_finish(id), refused("เฟรมไม่ครบ (10/12)"));
  EXPECT_FALSE(fs::exists(project() / "cards" / "short.part.mp4"));
  EXPECT_FALSE(fs::exists(project() / "cards" / "short.mp4"));
  // The failed finish has already dropped the session, so it cannot be topped up with the two
  // frames it lacked: both a second finish and a push find no such id.
  EXPECT_EQ(cards_encode_finish(id), refused("ไม่พบงานสร้างการ์ดนี้"));
  EXPECT_EQ(cards_encode_push(id, 1, Body("")), refused("ไม่พบงานสร้างการ์ดนี้ (อาจถูกยกเลิกแล้ว)"));
}

// A finished card is answered from the disk; `force` encodes it again, and an empty file is no
// card. A second begin for a card that an open session is writing is refused before ffmpeg
// starts, and allowed again once that session is cancelled.
TEST_F(CardEncodeTest, CachedForcedAndBusyOutputs) {
  const fs::path out = project() / "cards" / "cta.mp4";
  // These bytes are no video, yet the begin below answers from them: a file that is not empty is
  // enough to count as cached.
  testing::write_file(out, "old card");
  const auto cached = cards_encode_begin(request("cards/cta.mp4", 1));
  ASSERT_TRUE(cached) << cached.error();
  EXPECT_TRUE(cached->cached);
  EXPECT_EQ(cached->session, std::nullopt);
  EXPECT_EQ(cached->path, out.string());

  auto forced_request = request("cards/cta.mp4", 1);
  forced_request.force = true;
  const auto forced = cards_encode_begin(forced_request);
  ASSERT_TRUE(forced) << forced.error();
  ASSERT_TRUE(forced->session);
  EXPECT_FALSE(forced->cached);
  // The registry is shared by the whole process, so the later check compares with this count
  // instead of a fixed number.
  const auto open_sessions = CardSessionRegistry::instance().size();

  // `force` only overrides the cached file. It does not get past an output that an open session
  // holds.
  EXPECT_EQ(cards_encode_begin(forced_request),
            std::unexpected(std::string("การ์ดนี้กำลังสร้างอยู่ในอีกงานหนึ่ง รอให้เสร็จหรือยกเลิกก่อน")));
  // Refused before anything was made for it: no second temporary file, no second session.
  EXPECT_EQ(names_in(project() / "cards"), (std::vector<std::string>{"cta.mp4", "cta.part.mp4"}));
  EXPECT_EQ(CardSessionRegistry::instance().size(), open_sessions);

  EXPECT_TRUE(cards_cancel_session(*forced->session));
  EXPECT_FALSE(fs::exists(project() / "cards" / "cta.part.mp4"));
  EXPECT_EQ(testing::read_file(out), "old card") << "a cancel never touches the card itself";

  // The file exists but has 0 bytes, so this begin opens a session without `force`.
  testing::write_file(out, "");
  const auto again = cards_encode_begin(request("cards/cta.mp4", 1));
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(again->session) << "an empty file is encoded again";
  ASSERT_EQ(cards_encode_push(*again->session, std::nullopt, Body(frame_of(9, 9, 9))), 1u);
  const auto done = cards_encode_finish(*again->session);
  ASSERT_TRUE(done) << done.error();
  EXPECT_GT(fs::file_size(out), 0u);
  EXPECT_EQ(testing::probe_streams(out).at(0).frames, 1u);
}

TEST_F(CardEncodeTest, BeginRefusesOutsideTheProjects) {
  auto outside = request("cards/x.mp4", 1);
  // The projects root itself is no project folder, so writing directly under it is refused.
  outside.project_dir = projects().string();
  EXPECT_EQ(cards_encode_begin(outside),
            std::unexpected(std::string("เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์")));
  auto relative = request("cards/x.mp4", 1);
  relative.project_dir = "p1";
  EXPECT_EQ(cards_encode_begin(relative),
            std::unexpected(std::string("ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม")));
  auto spaced = request("cards/x.mp4", 1);
  // Blanks around the folder are dropped before it is checked; otherwise the leading ones would
  // make this path look relative.
  spaced.project_dir = "  " + project().string() + " ";
  const auto begun = cards_encode_begin(spaced);
  ASSERT_TRUE(begun) << begun.error();
  // The session is ended here so that no encoder or registry entry outlives the test's folder.
  EXPECT_TRUE(cards_cancel_session(*begun->session));
}

}  // namespace
}  // namespace zorvik::cards
