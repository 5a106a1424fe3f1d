// The capture rule as a table of requests: the embedded page gets the microphone alone; a
// camera, the screen, or any mix with them is refused, and so is every other page.
#include "shell/media_permission.hpp"

#include <gtest/gtest.h>

namespace zorvik::shell {
namespace {

TEST(CapturePermission, OnlyTheMicrophoneAndOnlyForTheEmbeddedPage) {
  constexpr std::string_view page = "zorvik://localhost/index.html#/project/p1/export";
  const struct {
    CaptureRequest request;
    std::string_view uri;
    bool allowed;
  } cases[] = {
      {{.audio = true}, page, true},
      {{.audio = true}, "zorvik://localhost/", true},
      {{.video = true}, page, false},
      {{.audio = true, .video = true}, page, false},
      {{.display = true}, page, false},
      {{.audio = true, .display = true}, page, false},
      {{}, page, false},
      // Other origins, however close their names.
      {{.audio = true}, "zorvik://localhost.example.com/index.html", false},
      {{.audio = true}, "zorvik://localhostx/index.html", false},
      {{.audio = true}, "https://localhost/index.html", false},
      {{.audio = true}, "about:blank", false},
      {{.audio = true}, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allow_capture(c.request, c.uri), c.allowed)
        << c.uri << " audio " << c.request.audio << " video " << c.request.video << " display "
        << c.request.display;
  }
}

}  // namespace
}  // namespace zorvik::shell
