#include "shell/web_window_policy.hpp"

namespace zorvik::shell {

WebWindowAction web_window_action(WebWindowStage stage, WebWindowFrame frame,
                                  NavigationOutcome outcome) {
  if (outcome == NavigationOutcome::block) {
    return WebWindowAction::stop;
  }
  switch (stage) {
    case WebWindowStage::new_window:
      return WebWindowAction::open_outside;
    case WebWindowStage::navigation:
      // Allowed, or for the browser but perhaps only in an embedded page: the reply tells.
      return WebWindowAction::proceed;
    case WebWindowStage::response:
    case WebWindowStage::load_failure:
      break;
  }
  if (outcome == NavigationOutcome::allow || frame == WebWindowFrame::embedded) {
    return WebWindowAction::proceed;
  }
  return WebWindowAction::open_outside;
}

}  // namespace zorvik::shell
