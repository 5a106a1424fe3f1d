// The exact bytes of the render's reply, so that a change in how records are written cannot
// change what the page reads.
#include "fixtures/reply_bytes.hpp"
#include "render/render_job.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::render {
namespace {

using fixtures::reply_bytes;

std::string bytes(const RenderResult& result) {
  return core::record::write(result).dump();
}

TEST(RenderReplyBytes, EveryMemberInOrder) {
  const RenderResult full{.out_path = "/home/ผู้ใช้/งาน/คลิป.mp4",
                          .duration = 61.234,
                          .expected_duration = 61.2,
                          .intro_duration = 2.5,
                          .width = 1080,
                          .height = 1920,
                          .size = 5368709121,
                          .fps = 29.97,
                          .bit_rate = 8000000,
                          .video_codec = "h264"};
  EXPECT_EQ(bytes(full), reply_bytes("render", "RenderResult", "full"));
  EXPECT_EQ(bytes(RenderResult{}), reply_bytes("render", "RenderResult", "empty"));
}

}  // namespace
}  // namespace zorvik::render
