#include "core/http_redirect.hpp"

#include "core/http_url.hpp"
#include "core/jobs.hpp"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace zorvik::core::http {

bool https_host_allowed(std::string_view url, std::span<const std::string_view> domains) {
  const auto parts = parse_url(url);
  if (!parts || parts->scheme != "https" || parts->has_user_info) {
    return false;
  }
  const std::string& name = parts->host;
  for (const auto domain : domains) {
    if (name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                           name[name.size() - domain.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

bool is_redirect(const ResponseHead& head) {
  const int status = head.status;
  return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
         head.header("Location").has_value();
}

Result<std::string> next_hop(std::string_view current, const ResponseHead& head,
                             const RedirectRule& rule, int hops_taken) {
  const std::string location = head.header("Location").value_or("");
  if (hops_taken >= rule.max_redirects) {
    return std::unexpected(
        http_error_to_app({TransportError::Kind::failed,
                           fmt::format("Maximum ({}) redirects followed", rule.max_redirects)}));
  }
  auto next = resolve_url(current, location);
  if (!next || !https_host_allowed(*next, rule.domains)) {
    return std::unexpected(error_with_detail(rule.refusal, location));
  }
  return std::move(*next);
}

WalkEnd follow_redirects(std::string url, const RedirectWalk& walk, const HeadHandler& on_head,
                         const PieceHandler& on_piece) {
  WalkEnd end;
  for (int index = 0;; ++index) {
    end.url = url;
    auto hop = walk.prepare(url, index);
    if (!hop || hop->client == nullptr) {
      end.kind = WalkEnd::Kind::stopped;
      return end;
    }
    if (hop->request.url.empty()) {
      hop->request.url = url;
    }
    std::optional<ResponseHead> redirect;
    bool answered = false;
    auto sent = hop->client->stream(
        hop->request,
        [&](const ResponseHead& head) {
          if (walk.redirects(head)) {
            redirect = head;
            return false;
          }
          answered = true;
          return !on_head || on_head(head);
        },
        on_piece);
    if (!redirect) {
      end.kind = answered || sent ? WalkEnd::Kind::answered : WalkEnd::Kind::transport;
      if (!sent) {
        end.error = std::move(sent.error());
      }
      return end;
    }
    auto next = walk.next(url, *redirect, index);
    if (!next) {
      end.kind = WalkEnd::Kind::stopped;
      return end;
    }
    url = std::move(*next);
  }
}

Result<std::string> resolve_final_url(const Client& client, std::string_view url,
                                      const RedirectRule& rule, const CancelFlag& cancel) {
  std::optional<AppError> refused;
  const RedirectWalk walk{
      .prepare = [&](const std::string&, int) -> std::optional<Hop> {
        Request request;
        request.cancel = cancel;
        return Hop{&client, std::move(request)};
      },
      .redirects = is_redirect,
      .next = [&](const std::string& current, const ResponseHead& head,
                  int index) -> std::optional<std::string> {
        auto next = next_hop(current, head, rule, index);
        if (!next) {
          refused = std::move(next.error());
          return std::nullopt;
        }
        return std::move(*next);
      },
  };
  // The head is all this needs; the download itself reports a status other than 200.
  const auto end = follow_redirects(
      std::string(url), walk, [](const ResponseHead&) { return false; },
      [](std::string_view) { return false; });
  if (refused) {
    return std::unexpected(std::move(*refused));
  }
  if (end.kind == WalkEnd::Kind::transport) {
    if (end.error->kind == TransportError::Kind::cancelled) {
      return std::unexpected(cancelled_error());
    }
    return std::unexpected(http_error_to_app(*end.error));
  }
  return end.url;
}

}  // namespace zorvik::core::http
