// The hit check run before anything is fetched: a table of hits and what comes out.
#include "broll/stock_sources.hpp"
#include "core/record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::broll {
namespace {

// One file is added per link, and the other file fields get the same filler values, so rows differ
// only in provider, id and links. Without links `files` stays empty.
BrollResult hit(std::string provider, std::string id, std::vector<std::string> links = {}) {
  BrollResult result;
  result.provider = std::move(provider);
  result.id = std::move(id);
  for (auto& link : links) {
    result.files.push_back({std::move(link), 1, 1, std::nullopt, std::nullopt, "video/mp4"});
  }
  return result;
}

TEST(Licences, StockHitCheck) {
  // An empty `message` means the hit is accepted. Refused rows sit close to accepted ones:
  // "i12345" passes but "i" alone does not, 21 digits are too many, and the pixabay link that
  // passes with https is refused with http. A pexels hit without links passes too.
  const struct {
    BrollResult hit;
    std::optional<std::string> message;
  } cases[] = {
      {hit("pexels", "i12345", {"https://videos.pexels.com/a.mp4"}), std::nullopt},
      {hit("pixabay", "42", {"https://cdn.pixabay.com/v.mp4"}), std::nullopt},
      {hit("wikimedia", "7", {"https://upload.wikimedia.org/a.webm"}), std::nullopt},
      {hit("openverse", "0d5c7a1e-1234-4abc-9def-0123456789ab",
           {"https://live.staticflickr.com/1.jpg", "https://stocksnap.io/2.jpg"}),
       std::nullopt},
      {hit("pexels", "1"), std::nullopt},
      {hit("pexels", "i"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pexels", "12a"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pexels", std::string(21, '1')), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("openverse", "12345"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pixabay", "42", {"https://evil.example/v.mp4"}), "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("pixabay", "42", {"http://cdn.pixabay.com/v.mp4"}), "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("Pexels", "1"), "ไม่รู้จักแหล่งวิดีโอ Pexels"},
  };
  for (const auto& c : cases) {
    const auto checked = check_broll_source(c.hit);
    if (!c.message) {
      EXPECT_TRUE(checked) << c.hit.provider << " " << c.hit.id;
      continue;
    }
    // This has to be an ASSERT: the lines below read `error()`, which exists only on a refusal.
    ASSERT_FALSE(checked) << c.hit.provider << " " << c.hit.id;
    EXPECT_STREQ(checked.error().code, "invalid_request");
    EXPECT_EQ(checked.error().message, *c.message);
    // A refusal carries its code and message only, with `detail` left empty.
    EXPECT_FALSE(checked.error().detail);
  }
}

}  // namespace
}  // namespace zorvik::broll
