#include "rorov/exchange.hpp"

#include "aicore/provider_http.hpp"
#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "rorov/identity.hpp"
#include "rorov/session.hpp"

#include <cmath>
#include <limits>

namespace zorvik::rorov {

bool is_success(std::uint16_t status) {
  return status >= 200 && status <= 299;
}

core::http::ServiceRequest rorov_request(const RorovSession& session, std::string url,
                                         std::optional<nlohmann::json> body,
                                         const std::optional<std::string>& device_token,
                                         const std::optional<std::string>& account_token,
                                         bool include_machine) {
  core::http::ServiceRequest request;
  if (body) {
    request = core::http::json_request(std::move(url), std::move(*body));
  } else {
    request.method = core::http::Method::get;
    request.url = std::move(url);
  }
  request.timeout = kAccountApiTimeout;
  build_rorov_headers(
      request, session.client_version, device_token, account_token,
      include_machine ? std::optional<std::string>(session.machine_id) : std::nullopt);
  if (is_machine_id(session.machine_id)) {
    request.headers.push_back({"x-rorov-device-id", session.machine_id});
  } else if (device_token) {
    request.headers.push_back({"x-rorov-device-id", device_id(*device_token)});
  }
  if (!session.device_name.empty()) {
    request.headers.push_back({"x-rorov-device-name", session.device_name});
  }
  return request;
}

namespace {

aicore::AiKindResult<RorovReply> send_with(core::http::ServiceRequest request,
                                           std::optional<std::string> body_text,
                                           std::size_t max_body, const core::CancelFlag& cancel) {
  auto client = core::http::profile_client(core::http::ClientProfile::api_no_redirect);
  if (!client) {
    return std::unexpected(aicore::AiErrorKind::internal(client.error()));
  }
  if (body_text) {
    request.upload = core::http::RawBody{std::move(*body_text), std::string()};
  }
  // Every body is kept as it came, error bodies too, up to the one cap.
  const core::http::ReplyLimits limits{
      .max_body_bytes = max_body, .error_body_bytes = std::nullopt, .clean_utf8 = false};
  auto sent = core::http::service_send(**client, std::move(request), cancel, limits);
  if (!sent) {
    return std::unexpected(aicore::classify_service_error(sent.error()));
  }
  RorovReply reply;
  reply.status = static_cast<std::uint16_t>(sent->head.status);
  reply.headers = core::http::plain_headers(sent->head.headers);
  reply.body = std::move(sent->body);
  return reply;
}

}  // namespace

aicore::AiKindResult<RorovReply> rorov_send(const core::http::ServiceRequest& request,
                                            std::size_t max_body, const core::CancelFlag& cancel) {
  return send_with(request, std::nullopt, max_body, cancel);
}

aicore::AiKindResult<RorovReply> rorov_send_text(const core::http::ServiceRequest& request,
                                                 std::string body_text, std::size_t max_body,
                                                 const core::CancelFlag& cancel) {
  return send_with(request, std::move(body_text), max_body, cancel);
}

std::optional<std::string> find_header(const core::http::Headers& headers, std::string_view name) {
  const std::string lower = core::ascii_lower(name);
  for (const auto& header : headers) {
    if (header.name == lower) {
      return header.value;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> header_u64(const core::http::Headers& headers, std::string_view name) {
  return aicore::parse_header_u64(find_header(headers, name));
}

}  // namespace zorvik::rorov
