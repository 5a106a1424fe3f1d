// The real page in a real window, driven for the window tests: one script run in the start page
// once it is drawn, with the real command table behind the bridge (and a few test-only commands,
// named "test_...", beside it).
#pragma once

#include "shell/shell.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::shell {

struct PageRun {
  std::optional<std::expected<std::string, std::string>> result;
  bool setup_ran = false;
  std::vector<RunEventKind> events;
};

// Waits (through the main loop) until the start page is drawn, runs `script` in it and closes
// the window. `on_setup` runs in the app's setup, before the page loads.
PageRun run_in_page(const std::string& script, std::function<void()> on_setup = {});

// WebKit's stand-in capture devices for every open web view (the test display has no sound card
// or camera); called before the page loads, from `run_in_page`'s `on_setup`.
void use_stand_in_capture_devices();

}  // namespace zorvik::shell
