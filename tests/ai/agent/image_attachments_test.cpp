#include "ai/agent/image_attachments.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zorvik::ai {
namespace {

namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "png-body";
const std::string kJpeg = "\xFF\xD8\xFF\xE0jpeg-body";
const std::string kWebp("RIFF\x10\x00\x00\x00WEBPVP8 ", 16);

class ImageAttachmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zv-images-XXXXXX").string();
    base_ = ::mkdtemp(pattern.data());
    root_ = base_ / "projects";
    fs::create_directories(root_ / "p1");
    fs::create_directories(base_ / "outside");
  }
  void TearDown() override { fs::remove_all(base_); }

  std::string write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::string refusal(const std::vector<std::string>& paths) {
    auto loaded = load_image_attachments(paths, root_);
    if (loaded) {
      return "loaded";
    }
    EXPECT_EQ(loaded.error().type, aicore::AiErrorKind::Type::invalid_request);
    return loaded.error().text;
  }

  fs::path base_;
  fs::path root_;
};

TEST_F(ImageAttachmentsTest, LoadsEachKindInOrderAsBase64) {
  const auto png = write(root_ / "p1" / "a.png", kPng);
  const auto jpeg = write(root_ / "p1" / "shot.JPG", kJpeg);
  const auto webp = write(root_ / "p1" / "deep" / "c.webp", kWebp);
  const auto loaded = load_image_attachments({png, jpeg, webp}, root_);
  ASSERT_TRUE(loaded) << loaded.error().text;
  ASSERT_EQ(loaded->size(), 3u);
  EXPECT_EQ((*loaded)[0].media_type, "image/png");
  EXPECT_EQ((*loaded)[0].path, png);
  EXPECT_EQ((*loaded)[0].base64, "iVBORw0KGgpwbmctYm9keQ==");
  EXPECT_EQ((*loaded)[1].media_type, "image/jpeg");
  EXPECT_EQ((*loaded)[2].media_type, "image/webp");
}

TEST_F(ImageAttachmentsTest, RefusesByRule) {
  write(root_ / "p1" / "frame.jpg", kPng);
  write(root_ / "p1" / "notes.png", "just some words here");
  write(root_ / "p1" / "empty.png", "");
  write(root_ / "p1" / "shot.jpe", kJpeg);
  write(root_ / "p1" / "shot", kJpeg);
  write(base_ / "outside" / "secret.png", kPng);
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {"p1/frame.jpg", "ที่อยู่รูปต้องเป็นแบบเต็ม"},
      {(root_ / "p1" / "shot.jpe").string(), "ส่งได้เฉพาะรูป JPG / PNG / WebP"},
      {(root_ / "p1" / "shot").string(), "ส่งได้เฉพาะรูป JPG / PNG / WebP"},
      {(root_ / "p1" / "missing.png").string(), "ไม่พบไฟล์รูปที่จะให้ AI ดู"},
      {(base_ / "outside" / "secret.png").string(), "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป"},
      {(root_ / "p1" / ".." / ".." / "outside" / "secret.png").string(),
       "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป"},
      {(root_ / "p1" / "empty.png").string(), "ไฟล์รูปใหญ่เกินไป (เกิน 4 MB) หรือว่างเปล่า"},
      {(root_ / "p1" / "notes.png").string(), "ไฟล์นี้ไม่ใช่รูปภาพ"},
      {(root_ / "p1" / "frame.jpg").string(), "นามสกุลไฟล์ไม่ตรงกับชนิดรูป"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(refusal({item.path}), item.message) << item.path;
  }
}

TEST_F(ImageAttachmentsTest, LinksAreJudgedByWhereTheyLead) {
  const auto outside = write(base_ / "outside" / "secret.png", kPng);
  const auto inside = write(root_ / "p1" / "real.png", kPng);
  fs::create_symlink(outside, root_ / "p1" / "leak.png");
  fs::create_directory_symlink(base_ / "outside", root_ / "p1" / "linked-folder");
  fs::create_symlink(inside, root_ / "p1" / "alias.png");

  EXPECT_EQ(refusal({(root_ / "p1" / "leak.png").string()}), "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป");
  EXPECT_EQ(refusal({(root_ / "p1" / "linked-folder" / "secret.png").string()}),
            "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป");
  EXPECT_EQ(refusal({(root_ / "p1" / "alias.png").string()}), "loaded");

  // A projects root reached through a link is compared in its canonical form.
  fs::create_directory_symlink(root_, base_ / "root-link");
  EXPECT_TRUE(load_image_attachments({inside}, base_ / "root-link"));
  EXPECT_EQ(load_image_attachments({inside}, base_ / "no-such-root").error().text,
            "ไม่พบโฟลเดอร์โปรเจกต์ของแอป");
}

TEST_F(ImageAttachmentsTest, SpecialFilesAreRefusedWithoutHanging) {
  const auto fifo = root_ / "p1" / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(refusal({fifo.string()}), "อ่านไฟล์รูปไม่ได้");
  fs::create_directories(root_ / "p1" / "folder.png");
  EXPECT_EQ(refusal({(root_ / "p1" / "folder.png").string()}), "อ่านไฟล์รูปไม่ได้");
}

TEST_F(ImageAttachmentsTest, CountAndSizeLimits) {
  // 33 paths are refused before any of them is looked at (none exists).
  EXPECT_EQ(refusal(std::vector<std::string>(33, "relative.png")), "ส่งรูปให้ AI ดูได้ไม่เกิน 32 รูปต่อครั้ง");
  const auto small = write(root_ / "p1" / "small.png", kPng);
  EXPECT_EQ(refusal(std::vector<std::string>(32, small)), "loaded");

  std::string exact = kPng;
  exact.resize(kMaxImageBytes, 'x');
  const auto four = write(root_ / "p1" / "four.png", exact);
  EXPECT_EQ(refusal({four}), "loaded");
  EXPECT_EQ(refusal({four, four, four, four}), "loaded");  // 16 MiB exactly
  EXPECT_EQ(refusal({four, four, four, four, four}), "รูปทั้งหมดรวมกันใหญ่เกินไปสำหรับการส่งครั้งเดียว");
  exact.push_back('x');
  const auto over = write(root_ / "p1" / "over.png", exact);
  EXPECT_EQ(refusal({over}), "ไฟล์รูปใหญ่เกินไป (เกิน 4 MB) หรือว่างเปล่า");
}

}  // namespace
}  // namespace zorvik::ai
