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

Result<std::string> resolve_final_url(const Client& client, std::string_view url,
                                      const RedirectRule& rule, const CancelFlag& cancel) {
  std::string current(url);
  for (int hop = 0;; ++hop) {
    Request request;
    request.url = current;
    request.cancel = cancel;
    std::optional<ResponseHead> head;
    const auto sent = client.stream(
        request,
        [&](const ResponseHead& reply) {
          head = reply;
          return false;  // the head is all this needs
        },
        [](std::string_view) { return false; });
    if (!head) {
      if (sent) {
        return current;
      }
      if (sent.error().kind == TransportError::Kind::cancelled) {
        return std::unexpected(cancelled_error());
      }
      return std::unexpected(http_error_to_app(sent.error()));
    }
    if (!is_redirect(*head)) {
      return current;  // the download itself reports a status other than 200
    }
    auto next = next_hop(current, *head, rule, hop);
    if (!next) {
      return std::unexpected(std::move(next.error()));
    }
    current = std::move(*next);
  }
}

}  // namespace zorvik::core::http
