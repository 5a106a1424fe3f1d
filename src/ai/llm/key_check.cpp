/*
 * Tests a stored provider key by sending one GET with it and turning the outcome into a
 * KeyTestReply. test_provider_key leads: it resolves the provider id, reads the key, lets
 * probe_request put address and headers together, sends, and judges the status. The error side of
 * its return value is used only for an unknown provider id. A key that can't be read, a failed
 * exchange and a bad status all pass through `failed` and come back as ordinary values.
 */
#include "ai/llm/key_check.hpp"

#include "aicore/ai_error.hpp"
#include "aicore/provider_facts.hpp"
#include "aicore/provider_http.hpp"
#include "aicore/provider_key.hpp"
#include "core/http.hpp"
#include "core/percent_encoding.hpp"

#include <fmt/format.h>

namespace zorvik::ai {

namespace {

using Type = aicore::AiErrorKind::Type;

// The address of the provider's cheapest authenticated request, after its base address.
std::string probe_path(aicore::KeyProvider provider, std::string_view key) {
  switch (provider) {
    case aicore::KeyProvider::anthropic:
      return "/v1/models?limit=1";
    case aicore::KeyProvider::openai:
      return "/v1/models";
    case aicore::KeyProvider::gemini:
      return "/v1beta/models?pageSize=1";
    case aicore::KeyProvider::elevenlabs:
      return "/v1/user";
    case aicore::KeyProvider::pexels:
      return "/v1/videos/search?query=city&per_page=1";
    // The key is form-encoded because it sits inside the query: a "&" in it would otherwise end
    // the value early.
    case aicore::KeyProvider::pixabay:
      // The service takes its key only in the query; the address never goes into an error text.
      return "/api/?key=" + core::form_encode(key) + "&q=city&per_page=3";
  }
  // Reached only by a provider value that has no case above.
  return "/";
}

// The GET of the provider's probe: its address and its key header, if any.
aicore::ProviderRequest probe_request(aicore::KeyProvider provider, const std::string& key) {
  aicore::ProviderRequest request;
  request.method = core::http::Method::get;
  request.url =
      std::string(aicore::provider_facts(provider).base_address) + probe_path(provider, key);
  aicore::append_provider_key_headers(request.headers, provider, key);
  return request;
}

// A missing permission still counts as ok, though code and message describe the failure. So `ok`
// can be true while `code` is not "ok", and callers must not take one for the other.
KeyTestReply failed(aicore::AiErrorKind kind, std::string_view name) {
  // Read the type before the next line moves `kind` away.
  const bool ok = kind.type == Type::missing_permission;
  aicore::AiError error = aicore::ai_error(std::move(kind), name);
  return KeyTestReply{ok, error.code, std::move(error.message)};
}

}  // namespace

const core::record::Table& KeyTestReply::fields() {
  namespace record = core::record;
  // Both arrays are static, so the returned reference stays valid after the call.
  static constexpr record::Field kFields[] = {
      record::written<&KeyTestReply::ok>("ok"),
      record::written<&KeyTestReply::code>("code"),
      record::written<&KeyTestReply::message>("message"),
  };
  static constexpr record::Table kTable{"KeyTestResult", kFields};
  return kTable;
}

std::expected<KeyTestReply, std::string> test_provider_key(std::string_view provider_id,
                                                           std::chrono::milliseconds timeout) {
  const auto provider = aicore::parse_key_provider(provider_id);
  if (!provider) {
    return std::unexpected(fmt::format(aicore::texts::kUnknownProvider, provider_id));
  }
  const std::string_view name = aicore::provider_facts(*provider).display_name;
  // A key that can't be read ends the check here, before any request is sent.
  auto key = aicore::read_provider_key(*provider);
  if (!key) {
    return failed(std::move(key.error()), name);
  }
  aicore::ProviderRequest request = probe_request(*provider, *key);
  request.timeout = timeout;
  auto reply = aicore::ai_http_send(std::move(request));
  if (!reply) {
    return failed(std::move(reply.error()), name);
  }
  if (reply->status >= 200 && reply->status <= 299) {
    std::string message = fmt::format(aicore::texts::kKeyWorks, name);
    // The remaining quota is added for this one provider, and only when the reply reported it.
    if (*provider == aicore::KeyProvider::pexels && reply->rate_limit_remaining) {
      message += fmt::format(aicore::texts::kRequestsLeft, *reply->rate_limit_remaining);
    }
    return KeyTestReply{true, "ok", std::move(message)};
  }
  return failed(aicore::map_provider_http_error(aicore::key_provider_id(*provider), reply->status,
                                                reply->body),
                name);
}

}  // namespace zorvik::ai
