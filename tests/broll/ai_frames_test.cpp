// Small frames of candidate hits for the AI check, with the real ffmpeg: their width, reuse,
// and null where a candidate cannot have one.
#include "broll/ai_frames.hpp"
#include "broll/broll_test_support.hpp"
#include "media/probe.hpp"

namespace zorvik::broll {
namespace {

namespace fs = std::filesystem;
using fakes::FakeMediaHost;

class AiFramesTest : public testing::BrollTest {
 protected:
  // The hit has no renditions, so its thumbnail is the only picture it offers.
  BrollResult candidate(std::string id, std::string thumb_path) {
    BrollResult hit = testing::pexels_clip(std::move(id), {});
    hit.thumb_url = FakeMediaHost::url("images.pexels.com", thumb_path);
    return hit;
  }
};

TEST_F(AiFramesTest, FramesAreAtMost384WideAndNullWhereNoneCanBeMade) {
  media_.serve("/small.jpg", FakeMediaHost::jpeg(200, 150), "image/jpeg");
  media_.serve("/wide.jpg", FakeMediaHost::jpeg(1920, 1080), "image/jpeg");
  // The thumbnail of this hit can be fetched, so its null comes from the provider and id it is
  // given here and not from a failed request.
  auto letters = candidate("2", "/small.jpg");
  letters.provider = "pixabay";
  letters.id = "12ab";
  // Nothing is served at /gone.jpg, which makes the fourth hit the one whose fetch fails.
  const std::vector<BrollResult> hits = {candidate("1", "/small.jpg"), letters,
                                         candidate("3", "/wide.jpg"), candidate("4", "/gone.jpg")};
  const auto frames = broll_ai_frames(project().string(), hits);
  ASSERT_TRUE(frames) << frames.error().message;
  // One slot for each hit, in the order given; a hit without a frame keeps its place as null.
  ASSERT_EQ(frames->size(), 4u);
  ASSERT_TRUE((*frames)[0]);
  EXPECT_FALSE((*frames)[1]);
  ASSERT_TRUE((*frames)[2]);
  EXPECT_FALSE((*frames)[3]);
  EXPECT_EQ(fs::path(*(*frames)[0]), project() / "broll" / "ai-check" / "pexels-1.jpg");
  // A picture narrower than the limit keeps its width and is not enlarged.
  EXPECT_EQ(media::probe_media(*(*frames)[0], {})->width, 200u);
  const auto wide = media::probe_media(*(*frames)[2], {});
  EXPECT_EQ(wide->width, 384u);
  // 1080 * 384 / 1920 = 216, so the shape is kept.
  EXPECT_EQ(wide->height, 216u);
  EXPECT_TRUE(fs::exists(project() / "broll" / "preview" / "pexels-3-thumb.jpg"));

  // A good frame already there is the answer as it is.
  write(*(*frames)[2], FakeMediaHost::jpeg(32, 24));
  const auto again = broll_ai_frames(project().string(), {hits[2]});
  ASSERT_TRUE(again && (*again)[0]);
  EXPECT_EQ(read(*(*again)[0]), FakeMediaHost::jpeg(32, 24));
  // Still the single request of the first call, so the second one was answered from the disk.
  EXPECT_EQ(media_.requests_of("/wide.jpg"), 1u);
}

TEST_F(AiFramesTest, TenCandidatesAtMost) {
  // The same hit eleven times is refused, so the limit counts entries and not distinct hits.
  const std::vector<BrollResult> eleven(11, candidate("1", "/small.jpg"));
  const auto refused = broll_ai_frames(project().string(), eleven);
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "invalid_request");
  EXPECT_EQ(refused.error().message, "ส่งภาพให้ AI ตรวจได้ครั้งละไม่เกิน 10 ภาพ");
  // The refusal comes before any fetch.
  EXPECT_TRUE(media_.requests().empty());
  const auto none = broll_ai_frames(project().string(), {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // The missing folder is reported even though the list is empty, so the folder check comes before
  // the empty answer.
  EXPECT_EQ(broll_ai_frames("", {}).error().message, "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม");
}

}  // namespace
}  // namespace zorvik::broll
