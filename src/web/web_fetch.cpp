#include "web/web_fetch.hpp"

#include "core/ascii_text.hpp"
#include "core/http.hpp"
#include "core/http_redirect.hpp"
#include "core/http_url.hpp"
#include "web/web_guard.hpp"
#include "web/web_texts.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>

namespace zorvik::web {
namespace {

constexpr int kMaxRedirects = 5;

struct KindRules {
  std::string_view accept;
  std::uint64_t cap;
  std::string_view wrong_type;
  bool cut_at_cap;
};

KindRules rules_of(FetchKind kind) {
  switch (kind) {
    case FetchKind::page:
      return {"text/html,application/xhtml+xml;q=0.9,*/*;q=0.1", kPageCap, texts::kNotHtmlPage,
              true};
    case FetchKind::css:
      return {"text/css,*/*;q=0.1", kCssCap, texts::kNotCss, false};
    case FetchKind::image:
      break;
  }
  return {"image/avif,image/webp,image/png,image/svg+xml,image/*;q=0.8", kImageCap,
          texts::kNotPicture, false};
}

bool visible_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

bool type_accepted(FetchKind kind, std::string_view media) {
  if (media.empty() || media == "application/octet-stream" || media == "binary/octet-stream") {
    return true;
  }
  switch (kind) {
    case FetchKind::page:
      return media == "text/html" || media == "application/xhtml+xml" || media == "text/plain";
    case FetchKind::css:
      return media == "text/css" || media == "text/plain";
    case FetchKind::image:
      return media.starts_with("image/");
  }
  return false;
}

std::string too_large(std::uint64_t cap) {
  return fmt::format(texts::kWebFileTooLarge, cap / 1'048'576);
}

// What one fetch keeps from its first hop to its last piece.
struct FetchState {
  FetchKind kind;
  KindRules rules;
  const FetchLimits& limits;
  std::optional<std::string> failure{};  // why a hop was refused
  std::string current_text{};            // the current hop's link, fragment removed
  // Each hop has a client of its own: nothing (a name, a pin, a connection) outlives it.
  std::shared_ptr<const core::http::Client> hop_client{};
  std::string body{};
  bool capped = false;
};

// One hop: its link through the guard, a fresh client, the request pinned to the addresses the
// guard checked.
std::optional<core::http::Hop> prepare_fetch_hop(FetchState& state, const std::string& url) {
  auto guarded = guard_link(url);
  if (!guarded) {
    state.failure =
        guarded.error().kind == GuardRefusal::Kind::addresses
            ? replace_all(std::move(guarded.error().text), texts::kRecordWord, texts::kFetchWord)
            : std::move(guarded.error().text);
    return std::nullopt;
  }
  auto client = core::http::fresh_client(core::http::ClientProfile::guarded_web_hop);
  if (!client) {
    state.failure = fmt::format(texts::kConnectionSetupFailed, client.error());
    return std::nullopt;
  }
  state.hop_client = std::move(*client);
  core::http::Hop hop{state.hop_client.get(), {}};
  hop.request.headers = {{"Accept", std::string(state.rules.accept)}};
  if (state.limits.total) {
    hop.request.total_timeout = *state.limits.total;
  }
  if (!guarded->link.ip) {
    hop.request.pinned = core::http::PinnedHost{guarded->link.host, guarded->link.port,
                                                std::move(guarded->addresses)};
  }
  state.current_text = guarded->link.text;
  hop.request.url = state.current_text;
  return hop;
}

// The link a redirect points to, read from its place and counted.
std::optional<std::string> next_fetch_hop(FetchState& state, const core::http::ResponseHead& head,
                                          int index) {
  const auto location = head.header("Location");
  if (!location || !visible_ascii(*location)) {
    state.failure = std::string(texts::kRedirectWithoutPlace);
    return std::nullopt;
  }
  auto next = core::http::resolve_url(state.current_text, core::trim_ascii_space(*location));
  if (!next) {
    state.failure = std::string(texts::kRedirectToBadLink);
    return std::nullopt;
  }
  // The target is read first, so a malformed one is told before the count.
  if (index >= kMaxRedirects) {
    state.failure = std::string(texts::kTooManyRedirects);
    return std::nullopt;
  }
  return next;
}

// The answer's head: a success status, a type the kind accepts and a declared size under its cap.
bool accept_fetch_head(FetchState& state, const core::http::ResponseHead& head) {
  if (head.status < 200 || head.status > 299) {
    state.failure = fmt::format(texts::kWebAnswered, head.status);
    return false;
  }
  const std::string type = head.header("Content-Type").value_or("");
  const std::string_view clean = visible_ascii(type) ? std::string_view(type) : std::string_view();
  const std::string media =
      core::ascii_lower(core::trim_ascii_space(clean.substr(0, clean.find(';'))));
  if (!type_accepted(state.kind, media)) {
    state.failure = std::string(state.rules.wrong_type);
    return false;
  }
  if (head.content_length && *head.content_length > state.rules.cap) {
    state.failure = too_large(state.rules.cap);
    return false;
  }
  return true;
}

// One piece of the body kept under the kind's cap: a page is cut there, anything else refused.
bool keep_fetch_piece(FetchState& state, std::string_view piece) {
  if (state.body.size() + piece.size() <= state.rules.cap) {
    state.body.append(piece);
    return true;
  }
  if (state.rules.cut_at_cap) {
    state.body.append(piece.substr(0, state.rules.cap - state.body.size()));
    state.capped = true;
  } else {
    state.failure = too_large(state.rules.cap);
  }
  return false;
}

// How the walk ended, as the fetch's answer: a refused hop's reason first, then a transport or
// read failure (a page cut at its cap stopped the transfer on purpose), else the resource.
storage::TextResult<WebResource> fetch_outcome(FetchState& state, const core::http::WalkEnd& end) {
  if (state.failure) {
    return std::unexpected(std::move(*state.failure));
  }
  using Kind = core::http::WalkEnd::Kind;
  if (end.error &&
      !(state.capped && end.error->kind == core::http::TransportError::Kind::stopped)) {
    if (end.kind == Kind::transport) {
      return std::unexpected(end.error->kind == core::http::TransportError::Kind::timeout
                                 ? std::string(texts::kWebTooSlow)
                                 : std::string(texts::kWebUnreachable));
    }
    return std::unexpected(std::string(texts::kWebReadIncomplete));
  }
  return WebResource{state.current_text, std::move(state.body)};
}

}  // namespace

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

storage::TextResult<WebResource> web_fetch(std::string_view link, FetchKind kind,
                                           const FetchLimits& limits) {
  FetchState state{.kind = kind, .rules = rules_of(kind), .limits = limits};
  const core::http::RedirectWalk walk{
      .prepare = [&](const std::string& url, int) { return prepare_fetch_hop(state, url); },
      .redirects =
          [](const core::http::ResponseHead& head) {
            return head.status >= 300 && head.status <= 399;
          },
      .next = [&](const std::string&, const core::http::ResponseHead& head,
                  int index) { return next_fetch_hop(state, head, index); },
  };
  const core::http::HeadHandler on_head = [&](const core::http::ResponseHead& head) {
    return accept_fetch_head(state, head);
  };
  const core::http::PieceHandler on_piece = [&](std::string_view piece) {
    return keep_fetch_piece(state, piece);
  };

  // The walk starts from the given text; every hop's guard parses it again, and the request goes
  // to the link as the guard wrote it, so the host asked is the host checked.
  const auto end = core::http::follow_redirects(std::string(link), walk, on_head, on_piece);
  return fetch_outcome(state, end);
}

}  // namespace zorvik::web
