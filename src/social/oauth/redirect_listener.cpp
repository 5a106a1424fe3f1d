#include "social/oauth/redirect_listener.hpp"

#include "core/loopback_server.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>

namespace zorvik::social {
namespace {

// One lock and one signal for every attempt's outcome and for the cancel, so that a wait sees
// whichever comes first. `cancels` counts the cancels; a wait compares it with its start.
struct WaitBoard {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t cancels = 0;  // guarded by mutex
};

WaitBoard& wait_board() {
  static WaitBoard board;
  return board;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

struct OAuthLoopback::Attempt {
  std::string state;
  std::optional<SocialResult<std::string>> outcome;  // guarded by the board's mutex
};

std::string oauth_query_decode(std::string_view component) {
  std::string bytes;
  bytes.reserve(component.size());
  for (std::size_t i = 0; i < component.size(); ++i) {
    const char c = component[i];
    if (c == '+') {
      bytes.push_back(' ');
      continue;
    }
    if (c == '%' && i + 2 < component.size()) {
      const int high = hex_digit_value(component[i + 1]);
      const int low = hex_digit_value(component[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(c);
  }
  return core::utf8_lossy(bytes);
}

QueryPairs oauth_query_pairs(std::string_view query) {
  QueryPairs pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) {
      continue;
    }
    const auto equals = piece.find('=');
    const std::string_view key = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    pairs.emplace_back(oauth_query_decode(key), oauth_query_decode(value));
  }
  return pairs;
}

std::optional<std::string> query_param(const QueryPairs& pairs, std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (key == name) {
      return value;
    }
  }
  return std::nullopt;
}

SocialResult<std::string> callback_outcome(const QueryPairs& pairs, std::string_view state) {
  if (query_param(pairs, "state") != state) {
    return std::unexpected(state_mismatch_error());
  }
  if (auto error = query_param(pairs, "error")) {
    if (*error == "access_denied" || error->find("cancel") != std::string::npos) {
      return std::unexpected(sign_in_refused_error());
    }
    const auto description = query_param(pairs, "error_description");
    return std::unexpected(sign_in_failed_error(description ? *description : *error));
  }
  auto code = query_param(pairs, "code");
  if (!code || code->empty()) {
    return std::unexpected(sign_in_without_code_error());
  }
  return std::move(*code);
}

std::string callback_page(bool success) {
  return fmt::format(
      "<!doctype html><html lang=\"th\"><meta charset=\"utf-8\"><title>Zorvik</title>"
      "<body style=\"font-family:system-ui,sans-serif;text-align:center;padding:48px\">"
      "<h2>{}</h2><p>{}</p></body></html>",
      success ? "เชื่อมบัญชีแล้ว" : "เชื่อมบัญชีไม่สำเร็จ",
      success ? "กลับไปที่ Zorvik ได้เลย ปิดหน้านี้ได้" : "กลับไปที่ Zorvik แล้วลองใหม่");
}

SocialResult<std::unique_ptr<OAuthLoopback>> OAuthLoopback::open(std::string state) {
  auto attempt = std::make_shared<Attempt>();
  attempt->state = std::move(state);
  const auto serve = [attempt](const core::LoopbackRequest& request,
                               core::LoopbackResponse& response) {
    std::string_view target = request.target;
    const auto question = target.find('?');
    std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    while (path.ends_with('/')) {
      path.remove_suffix(1);
    }
    response.set_header("Connection", "close");
    if (path != "/callback") {
      response.status = 404;
      return;
    }
    auto outcome = callback_outcome(oauth_query_pairs(query), attempt->state);
    bool success = false;
    {
      // The first callback decides; a later one is shown what was decided.
      auto& board = wait_board();
      std::lock_guard lock(board.mutex);
      if (!attempt->outcome) {
        attempt->outcome = std::move(outcome);
        board.changed.notify_all();
      }
      success = attempt->outcome->has_value();
    }
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content(callback_page(success), "text/html; charset=utf-8");
  };
  core::LoopbackSettings settings;
  settings.max_connections = 4;
  settings.idle_timeout = std::chrono::seconds(1);
  settings.read_timeout = std::chrono::seconds(10);
  settings.keep_alive_max_count = 1;
  auto server = core::LoopbackServer::start(
      {{core::http::Method::get, serve}, {core::http::Method::post, serve}}, settings);
  if (!server) {
    return std::unexpected(internal_error(server.error()));
  }
  std::unique_ptr<OAuthLoopback> loopback(new OAuthLoopback());
  loopback->attempt_ = std::move(attempt);
  loopback->server_ = std::move(*server);
  return loopback;
}

OAuthLoopback::~OAuthLoopback() = default;

std::uint16_t OAuthLoopback::port() const {
  return server_ ? server_->port() : 0;
}

std::string OAuthLoopback::redirect_uri() const {
  return fmt::format("http://127.0.0.1:{}/callback/", port());
}

SocialResult<std::string> OAuthLoopback::wait(std::chrono::milliseconds limit) {
  std::optional<SocialResult<std::string>> ended;
  {
    auto& board = wait_board();
    std::unique_lock lock(board.mutex);
    const std::uint64_t cancels_at_start = board.cancels;
    const bool woken = board.changed.wait_for(lock, limit, [&] {
      return attempt_->outcome.has_value() || board.cancels != cancels_at_start;
    });
    if (attempt_->outcome) {
      ended = std::move(*attempt_->outcome);
    } else if (woken) {
      ended = std::unexpected(connect_cancelled_error());
    } else {
      ended = std::unexpected(browser_wait_timeout_error());
    }
  }
  // Outside the board's lock: closing waits for the listener's connections, whose handlers take it.
  server_.reset();
  return std::move(*ended);
}

void cancel_oauth_waits() {
  auto& board = wait_board();
  std::lock_guard lock(board.mutex);
  ++board.cancels;
  board.changed.notify_all();
}

}  // namespace zorvik::social
