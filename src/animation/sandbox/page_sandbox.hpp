// The render sandbox: a headless browser that can reach no network, one tab whose page is served
// from memory by the request filter, and the page's time controller (`window.__zorvik` with
// `ready`, `errors` and `seek(t)`) driven frame by frame, each frame a PNG screenshot of the
// viewport. A page that throws, reports errors or hangs is a page error; everything else that
// fails is the browser's.
#pragma once

#include "animation/sandbox/request_filter.hpp"
#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "web/browser.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::animation {

struct SandboxError {
  enum class Kind : std::uint8_t { browser = 1, page, cancelled };
  Kind kind = Kind::browser;
  std::string text;                // browser: a Thai sentence, often with the DevTools error
  std::vector<std::string> texts;  // page: each at most 300 characters

  static SandboxError browser(std::string text) { return {Kind::browser, std::move(text), {}}; }
  static SandboxError page(std::vector<std::string> texts) {
    return {Kind::page, {}, std::move(texts)};
  }
  static SandboxError cancelled() { return {Kind::cancelled, {}, {}}; }
};

template <typename T>
using SandboxResult = std::expected<T, SandboxError>;

// `browser` with the text, `page_error` with the texts one per line as detail, `cancelled`.
core::AppError sandbox_error_to_app(const SandboxError& error);

// The switches the sandbox adds to the launcher's own: no name resolves, all traffic goes to a
// dead local proxy, WebRTC's UDP too, no background traffic, pop-ups or prompts, pixel ratio 1,
// sRGB, and a capped script heap.
std::vector<std::string> sandbox_switches();

// "window.__zorvik.seek(<t with six decimals>)".
std::string seek_expression(double t);

// Valid UTF-8 text cut to its first 300 code points.
std::string page_text(std::string_view text);

struct SandboxSession {
  std::shared_ptr<web::BrowserHandle> browser;
  std::string tab_session;
  std::shared_ptr<FilterState> filter;
  // Kills the browser once the run's abort flag is set.
  core::CancelSubscription abort_watch;

  SandboxSession() = default;
  SandboxSession(const SandboxSession&) = delete;
  SandboxSession& operator=(const SandboxSession&) = delete;
  ~SandboxSession();
};

struct SandboxRequest {
  std::string browser_path;
  std::filesystem::path profile_dir;
  // The browser's TMPDIR, which the caller removes after the run; empty keeps ours.
  std::filesystem::path temp_dir;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string document;
  // Set when the run is given up (cancelled, out of time): the browser is killed at once.
  core::CancelFlag abort;
};

SandboxResult<std::unique_ptr<SandboxSession>> open_page_session(const SandboxRequest& request);

// The page at time `t` seconds as PNG bytes.
SandboxResult<std::string> capture_frame(SandboxSession& session, double t);

// Asks the browser to close and waits for it; never fails.
void close_page_session(SandboxSession& session);

std::uint64_t blocked_count(const SandboxSession& session);

SandboxResult<nlohmann::json> sandbox_evaluate(SandboxSession& session, std::string_view expression,
                                               std::chrono::milliseconds limit);

}  // namespace zorvik::animation
