// The further windows' decisions, as a table of the web view's requests: the navigation rule is
// for what the main frame shows, never for the pages embedded in it.
#include "shell/web_window_policy.hpp"

#include <gtest/gtest.h>

namespace zorvik::shell {
namespace {

using enum WebWindowAction;
using Frame = WebWindowFrame;
using Outcome = NavigationOutcome;
using Stage = WebWindowStage;

TEST(WebWindowPolicy, TheRuleDecidesForTheMainFrameOnly) {
  const struct {
    Stage stage;
    Frame frame;
    Outcome outcome;
    WebWindowAction action;
  } cases[] = {
      // Asked before the frame is known: an address for the browser waits for the reply.
      {Stage::navigation, Frame::unknown, Outcome::allow, proceed},
      {Stage::navigation, Frame::unknown, Outcome::external, proceed},
      {Stage::navigation, Frame::unknown, Outcome::block, stop},
      // The reply names the frame: an embedded video or form loads where it is.
      {Stage::response, Frame::embedded, Outcome::external, proceed},
      {Stage::response, Frame::embedded, Outcome::allow, proceed},
      {Stage::response, Frame::main, Outcome::allow, proceed},
      {Stage::response, Frame::main, Outcome::external, open_outside},
      // A main-frame load for the browser that fails before its reply goes there too, and no
      // error page replaces the help page.
      {Stage::load_failure, Frame::main, Outcome::external, open_outside},
      {Stage::load_failure, Frame::main, Outcome::allow, proceed},
      {Stage::load_failure, Frame::main, Outcome::block, stop},
      // A new window is always refused.
      {Stage::new_window, Frame::unknown, Outcome::allow, open_outside},
      {Stage::new_window, Frame::unknown, Outcome::external, open_outside},
      {Stage::new_window, Frame::unknown, Outcome::block, stop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web_window_action(c.stage, c.frame, c.outcome), c.action)
        << static_cast<int>(c.stage) << " " << static_cast<int>(c.frame) << " "
        << static_cast<int>(c.outcome);
  }
}

}  // namespace
}  // namespace zorvik::shell
