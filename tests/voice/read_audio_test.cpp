// Reading voice audio for the page: which files are served and which refused.
#include "voice/voice_audio.hpp"
#include "voice_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace zorvik::voice {
namespace {

namespace fs = std::filesystem;
using ReadAudio = testing::VoiceTest;

fs::path write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

void expect_refused(const fs::path& path) {
  const auto read = voice_read_audio(path.string());
  ASSERT_FALSE(read) << path;
  EXPECT_EQ(read.error().code, std::string("invalid_request"));
  EXPECT_EQ(read.error().message, "เปิดไฟล์เสียงนี้ไม่ได้");
}

TEST_F(ReadAudio, ProjectLinesAreServedOnAFreshInstall) {
  ASSERT_FALSE(fs::exists(cache_dir())) << "no voice cache folder yet";
  const auto line = write(project() / "voice" / "L1-0123456789abcdef.MP3", "abc");
  const auto read = voice_read_audio(line.string());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, "YWJj");
  EXPECT_EQ(*voice_read_audio(write(project() / "voice" / "a.wav", "a").string()), "YQ==");
  EXPECT_EQ(*voice_read_audio(write(project() / "voice" / "b.wav", "ab").string()), "YWI=");

  expect_refused(write(project() / "voice" / "a.ogg", "abc"));
  expect_refused(write(project() / "Voice" / "a.wav", "abc"));
  expect_refused(write(project() / "voice" / "deeper" / "a.wav", "abc"));
  // The voice folder of a project itself, not of any folder in it.
  expect_refused(write(project() / "media" / "x" / "voice" / "a.wav", "abc"));
  expect_refused(write(dir() / "elsewhere" / "p" / "voice" / "a.mp3", "abc"));
  expect_refused(project() / "voice" / "missing.mp3");
  // A link in a project's voice folder that leads out is judged by where it leads.
  const auto outside = write(dir() / "outside.mp3", "abc");
  fs::create_symlink(outside, project() / "voice" / "link.mp3");
  expect_refused(project() / "voice" / "link.mp3");
  // A pipe named like a line is refused at once instead of waited on.
  ASSERT_EQ(::mkfifo((project() / "voice" / "pipe.mp3").c_str(), 0600), 0);
  expect_refused(project() / "voice" / "pipe.mp3");
}

TEST_F(ReadAudio, PreviewsAnywhereInTheCacheUpTo50MiB) {
  const auto deep = write(cache_dir() / "preview" / "x" / "y" / "p.mp3", "abc");
  EXPECT_EQ(*voice_read_audio(deep.string()), "YWJj");
  const auto limit = cache_dir() / "preview" / "limit.wav";
  write(limit, "");
  fs::resize_file(limit, kMaxVoiceAudioBytes);
  const auto read = voice_read_audio(limit.string());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 4 * ((kMaxVoiceAudioBytes + 2) / 3));
  fs::resize_file(limit, kMaxVoiceAudioBytes + 1);
  expect_refused(limit);
  expect_refused(write(cache_dir() / "voices.json", "{}"));
}

}  // namespace
}  // namespace zorvik::voice
