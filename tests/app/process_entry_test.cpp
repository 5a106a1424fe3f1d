// The process entry's decisions: which role the command line asks for, the dialog child's
// request and reply, and the fit of the main window to small screens.
#include "app/pick_dialog_child.hpp"
#include "app/process_role.hpp"
#include "app/window_fit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zorvik::app {
namespace {

// `--pick-dialog` counts only as the first argument, while `--mcp` also counts after another one.
// With both present the first decides: `--mcp --pick-dialog` is the bridge, because the dialog
// switch is then in second place. The list does not include the program's own path.
TEST(ProcessRole, SwitchesMatchOnlyExactlyAndInTheirPlace) {
  using R = ProcessRole;
  struct Case {
    std::vector<std::string_view> arguments;
    R role;
  };
  const Case cases[] = {
      {{}, R::application},
      {{"--pick-dialog"}, R::dialog_child},
      {{"--pick-dialog", "--mcp"}, R::dialog_child},
      {{"--mcp", "--pick-dialog"}, R::mcp_bridge},
      {{"--mcp"}, R::mcp_bridge},
      {{"project.zvk", "--mcp"}, R::mcp_bridge},
      {{"x", "--pick-dialog"}, R::application},
      {{"--pick-dialog=1"}, R::application},
      {{"--Pick-Dialog"}, R::application},
      {{"--pick-dialogs"}, R::application},
      {{"--mcp=1"}, R::application},
      {{"--MCP"}, R::application},
      {{"-mcp"}, R::application},
  };
  for (const auto& c : cases) {
    // `front()` on an empty vector is undefined, hence the guard for the case without arguments.
    EXPECT_EQ(choose_process_role(c.arguments), c.role)
        << (c.arguments.empty() ? "(none)" : c.arguments.front());
  }
}

TEST(PickDialogChild, ReadsTheRequest) {
  // White space around the object and the unknown member `extra` are accepted, and a null
  // `defaultPath` reads as unset.
  const auto full = parse_pick_options(
      R"( {"kind":"open","title":"เลือกคลิป","multiple":true,"directory":false,
           "filters":[{"name":"Video","extensions":["mp4","mov"]}],"defaultPath":null,
           "owner":12345,"extra":{"ignored":true}} )");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->kind, "open");
  EXPECT_EQ(full->title, "เลือกคลิป");
  EXPECT_TRUE(full->multiple);
  ASSERT_EQ(full->filters.size(), 1u);
  EXPECT_EQ(full->filters[0].name, "Video");
  EXPECT_EQ(full->filters[0].extensions, (std::vector<std::string>{"mp4", "mov"}));
  EXPECT_FALSE(full->default_path.has_value());
  EXPECT_EQ(full->owner, 12345);

  // No member is required; an absent one leaves its default, here an empty kind, no filters and no
  // owner.
  const auto empty = parse_pick_options("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->kind, "");
  EXPECT_FALSE(empty->multiple);
  EXPECT_TRUE(empty->filters.empty());
  EXPECT_FALSE(empty->owner.has_value());
}

// Leniency covers absent and unknown members only. A member of the wrong type refuses the whole
// request: 1 does not pass for true, and null, fine for `defaultPath`, is refused for `kind` and
// `filters`. The owner must fit a signed 64-bit integer, and 9223372036854775808 is one more than
// the largest. A repeated member, text after the object and a leading byte order mark are refused
// too.
TEST(PickDialogChild, RefusesUnreadableRequests) {
  for (const char* text : {
           "",
           "   ",
           "not json",
           "{} trailing",
           "[]",
           R"({"multiple":"yes"})",
           R"({"multiple":1})",
           R"({"filters":null})",
           R"({"filters":{}})",
           R"({"filters":[{"name":1}]})",
           R"({"filters":[{"extensions":"mp4"}]})",
           R"({"filters":["Video"]})",
           R"({"kind":null})",
           R"({"owner":1.5})",
           R"({"owner":9223372036854775808})",
           R"({"title":"a","title":"b"})",
           "\xEF\xBB\xBF{}",
       }) {
    EXPECT_FALSE(parse_pick_options(text).has_value()) << text;
  }
}

TEST(PickDialogChild, RequestLine) {
  // Unset optional members are written as null and not left out, and the member order is fixed,
  // since the text is compared byte for byte. Unlike the reply, the request ends without a line
  // break.
  EXPECT_EQ(pick_request_line(PickOptions{}),
            R"({"kind":"","title":null,"multiple":false,"directory":false,"filters":[],)"
            R"("defaultPath":null,"owner":null})");
  // Values pass through unjudged: a save dialog with `directory` set, a filter without extensions
  // and a negative owner all appear as given, with Thai text unescaped.
  const PickOptions full{.kind = "save",
                         .title = "บันทึกวิดีโอ",
                         .multiple = false,
                         .directory = true,
                         .filters = {PickFilter{"วิดีโอ", {"mp4", "mov"}}, PickFilter{"All", {}}},
                         .default_path = "/home/ผู้ใช้/คลิป.mp4",
                         .owner = -7};
  EXPECT_EQ(
      pick_request_line(full),
      R"({"kind":"save","title":"บันทึกวิดีโอ","multiple":false,"directory":true,)"
      R"("filters":[{"name":"วิดีโอ","extensions":["mp4","mov"]},{"name":"All","extensions":[]}],)"
      R"("defaultPath":"/home/ผู้ใช้/คลิป.mp4","owner":-7})");
}

TEST(PickDialogChild, ReplyLine) {
  // No choice still has to produce a line, because the parent takes a clean exit without output as
  // `picker_unavailable:`, not as an empty choice.
  EXPECT_EQ(pick_reply_line(std::nullopt), "{\"paths\":null}\n");
  EXPECT_EQ(pick_reply_line(std::vector<std::string>{"/home/u/คลิป.mp4", "/tmp/b"}),
            "{\"paths\":[\"/home/u/คลิป.mp4\",\"/tmp/b\"]}\n");
}

// The work area is divided by the scale factor and compared with the configured 1360x860. If
// either side is too small the window is maximised, and each minimum becomes the smaller of the
// configured one and the work area.
TEST(WindowFit, MaximisesOnlyWhereTheConfiguredSizeDoesNotFit) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    double scale;
    std::optional<WindowFit> fit;
  };
  // An exact fit, 1360x860, changes nothing. 1366x728 is wide enough but too low, so it maximises
  // and keeps the 1024x680 minimum; 1024x600 lowers the minimum height to 600, and 800x560 lowers
  // both. At scale 1.5, 1920x1080 is 1280x720 logical, too small on both sides.
  const Case cases[] = {
      {2560, 1400, 1.0, std::nullopt},
      {1920, 1040, 1.0, std::nullopt},
      {1360, 860, 1.0, std::nullopt},
      {1366, 728, 1.0, WindowFit{1024, 680, true}},
      {1280, 680, 1.0, WindowFit{1024, 680, true}},
      {1024, 600, 1.0, WindowFit{1024, 600, true}},
      {800, 560, 1.0, WindowFit{800, 560, true}},
      // Physical pixels over the scale factor: 2880x1800 at 2.0 is 1440x900 logical.
      {2880, 1800, 2.0, std::nullopt},
      {2560, 1600, 2.0, WindowFit{1024, 680, true}},
      {1920, 1080, 1.5, WindowFit{1024, 680, true}},
  };
  for (const auto& c : cases) {
    const auto fit = fit_main_window({.work_area_width = c.width,
                                      .work_area_height = c.height,
                                      .scale_factor = c.scale,
                                      .width = 1360,
                                      .height = 860,
                                      .min_width = 1024,
                                      .min_height = 680});
    // This has to be an assertion that stops the test: the block below reads `c.fit` whenever
    // `fit` is set.
    ASSERT_EQ(fit.has_value(), c.fit.has_value()) << c.width << "x" << c.height << "@" << c.scale;
    if (fit) {
      EXPECT_DOUBLE_EQ(fit->min_width, c.fit->min_width) << c.width << "x" << c.height;
      EXPECT_DOUBLE_EQ(fit->min_height, c.fit->min_height) << c.width << "x" << c.height;
      EXPECT_TRUE(fit->maximize);
    }
  }
  // A configuration without minimum sizes sets 0.
  const auto no_minimum = fit_main_window({.work_area_width = 1366,
                                           .work_area_height = 728,
                                           .scale_factor = 1.0,
                                           .width = 1360,
                                           .height = 860,
                                           .min_width = 0,
                                           .min_height = 0});
  ASSERT_TRUE(no_minimum.has_value());
  EXPECT_EQ(no_minimum->min_width, 0);
}

}  // namespace
}  // namespace zorvik::app
