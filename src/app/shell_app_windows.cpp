/*
 * Carries window requests from worker threads to the shell's main thread and hands the answers
 * back. Showing a help page either reuses the window that already has the kind's label or opens a
 * new one, with the size and place saved in the data folder when they are usable. The navigation
 * rule and the geometry callback given to a new window go on working after the call has returned.
 */
#include "app/shell_app_windows.hpp"

#include "core/http_url.hpp"
#include "shell/main_thread.hpp"

#include <future>

namespace zorvik::app {
namespace {

// Runs `work` on the main thread and waits for its answer.
template <typename Work>
auto on_main_thread(Work work) -> decltype(work()) {
  std::promise<decltype(work())> answer;
  auto future = answer.get_future();
  // The closure may capture by reference because `future.get()` keeps this frame, with `work` and
  // `answer`, alive until the value is set.
  shell::post_to_main([&] { answer.set_value(work()); });
  return future.get();
}

// An address as the URL parser writes it out, so that equal addresses compare equal.
std::string written_out(const std::string& url) {
  // Resolving an address against itself only normalises it; one that cannot be resolved is
  // compared as it was given.
  return core::http::resolve_url(url, url).value_or(url);
}

shell::NavigationOutcome navigation_outcome(std::string_view url) {
  switch (help_navigation_rule(url, help_allowed_hosts(), help_chat_domain())) {
    case HelpNavigation::allow:
      return shell::NavigationOutcome::allow;
    case HelpNavigation::external:
      return shell::NavigationOutcome::external;
    case HelpNavigation::block:
      break;
  }
  // `block` is also the answer for a value the switch does not name.
  return shell::NavigationOutcome::block;
}

class ShellAppWindows final : public AppWindows {
 public:
  explicit ShellAppWindows(shell::App& app) : app_(app) {}

  std::optional<std::int64_t> main_window_id() override {
    return on_main_thread([this] { return app_.native_window_id("main"); });
  }

  std::expected<void, std::string> show_help(HelpKind kind, const std::string& url) override {
    return on_main_thread([&] { return show_help_on_main(kind, url); });
  }

 private:
  std::expected<void, std::string> show_help_on_main(HelpKind kind, const std::string& url) {
    const HelpWindowLook look = help_window_look(kind);
    const std::string label(look.label);
    if (const auto address = app_.web_window_address(label)) {
      // The same page is not reloaded; the window only comes to the front.
      if (written_out(*address) != written_out(url)) {
        // A failed navigation returns at once, without bringing the window to the front.
        if (auto navigated = app_.navigate_web_window(label, url); !navigated) {
          return navigated;
        }
      }
      return app_.present_web_window(label);
    }
    shell::WebWindowSpec spec;
    spec.label = label;
    spec.title = std::string(look.title);
    spec.url = url;
    spec.width = look.width;
    spec.height = look.height;
    spec.min_width = kHelpMinWidth;
    spec.min_height = kHelpMinHeight;
    spec.navigation_rule = navigation_outcome;
    // Without a data folder the window opens at its default size and its geometry is not saved.
    if (const auto data_folder = app_.data_dir()) {
      if (const auto bounds = usable_help_bounds(*data_folder, kind)) {
        spec.width = bounds->w;
        spec.height = bounds->h;
        spec.position = std::pair{bounds->x, bounds->y};
      }
      // The callback outlives this call, so it holds its own copies of the folder and the kind.
      spec.on_geometry = [folder = *data_folder, kind](const shell::WebWindowGeometry& geometry) {
        save_help_bounds(folder, kind,
                         HelpBounds{geometry.x, geometry.y, geometry.width, geometry.height});
      };
    }
    return app_.open_web_window(std::move(spec));
  }

  shell::App& app_;
};

}  // namespace

std::shared_ptr<AppWindows> shell_app_windows(shell::App& app) {
  return std::make_shared<ShellAppWindows>(app);
}

}  // namespace zorvik::app
