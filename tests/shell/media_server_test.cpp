// The loopback server behind local media: only with the page's token, only inside the scope,
// and in byte ranges.
#include "shell/media_server.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

namespace zorvik::shell {
namespace {

using ::zorvik::testing::ScopedTempFolder;

std::string encode(std::string_view path) {
  std::string out;
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

TEST(MediaServer, ServesRangesOfAllowedFilesToTheTokenOnly) {
  ScopedTempFolder temp;
  const auto root = std::filesystem::canonical(temp.path());
  std::filesystem::create_directories(root / "media");
  std::filesystem::create_directories(root / "private");
  std::string content;
  for (int i = 0; i < 1000; ++i)
    content += static_cast<char>('a' + i % 26);
  std::ofstream(root / "media" / "clip 1.mp4", std::ios::binary) << content;
  std::ofstream(root / "private" / "notes.txt", std::ios::binary) << "secret";

  auto scope = std::make_shared<AssetScopeSet>();
  scope->allow_directory(root / "media", core::DirectoryScope::entries);
  auto server = MediaServer::start(scope);
  ASSERT_TRUE(server.has_value()) << server.error();
  const std::string base = (*server)->base_url();
  ASSERT_TRUE(base.starts_with((*server)->origin() + "/"));

  httplib::Client client((*server)->origin());
  const std::string prefix = base.substr((*server)->origin().size());
  const std::string clip = prefix + encode((root / "media" / "clip 1.mp4").string());

  auto whole = client.Get(clip);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, content);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");

  auto part = client.Get(clip, {{"Range", "bytes=100-109"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, content.substr(100, 10));
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-109/1000");

  struct Case {
    std::string path;
    int status;
  };
  const Case refused[] = {
      {"/00000000000000000000000000000000/" + encode((root / "media" / "clip 1.mp4").string()),
       404},
      {prefix + encode((root / "private" / "notes.txt").string()), 403},
      {prefix + encode((root / "media" / ".." / "private" / "notes.txt").string()), 400},
      {prefix + encode((root / "media" / "missing.mp4").string()), 404},
  };
  for (const auto& c : refused) {
    auto response = client.Get(c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, c.status) << c.path;
    EXPECT_NE(response->body, "secret");
  }
}

}  // namespace
}  // namespace zorvik::shell
