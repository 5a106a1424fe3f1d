// The loopback server behind local media: only with the page's token, only inside the scope,
// and in byte ranges.
#include "shell/media_server.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace zorvik::shell {
namespace {

using ::zorvik::testing::ScopedTempFolder;

// Escapes a path for use in a URL. Slashes are escaped too, so the whole path becomes a single
// segment after the token: "/a b" gives "%2Fa%20b".
std::string encode(std::string_view path) {
  std::string out;
  // The bytes are read as unsigned because std::isalnum is undefined for negative values, and a
  // sign-extended byte would print as eight hex digits instead of two.
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

TEST(MediaServer, ServesRangesOfAllowedFilesToTheTokenOnly) {
  ScopedTempFolder temp;
  // Resolved first, so a symbolic link on the way to the temporary folder cannot make the allowed
  // paths differ from the real ones.
  const auto root = std::filesystem::canonical(temp.path());
  std::filesystem::create_directories(root / "media");
  std::filesystem::create_directories(root / "private");
  std::string content;
  for (int i = 0; i < 1000; ++i)
    content += static_cast<char>('a' + i % 26);
  // The stream is a temporary that closes at the end of the statement, so the content is on disk
  // before the first request.
  std::ofstream(root / "media" / "clip 1.mp4", std::ios::binary) << content;
  std::ofstream(root / "private" / "notes.txt", std::ios::binary) << "secret";

  auto scope = std::make_shared<core::AssetScopeSet>();
  // Only "media" is allowed. "private" exists next to it, so its refusal below comes from the
  // scope and not from a missing file.
  scope->allow_directory(root / "media", core::DirectoryScope::entries);
  auto server = MediaServer::start(scope);
  ASSERT_TRUE(server.has_value()) << server.error();
  const std::string base = (*server)->base_url();
  ASSERT_TRUE(base.starts_with((*server)->origin() + "/"));

  httplib::Client client((*server)->origin());
  // What base_url adds after the origin: a slash, the token and another slash. The client is bound
  // to the origin, so requests need just this part and the encoded path.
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
  // Both ends of the range count, so 100-109 is ten bytes. The content repeats every 26 letters
  // and 100 % 26 = 22, so the part reads "wxyzabcdef".
  EXPECT_EQ(part->body, content.substr(100, 10));
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-109/1000");

  struct Case {
    std::string path;
    int status;
  };
  // Each row is stopped for its own reason. A wrong token gives 404 even for an allowed file, a
  // real file outside the scope gives 403, a path with ".." gives 400, and a missing file in an
  // allowed folder gives 404. Joining paths with "/" does not normalise them, so the ".." does
  // reach the server.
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

// One allowed file of a known size behind a running server.
class ServedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto root = std::filesystem::canonical(temp_.path());
    for (int i = 0; i < 10240; ++i)
      content_ += static_cast<char>('a' + i * 7 % 26);
    const auto file = root / "clip.webm";
    std::ofstream(file, std::ios::binary) << content_;
    auto scope = std::make_shared<core::AssetScopeSet>();
    scope->allow_file(file);
    auto server = MediaServer::start(scope);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use server_
    // without checking it for null.
    ASSERT_TRUE(server.has_value()) << server.error();
    server_ = std::move(*server);
    path_ = server_->base_url().substr(server_->origin().size()) + encode(file.string());
  }

  // Members are destroyed in reverse order, so the server goes before the folder object it serves
  // from.
  ScopedTempFolder temp_;
  std::string content_;
  std::unique_ptr<MediaServer> server_;
  std::string path_;
};

// One range is served as asked; a range past the end is refused with the size; anything else
// (several ranges, a header that is no byte range) is answered with the whole file, once.
TEST_F(ServedFile, RangesAreReadByTheSameRulesAsTheAssetScheme) {
  // 700 copies of the full range make a header of 5605 characters. Answering each one would send
  // about 7 MB for a 10 KB file, so the whole file must come back once.
  std::string many = "bytes=";
  for (int i = 0; i < 700; ++i)
    many += (i == 0 ? "" : ",") + std::string("0-10239");
  struct Case {
    std::string range;
    int status;
    std::string content_range;
    std::string body;
  };
  const std::string whole = content_;
  const Case cases[] = {
      {"bytes=-0", 416, "bytes */10240", ""},
      {"bytes=10240-", 416, "bytes */10240", ""},
      {"bytes=999999999-", 416, "bytes */10240", ""},
      {"bytes=-100", 206, "bytes 10140-10239/10240", whole.substr(10140)},
      {"bytes=10000-", 206, "bytes 10000-10239/10240", whole.substr(10000)},
      {"bytes=100-109", 206, "bytes 100-109/10240", whole.substr(100, 10)},
      {"bytes=10200-99999999", 206, "bytes 10200-10239/10240", whole.substr(10200)},
      {"bytes=0-1,5-6", 200, "", whole},
      {many, 200, "", whole},
      {"bytes=5-4", 200, "", whole},
      {"items=0-1", 200, "", whole},
  };
  httplib::Client client(server_->origin());
  for (const auto& c : cases) {
    // The long header is cut to 40 characters, which keeps failure messages readable.
    const auto label = c.range.substr(0, 40);
    auto response = client.Get(path_, {{"Range", c.range}});
    if (!response) {
      ADD_FAILURE() << label << ": " << httplib::to_string(response.error());
      continue;
    }
    EXPECT_EQ(response->status, c.status) << label;
    // A header that is not there reads as an empty string, so the rows with "" also check that a
    // whole-file answer carries no Content-Range.
    EXPECT_EQ(response->get_header_value("Content-Range"), c.content_range) << label;
    EXPECT_EQ(response->body.size(), c.body.size()) << label;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of up to 10 KB.
    EXPECT_TRUE(response->body == c.body) << label;
    if (c.status != 416) {
      EXPECT_EQ(response->get_header_value("Content-Type"), "video/webm") << label;
    }
  }
}

// Connections that never send a request take no turn from one that does.
TEST_F(ServedFile, IdleConnectionsDoNotHoldUpARequest) {
  // The last colon is the one before the port; the first belongs to the scheme.
  const auto colon = server_->origin().rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port =
      htons(static_cast<std::uint16_t>(std::stoi(server_->origin().substr(colon + 1))));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<int> idle;
  // These connections are opened and then left silent. A server that gave each one a worker from a
  // small pool would have none left for the real request.
  for (int i = 0; i < 200; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  httplib::Client client(server_->origin());
  // Far beyond what a served request needs: a request that waits its turn behind the idle
  // connections fails here instead of passing slowly.
  client.set_connection_timeout(std::chrono::seconds(60));
  client.set_read_timeout(std::chrono::seconds(60));
  auto response = client.Get(path_, {{"Range", "bytes=0-99"}});
  // Closed before the assertion, which would leave the function on failure and leak the
  // descriptors.
  for (const int fd : idle)
    ::close(fd);
  ASSERT_TRUE(response) << httplib::to_string(response.error());
  EXPECT_EQ(response->status, 206);
  EXPECT_EQ(response->body, content_.substr(0, 100));
}

// The file served is the one the scope checked: a pipe put in its place is refused at once (its
// open would otherwise wait for a writer, holding the connection's thread), and a link to a
// file outside, renamed over it again and again while it is read, never gives a byte of that
// file.
TEST(MediaServer, WhatIsSwappedInAfterTheCheckIsNeverServed) {
  ScopedTempFolder temp;
  const auto root = std::filesystem::canonical(temp.path());
  std::filesystem::create_directories(root / "media");
  std::filesystem::create_directories(root / "outside");
  const std::string inside = "inside-file-bytes";
  const std::string outside = "outside-secret-bytes";
  std::ofstream(root / "outside" / "secret.txt", std::ios::binary) << outside;
  const auto target = root / "media" / "clip.mp4";
  // Nothing ever opens the pipe for writing, so a plain blocking open for reading would hang and
  // the client would run into its 60-second timeout. The expected answer is an immediate 404.
  ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
  auto scope = std::make_shared<core::AssetScopeSet>();
  scope->allow_directory(root / "media", core::DirectoryScope::entries);
  auto server = MediaServer::start(scope);
  ASSERT_TRUE(server.has_value()) << server.error();
  const std::string path =
      (*server)->base_url().substr((*server)->origin().size()) + encode(target.string());
  httplib::Client client((*server)->origin());
  client.set_read_timeout(std::chrono::seconds(60));
  const auto pipe = client.Get(path);
  ASSERT_TRUE(pipe) << httplib::to_string(pipe.error());
  EXPECT_EQ(pipe->status, 404);
  std::filesystem::remove(target);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const auto file = root / "media" / ".file";
    const auto link = root / "media" / ".link";
    // Each pass makes both files anew, because a rename uses up its source. A rename within one
    // folder replaces the target in a single step, so a reader finds either the complete inside
    // file or the link, never a half-written file.
    while (!stop.load()) {
      std::ofstream(file, std::ios::binary) << inside;
      std::error_code ignored;
      std::filesystem::create_symlink(root / "outside" / "secret.txt", link, ignored);
      std::rename(file.c_str(), target.c_str());
      std::rename(link.c_str(), target.c_str());
    }
  });
  long served = 0;
  long leaked = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Runs for at least three seconds, and longer until one request has succeeded. Without that
  // second condition a server refusing everything would pass with zero leaks.
  while (std::chrono::steady_clock::now() < end || served == 0) {
    const auto response = client.Get(path);
    if (!response) {
      continue;
    }
    // The outside text is looked for whatever the status, so a leak in an error body counts too.
    // Refusals are expected when a request meets the link, and they are not counted.
    if (response->body.find(outside) != std::string::npos) {
      ++leaked;
    } else if (response->status == 200) {
      EXPECT_EQ(response->body, inside);
      ++served;
    }
  }
  // The thread uses locals of this test by reference and must end before they do; destroying a
  // thread that is still joinable would also terminate the process. The loop above therefore uses
  // EXPECT, which does not return early.
  stop.store(true);
  swapper.join();
  EXPECT_EQ(leaked, 0) << served << " served";
}

}  // namespace
}  // namespace zorvik::shell
