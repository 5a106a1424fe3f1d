/*
 * Maps a provider's name to its link domains and uses that list to vet a hit before a download.
 * The lookup comes first because the link check needs its domains, and the first failing check
 * decides the error.
 */
#include "broll/stock_sources.hpp"

#include "broll/broll_texts.hpp"
#include "catalogue/licence.hpp"
#include "core/http_redirect.hpp"

#include <algorithm>

namespace zorvik::broll {

core::Result<std::span<const std::string_view>> broll_source_hosts(std::string_view provider) {
  if (provider == "pexels") {
    return std::span<const std::string_view>(catalogue::kPexelsDomains);
  }
  if (provider == "pixabay") {
    return std::span<const std::string_view>(catalogue::kPixabayDomains);
  }
  if (provider == "wikimedia") {
    return std::span<const std::string_view>(catalogue::kWikimediaDomains);
  }
  if (provider == "openverse") {
    return std::span<const std::string_view>(catalogue::kOpenverseDomains);
  }
  return std::unexpected(core::app_error_new(
      "invalid_request", std::string(texts::kUnknownProvider) + std::string(provider)));
}

core::Status check_broll_source(const BrollResult& hit) {
  auto domains = broll_source_hosts(hit.provider);
  if (!domains) {
    return std::unexpected(std::move(domains.error()));
  }
  bool id_ok = false;
  if (hit.provider == "openverse") {
    id_ok = catalogue::is_uuid(hit.id);
  } else {
    std::string_view digits = hit.id;
    // One "i" at most is dropped: "i123" is checked as "123", a lone "i" leaves nothing and is
    // refused, and "ii1" fails on the second letter.
    if (digits.starts_with('i')) {
      digits.remove_prefix(1);
    }
    id_ok = !digits.empty() && digits.size() <= 20 &&
            std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
  }
  if (!id_ok) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kBadId)));
  }
  // One link off the domains refuses the whole hit. An empty file list passes, so callers must
  // still handle a hit with nothing to download.
  for (const auto& file : hit.files) {
    if (!core::http::https_host_allowed(file.link, *domains)) {
      return std::unexpected(
          core::app_error_new("invalid_request", std::string(texts::kLinkNotAllowed)));
    }
  }
  return {};
}

}  // namespace zorvik::broll
