#include "rorov/exchange.hpp"

#include "ai/llm/llm_provider.hpp"
#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "rorov/identity.hpp"
#include "rorov/session.hpp"

#include <cmath>
#include <limits>
#include <mutex>

namespace zorvik::rorov {

namespace {

using Type = ai::AiErrorKind::Type;

struct RorovClient {
  std::shared_ptr<const core::http::Client> client;
  std::string failure;
};

const RorovClient& rorov_client() {
  static const RorovClient built = [] {
    core::http::ClientSettings settings;
    settings.user_agent = "Zorvik/" + std::string(ZORVIK_VERSION);
    settings.connect_timeout = std::chrono::seconds(10);
    settings.max_redirects = 0;
    // The endpoints may name a server on this machine over plain HTTP.
    settings.protocols = "http,https";
    settings.redirect_protocols = "https";
    auto client = core::http::Client::create(std::move(settings));
    if (!client) {
      return RorovClient{nullptr, std::move(client.error())};
    }
    return RorovClient{std::move(*client), {}};
  }();
  return built;
}

}  // namespace

bool is_success(std::uint16_t status) {
  return status >= 200 && status <= 299;
}

ai::ProviderRequest rorov_request(const RorovSession& session, std::string url,
                                  std::optional<nlohmann::json> body,
                                  const std::optional<std::string>& device_token,
                                  const std::optional<std::string>& account_token,
                                  bool include_machine) {
  ai::ProviderRequest request;
  if (body) {
    request = ai::json_request_parts(std::move(url), std::move(*body));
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

ai::AiKindResult<RorovReply> send_with(const ai::ProviderRequest& request,
                                       std::optional<std::string> body_text, std::size_t max_body) {
  const RorovClient& built = rorov_client();
  if (!built.client) {
    return std::unexpected(ai::AiErrorKind::internal(built.failure));
  }
  core::http::Request out;
  out.method = request.method;
  out.url = request.url;
  out.headers = request.headers;
  out.total_timeout = request.timeout;
  if (body_text) {
    out.body = core::http::RawBody{std::move(*body_text), std::string()};
  } else if (request.body) {
    try {
      out.body = core::http::RawBody{request.body->dump(), std::string()};
    } catch (const nlohmann::json::exception& error) {
      return std::unexpected(ai::AiErrorKind::internal(error.what()));
    }
  }
  RorovReply reply;
  bool head_seen = false;
  bool too_large = false;
  const auto head = built.client->stream(
      out,
      [&](const core::http::ResponseHead& head_in) {
        head_seen = true;
        reply.status = static_cast<std::uint16_t>(head_in.status);
        for (const auto& header : head_in.headers) {
          if (auto pair = ai::header_pair(header.name, header.value)) {
            reply.headers.push_back(std::move(*pair));
          }
        }
        return true;
      },
      [&](std::string_view piece) {
        if (reply.body.size() + piece.size() > max_body) {
          too_large = true;
          return false;
        }
        reply.body.append(piece);
        return true;
      });
  if (!head) {
    if (too_large) {
      return std::unexpected(ai::AiErrorKind::of(Type::decode));
    }
    return std::unexpected(ai::classify_http_error(
        head.error(), head_seen ? ai::HttpStage::reading_body : ai::HttpStage::sending));
  }
  return reply;
}

}  // namespace

ai::AiKindResult<RorovReply> rorov_send(const ai::ProviderRequest& request, std::size_t max_body) {
  return send_with(request, std::nullopt, max_body);
}

ai::AiKindResult<RorovReply> rorov_send_text(const ai::ProviderRequest& request,
                                             std::string body_text, std::size_t max_body) {
  return send_with(request, std::move(body_text), max_body);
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
  return ai::parse_header_u64(find_header(headers, name));
}

const nlohmann::json* json_at(const nlohmann::json& value, std::string_view pointer) {
  const nlohmann::json* at = &value;
  for (const auto& token : core::json_pointer_tokens(pointer)) {
    if (!at->is_object()) {
      return nullptr;
    }
    const auto found = at->find(token);
    if (found == at->end()) {
      return nullptr;
    }
    at = &*found;
  }
  return at;
}

std::optional<std::string> json_text_at(const nlohmann::json& value, std::string_view pointer) {
  const nlohmann::json* at = json_at(value, pointer);
  if (at == nullptr || !at->is_string() || at->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return at->get<std::string>();
}

std::uint64_t json_count_at(const nlohmann::json& value, std::string_view pointer) {
  const nlohmann::json* at = json_at(value, pointer);
  if (at == nullptr) {
    return 0;
  }
  if (at->is_number_unsigned()) {
    return at->get<std::uint64_t>();
  }
  if (at->is_number_integer()) {
    const auto number = at->get<std::int64_t>();
    return number < 0 ? 0 : static_cast<std::uint64_t>(number);
  }
  if (at->is_number_float()) {
    const double number = std::trunc(at->get<double>());
    if (!(number > 0)) {
      return 0;
    }
    if (number >= 18446744073709551616.0) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(number);
  }
  return 0;
}

std::optional<std::uint64_t> json_unsigned(const nlohmann::json* value) {
  return value == nullptr ? std::nullopt : core::json_non_negative(*value);
}

std::optional<nlohmann::json> parse_body(std::string_view body) {
  auto parsed = core::parse_json(body);
  if (!parsed) {
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace zorvik::rorov
