#include "core/scrub_secrets.hpp"

#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace zorvik::core {
namespace {

TEST(ScrubSecrets, ReplacesSecretsAndUserNames) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Authorization: Bearer sk-abc.DEF_123", "Authorization: Bearer [redacted]"},
      {"bearer abc", "bearer [redacted]"},
      {"GET https://api.x.com/v1?api_key=S3CR3T&lang=th",
       "GET https://api.x.com/v1?api_key=[redacted]&lang=th"},
      {"https://b.s3/x?X-Amz-Credential=AK%2F1&X-Amz-Signature=ab12",
       "https://b.s3/x?X-Amz-Credential=AK%2F1&X-Amz-Signature=[redacted]"},
      {"login password=hunter2 ok", "login password=[redacted] ok"},
      {"token=a;secret=b", "token=[redacted];secret=[redacted]"},
      {R"({"apiKey":"abc","name":"x"})", R"({"apiKey":"[redacted]","name":"x"})"},
      {R"({"client_secret" : "abc"})", R"({"client_secret" : "[redacted]"})"},
      {R"(body {\"access_token\":\"abc\"})", R"(body {\"access_token\":\"[redacted]\"})"},
      {"open /home/somchai/Videos/คลิป.mp4", "open /home/[user]/Videos/คลิป.mp4"},
      {"file:///home/somchai/a", "file:///home/[user]/a"},
      {"cwd=/home/somchai", "cwd=/home/[user]"},
      // Left alone: no value given, a web page path, a front-end route, ordinary words.
      {"keyboard shortcut pressed", "keyboard shortcut pressed"},
      {"https://site.example/home/page", "https://site.example/home/page"},
      {"route #/home/projects", "route #/home/projects"},
      {"export done 100%", "export done 100%"},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrub_secrets(c.in, 500), c.out) << c.in;
  }
}

TEST(ScrubSecrets, CutsToTheLimitInCharacters) {
  std::string thai_160;
  for (int i = 0; i < 160; ++i) {
    thai_160 += "ก";
  }
  EXPECT_EQ(scrub_secrets(thai_160, 160), thai_160);
  const std::string cut = scrub_secrets(thai_160 + "ข", 160);
  EXPECT_EQ(utf8_length(cut), 160u);
  EXPECT_TRUE(cut.ends_with("ก…"));
  // The limit applies to the scrubbed text.
  EXPECT_EQ(scrub_secrets("token=" + std::string(200, 'x'), 160), "token=[redacted]");
}

}  // namespace
}  // namespace zorvik::core
