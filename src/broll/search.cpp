/*
 * Answers a stock search from memory or from one of four catalogues. search picks the client,
 * normalises the query and builds the cache key from the normalised form, so equivalent requests
 * meet in one entry. On a miss, exchange waits for the catalogue's turn, sends the request and
 * lets the client parse the reply; a good page is stored, while an error is stripped of the key
 * and not cached. The cache and the request slots have separate mutexes, and neither is held
 * during a wait or a request.
 */
#include "broll/search.hpp"

#include "broll/broll_texts.hpp"
#include "catalogue/catalogue_reply.hpp"
#include "catalogue/stock_text.hpp"
#include "core/ascii_text.hpp"
#include "core/core_errors.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/number_text.hpp"
#include "core/scrub_secrets.hpp"
#include "core/unicode_case.hpp"
#include "core/utf8.hpp"
#include "secrets/keychain.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace zorvik::broll {
namespace {

constexpr std::size_t kMaxQueryChars = 100;
// Pixabay pages are kept for a day, those of the other catalogues for ten minutes.
constexpr std::chrono::seconds kPixabayPageLifetime{86'400};
constexpr std::chrono::seconds kPageLifetime{600};

struct ChosenClient {
  std::unique_ptr<StockProvider> client;
  std::string key;  // empty for the catalogues without one
};

// The catalogue's client with its key, or why none can be made.
core::Result<ChosenClient> client_for(const std::string& source) {
  // The two catalogues without a key return before the keychain is touched, so a locked or broken
  // keychain does not stop their searches.
  if (source == "openverse") {
    return ChosenClient{openverse_image_client(), {}};
  }
  if (source == "wikimedia") {
    return ChosenClient{wikimedia_client(), {}};
  }
  if (source != "pexels" && source != "pixabay") {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kUnknownSource) + source));
  }
  auto stored = secrets::keychain_get("key." + source);
  if (!stored) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("keychain", std::string(texts::kKeychainUnreadable)), stored.error()));
  }
  // An absent entry and one holding only white space both end as no_key, which the user can mend
  // by entering a key; a keychain that cannot be read was reported separately above.
  std::string key = stored->has_value() ? core::trim_unicode(**stored) : std::string();
  if (key.empty()) {
    return std::unexpected(core::app_error_new(
        "no_key", std::string(source == "pexels" ? texts::kNoPexelsKey : texts::kNoPixabayKey)));
  }
  // The client is built before the key is moved into the result. The copy kept beside it later
  // decides the redirect policy and is what gets removed from error texts.
  auto client = source == "pexels" ? pexels_client(key) : pixabay_client(key);
  return ChosenClient{std::move(client), std::move(key)};
}

// The query as the clients receive it, or why it cannot be searched.
core::Result<SearchQuery> normalised_query(const SearchQuery& query, const std::string& source) {
  SearchQuery out = query;
  // White space is collapsed before the length is counted, so padding does not use up the 100
  // characters and a blank query counts as empty.
  out.query = catalogue::collapse_white_space(query.query);
  if (out.query.empty()) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kEmptyQuery)));
  }
  if (catalogue::char_count(out.query) > kMaxQueryChars) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kQueryTooLong)));
  }
  // Out-of-range numbers are pulled in rather than refused: page 0 becomes 1 and page 500 becomes
  // 100, while 200 results per page become 80.
  out.page = std::clamp<std::uint32_t>(query.page, 1, 100);
  out.per_page = std::clamp<std::uint32_t>(query.per_page, 1, 80);
  // The isfinite test is needed as well as the sign test, because a NaN compares false with
  // everything and would slip past "< 0".
  if (!std::isfinite(query.min_duration_sec) || query.min_duration_sec < 0) {
    out.min_duration_sec = 0;
  }
  out.source = source;
  // For Pixabay the style overrides the kind asked for. For the other catalogues the style is
  // reset to real, so requests that differ only in style share one cache entry there.
  if (source == "pixabay") {
    if (query.style == FootageStyle::vector || query.style == FootageStyle::illustration) {
      out.kind = MediaKind::image;
    } else if (query.style == FootageStyle::animation) {
      out.kind = MediaKind::video;
    }
  } else {
    out.style = FootageStyle::real;
  }
  return out;
}

std::string without_text(std::string text, std::string_view secret) {
  // find matches an empty text at every position, so without this test the loop would keep
  // inserting the replacement. Catalogues without a key arrive here with an empty one.
  if (secret.empty()) {
    return text;
  }
  // The search resumes behind the inserted text, so the loop ends even if the replacement were to
  // contain the secret.
  for (auto at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + core::kScrubKey.size())) {
    text.replace(at, secret.size(), core::kScrubKey);
  }
  return text;
}

// The error of a search with the key taken out of every text it shows: Pixabay's key travels
// in the address, which a catalogue may echo in its reply and curl in its own texts.
core::AppError without_key(core::AppError error, std::string_view key) {
  // A key with characters that the encoding changes appears in an address in its encoded form,
  // which a search for the raw key would miss. Both forms are therefore removed.
  const std::string encoded = catalogue::form_encode(key);
  for (const std::string_view secret : {key, std::string_view(encoded)}) {
    error.message = without_text(std::move(error.message), secret);
    if (error.detail) {
      error.detail = without_text(std::move(*error.detail), secret);
    }
  }
  return error;
}

}  // namespace

StockSearch::StockSearch(std::shared_ptr<const catalogue::SearchClock> clock, std::size_t capacity)
    : clock_(std::move(clock)), capacity_(capacity) {}

StockSearch& StockSearch::shared() {
  static StockSearch search(catalogue::steady_search_clock());
  return search;
}

// Expects a query that has been through normalised_query; otherwise pages 0 and 1 would get
// separate entries for the same result. The query is lowered, so "City Night" and "city night"
// share a page, as do durations that round to the same tenth of a second.
std::string search_cache_key(std::string_view provider_id, const SearchQuery& normalised) {
  std::string key =
      fmt::format("{}|{}|{}|{:.1f}|{}|{}", provider_id, core::unicode_lower(normalised.query),
                  display_name(normalised.orientation), normalised.min_duration_sec,
                  normalised.page, normalised.per_page);
  if (normalised.kind == MediaKind::image) {
    key += "|image";
  }
  if (normalised.style != FootageStyle::real) {
    key += '|';
    key += display_name(normalised.style);
  }
  return key;
}

std::size_t StockSearch::cached_pages() {
  std::lock_guard lock(cache_mutex_);
  return cache_.size();
}

std::optional<SearchPage> StockSearch::cached(const std::string& key) {
  const auto now = clock_->now();
  std::lock_guard lock(cache_mutex_);
  // Each lookup sweeps out all expired pages, not just the one asked for, so no timer is needed. A
  // page whose lifetime ends exactly now counts as expired.
  std::erase_if(cache_, [&](const auto& entry) { return entry.second.expires <= now; });
  const auto found = cache_.find(key);
  if (found == cache_.end()) {
    return std::nullopt;
  }
  // The page is copied while the lock is held. The flag is set on the copy, and the entry may be
  // evicted afterwards without harm to the caller.
  SearchPage page = found->second.page;
  page.cached = true;
  return page;
}

void StockSearch::store(const std::string& key, const SearchPage& page,
                        std::chrono::seconds lifetime) {
  const auto expires = clock_->now() + lifetime;
  std::lock_guard lock(cache_mutex_);
  // A full cache gives up the page that would expire first, so ten-minute pages tend to go before
  // Pixabay's day-long ones. The empty test keeps erase from being given the end iterator when the
  // capacity is 0.
  if (!cache_.empty() && cache_.size() >= capacity_) {
    const auto earliest = std::ranges::min_element(
        cache_, {}, [](const auto& entry) { return entry.second.expires; });
    cache_.erase(earliest);
  }
  cache_.insert_or_assign(key, CachedPage{expires, page});
}

void StockSearch::keep_spacing(const StockProvider& client) {
  const auto spacing = client.min_request_interval();
  if (spacing.count() == 0) {
    return;
  }
  catalogue::SearchClock::TimePoint slot = clock_->now();
  {
    std::lock_guard lock(spacing_mutex_);
    const auto found = slots_.find(client.provider_id());
    if (found != slots_.end()) {
      // Slots are reserved ahead of time. With a spacing of 2 s, calls at 10.0, 10.5 and 10.6 s
      // get the slots 10.0, 12.0 and 14.0. A catalogue left idle for longer gets the present
      // moment.
      slot = std::max(slot, found->second + spacing);
      found->second = slot;
    } else {
      slots_.emplace(std::string(client.provider_id()), slot);
    }
  }
  // The wait comes after the lock is released, so callers for other catalogues can reserve their
  // slots meanwhile.
  if (slot > clock_->now()) {
    clock_->wait_until(slot);
  }
}

core::Result<SearchPage> StockSearch::exchange(const StockProvider& client,
                                               const SearchQuery& query,
                                               const ProviderRequest& request, bool carries_key) {
  // Placed inside exchange so that a retry also reserves a slot of its own and respects the
  // spacing.
  keep_spacing(client);
  auto http = core::http::http_client(carries_key ? core::http::ClientProfile::general_no_redirect
                                                  : core::http::ClientProfile::general);
  if (!http) {
    return std::unexpected(std::move(http.error()));
  }
  core::http::ServiceRequest service{
      .method = core::http::Method::get, .url = request.url, .timeout = kSearchTimeout};
  for (const auto& [name, value] : request.headers) {
    service.headers.push_back({name, value});
  }
  // A body past the 4 MiB the client reads is cut there and handed on like any other: the
  // client finds it unreadable, as it finds any reply it cannot read.
  auto sent = catalogue::catalogue_send(std::move(*http), std::move(service), kMaxSearchBodyBytes);
  if (!sent) {
    return std::unexpected(std::move(sent.error()));
  }
  ProviderReply reply;
  reply.status = static_cast<std::uint16_t>(sent->head.status);
  reply.rate_limit_remaining =
      catalogue::rate_limit_count(sent->head.header("x-ratelimit-remaining"));
  reply.body = std::move(sent->body);
  return client.parse_search_reply(query, reply);
}

core::Result<SearchPage> StockSearch::search(const SearchQuery& query) {
  std::string source = core::ascii_lower(core::trim_unicode(query.source));
  if (source.empty()) {
    source = "pexels";
  }
  // The client comes before the query check and the cache, so a missing key is reported even for
  // an empty query or for a page that is still cached.
  auto client = client_for(source);
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  auto normalised = normalised_query(query, source);
  if (!normalised) {
    return std::unexpected(std::move(normalised.error()));
  }
  const StockProvider& provider = *client->client;
  const std::string key = search_cache_key(provider.provider_id(), *normalised);
  if (auto page = cached(key)) {
    return std::move(*page);
  }
  const ProviderRequest request = provider.build_search_request(*normalised);
  const bool carries_key = !client->key.empty();
  auto page = exchange(provider, *normalised, request, carries_key);
  if (!page) {
    const std::string_view code = page.error().code;
    if (code == "network" || code == "timeout" || code == "provider_error") {
      // Waiting through the clock rather than sleeping lets a driven clock control the pause. If
      // the second exchange fails too, its error replaces the first.
      clock_->wait_until(clock_->now() + kSearchRetryWait);
      page = exchange(provider, *normalised, request, carries_key);
    }
  }
  if (!page) {
    return std::unexpected(without_key(std::move(page.error()), client->key));
  }
  page->cached = false;
  store(key, *page, provider.provider_id() == "pixabay" ? kPixabayPageLifetime : kPageLifetime);
  return std::move(*page);
}

}  // namespace zorvik::broll
