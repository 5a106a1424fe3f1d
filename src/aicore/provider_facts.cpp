#include "aicore/provider_facts.hpp"

#include <array>
#include <string>

namespace zorvik::aicore {
namespace {

struct Row {
  KeyProvider provider;
  ProviderFacts facts;
};

constexpr std::array<Row, 6> kProviders = {{
    {KeyProvider::anthropic,
     {"Claude", "https://api.anthropic.com", "x-api-key", "", "anthropic-version", "2023-06-01"}},
    {KeyProvider::openai, {"OpenAI", "https://api.openai.com", "authorization", "Bearer ", "", ""}},
    // The key travels in a header, never in the URL, so no error text or log can carry it.
    {KeyProvider::gemini,
     {"Gemini", "https://generativelanguage.googleapis.com", "x-goog-api-key", "", "", ""}},
    {KeyProvider::elevenlabs,
     {"ElevenLabs", "https://api.elevenlabs.io", "xi-api-key", "", "", ""}},
    {KeyProvider::pexels, {"Pexels", "https://api.pexels.com", "authorization", "", "", ""}},
    // The service takes its key only in the query.
    {KeyProvider::pixabay, {"Pixabay", "https://pixabay.com", "", "", "", ""}},
}};

}  // namespace

const ProviderFacts& provider_facts(KeyProvider provider) {
  for (const auto& row : kProviders) {
    if (row.provider == provider) {
      return row.facts;
    }
  }
  return kProviders.front().facts;  // unreachable for a valid enumerator
}

void append_provider_key_headers(core::http::Headers& headers, KeyProvider provider,
                                 std::string_view key) {
  const ProviderFacts& facts = provider_facts(provider);
  if (!facts.key_header.empty()) {
    headers.push_back(
        {std::string(facts.key_header), std::string(facts.key_prefix) + std::string(key)});
  }
  if (!facts.version_header.empty()) {
    headers.push_back({std::string(facts.version_header), std::string(facts.version)});
  }
}

}  // namespace zorvik::aicore
