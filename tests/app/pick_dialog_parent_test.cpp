/*
 * Runs the parent side of the file dialog against shell scripts that play the dialog child. A
 * script records its arguments and the request from its standard input, then replies, exits or
 * dies as the case says, so one run shows both what was sent and how the ending is read. A clean
 * exit with a readable reply gives paths or none, a bad exit gives `picker_crashed:` with a code,
 * and the rest gives `picker_unavailable:`. The last tests turn such an error into a crash event
 * and call the `pick_dialog` command without a window.
 */
#include "app/pick_dialog_parent.hpp"
#include "app/app_windows.hpp"
#include "commands/app_window_commands.hpp"
#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A stand-in for the dialog child: a script that keeps its arguments and request and then does
// what the test says.
class FakeChild {
 public:
  // `cat` reads to the end of input, so the body runs only once the parent has closed its end of
  // the pipe. The stream is a temporary, closed at the end of its statement: a script still open
  // for writing could fail to start.
  explicit FakeChild(const std::string& body) {
    std::ofstream(program(), std::ios::binary)
        << "#!/bin/sh\nprintf '%s' \"$*\" > '" << (temp_.path() / "args").string() << "'\ncat > '"
        << (temp_.path() / "request").string() << "'\n"
        << body << "\n";
    fs::permissions(program(), fs::perms::owner_all);
  }
  fs::path program() const { return temp_.path() / "child"; }
  // A file that was never written reads as an empty string, so a child that did not run shows up
  // as a failed comparison.
  std::string file(const char* name) const {
    std::ifstream in(temp_.path() / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  testing::ScopedTempFolder temp_;
};

TEST(PickDialogParent, SendsTheWholeRequestAndReadsTheReply) {
  FakeChild child(R"(printf '\n\n  {"paths":["/home/u/a b.mp4"],"other":1}  \n\n')");
  PickOptions options;
  options.kind = "open";
  options.multiple = true;
  options.filters = {PickFilter{"Video", {"mp4", "mov"}}};
  options.owner = 4242;

  const PickRun run = run_dialog_child(child.program(), options);

  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(*run, (std::vector<std::string>{"/home/u/a b.mp4"}));
  EXPECT_EQ(child.file("args"), "--pick-dialog");
  EXPECT_EQ(child.file("request"),
            R"({"kind":"open","title":null,"multiple":true,"directory":false,)"
            R"("filters":[{"name":"Video","extensions":["mp4","mov"]}],"defaultPath":null,)"
            R"("owner":4242})");
}

TEST(PickDialogParent, HowEachChildEndingIsAnswered) {
  struct Case {
    std::string body;
    // Two levels: the outer one unset expects an error, the outer one set with an empty inner one
    // expects success without paths.
    std::optional<std::optional<std::vector<std::string>>> paths;  // unset: an error
    std::string error_prefix;
  };
  const Case cases[] = {
      {R"(echo '{"paths":null}')", std::optional<std::vector<std::string>>{}, ""},
      {"echo '{}'", std::optional<std::vector<std::string>>{}, ""},
      {"exit 2", std::nullopt, "picker_crashed:0x00000002"},
      {"kill -SEGV $$", std::nullopt, "picker_crashed:0x0000008b"},  // 128 + 11
      {R"(echo '{"paths":["/a"]}'; exit 1)", std::nullopt, "picker_crashed:0x00000001"},
      {"true", std::nullopt, "picker_unavailable:"},
      {"printf '\\n\\n'", std::nullopt, "picker_unavailable:"},
      {"echo '{\"paths\":\"/a\"}'", std::nullopt, "picker_unavailable:"},
  };
  // The exit status outranks the output: `{"paths":["/a"]}` followed by `exit 1` is still a crash.
  // A death by signal 11 is reported as 139, which is 0x8b.
  for (const auto& [body, paths, error_prefix] : cases) {
    FakeChild child(body);
    const PickRun run = run_dialog_child(child.program(), PickOptions{});
    if (paths) {
      ASSERT_TRUE(run.has_value()) << body << ": " << run.error();
      EXPECT_EQ(*run, *paths) << body;
    } else {
      ASSERT_FALSE(run.has_value()) << body;
      EXPECT_TRUE(run.error().starts_with(error_prefix)) << body << ": " << run.error();
      if (error_prefix.starts_with("picker_crashed")) {
        EXPECT_EQ(run.error(), error_prefix);
      }
    }
  }
  // A program that cannot be started counts as unavailable, not as crashed, so it makes no crash
  // event.
  const PickRun missing = run_dialog_child("/nonexistent/zorvik", PickOptions{});
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().starts_with("picker_unavailable:")) << missing.error();
}

TEST(PickDialogParent, ACrashedChildMakesACrashEvent) {
  const auto event = dialog_crash_event("picker_crashed:0x00000002", {"dialog child start"});
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->source, "file-dialog-crash");
  EXPECT_EQ(event->error_type, "file_dialog_crash");
  EXPECT_EQ(event->message, "Windows file dialog process died (0x00000002)");
  EXPECT_EQ(event->trail, std::vector<std::string>{"dialog child start"});
  EXPECT_FALSE(dialog_crash_event("picker_unavailable:no reply", {}).has_value());
  // A prefix that was put on twice is taken off twice, leaving the bare code in the message.
  EXPECT_EQ(dialog_crash_event("picker_crashed:picker_crashed:0x0000008b", {})->message,
            "Windows file dialog process died (0x0000008b)");
}

TEST(PickDialogCommand, RefusesWithoutAWindowAndBeforeAnyChildOnBadOptions) {
  commands::CommandRegistry registry;
  register_app_window_commands(registry);
  const auto call = [&](json args) {
    commands::testing::Recorder recorder;
    EXPECT_TRUE(commands::dispatch_command(
        registry, commands::testing::make_call("pick_dialog", std::move(args), recorder)));
    return json::parse(recorder.wait().json);
  };
  EXPECT_EQ(call({{"opts", {{"kind", "open"}}}}), kNoCallingWindow);
  // This call has no window either, yet the answer is about `opts`: the options are decoded before
  // the window is looked for.
  const json refused = call({{"opts", {{"kind", "open"}, {"filters", nullptr}}}});
  ASSERT_TRUE(refused.is_string());
  EXPECT_TRUE(
      refused.get<std::string>().starts_with("invalid args `opts` for command "
                                             "`pick_dialog`: "))
      << refused;
}

}  // namespace
}  // namespace zorvik::app
