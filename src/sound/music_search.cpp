/*
 * Answers a page of audio search from a short-lived cache or from Openverse. `MusicSearch::search`
 * normalises the query first, and both the cache key and the request address are made from that
 * form, so equivalent queries share an entry. The reply's items pass through the program's own
 * rules before they reach the page. The cache is shared between callers under `mutex_`, which is
 * not held during the request, so a slow reply does not block other searches.
 */
#include "sound/music_search.hpp"

#include "catalogue/catalogue_hosts.hpp"
#include "catalogue/openverse_result.hpp"
#include "catalogue/stock_text.hpp"
#include "core/unicode_case.hpp"
#include "sound/sound_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace zorvik::sound {
namespace {

// Both arrays follow the order of the `MusicLength` enumerators and have to change with them. The
// lower-case words serve the JSON and the request, the capitalised ones the cache key.
constexpr std::array<std::string_view, 4> kMusicLengthWords = {"any", "short", "medium", "long"};
constexpr std::array<std::string_view, 4> kMusicLengthNames = {"Any", "Short", "Medium", "Long"};

std::string_view length_word(MusicLength length) {
  // The enumerators count from 1, so the value 1 picks index 0. A 0 would wrap round to a huge
  // index, and `at` throws on that instead of reading outside the array.
  return kMusicLengthWords.at(static_cast<std::size_t>(length) - 1);
}

std::string search_url(const MusicQuery& query) {
  const bool music = query.kind == MusicKind::music;
  std::vector<std::pair<std::string_view, std::string>> pairs = {
      {"q", query.query}, {"license", music ? "cc0,pdm,by,by-sa" : "cc0,pdm,by"}};
  if (music) {
    pairs.emplace_back("category", "music");
  } else {
    pairs.emplace_back("source", "freesound");
    // Fixed for sound effects; the length in the query affects the address for music only.
    pairs.emplace_back("length", "shortest");
  }
  pairs.emplace_back("mature", "false");
  pairs.emplace_back("page", std::to_string(query.page));
  pairs.emplace_back("page_size", std::to_string(query.page_size));
  // "any" is expressed by leaving the parameter out.
  if (music && query.length != MusicLength::any) {
    pairs.emplace_back("length", std::string(length_word(query.length)));
  }
  std::string url = openverse_audio_url() + "?";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    url += fmt::format("{}{}={}", i == 0 ? "" : "&", catalogue::form_encode(pairs[i].first),
                       catalogue::form_encode(pairs[i].second));
  }
  return url;
}

}  // namespace

core::record::Words record_words(MusicLength) {
  return {kMusicLengthWords};
}

const core::record::Table& MusicQuery::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&MusicQuery::query>("query"),
      record::defaulted<&MusicQuery::length>("length"),
      record::defaulted<&MusicQuery::page>("page"),
      record::defaulted<&MusicQuery::page_size>("pageSize"),
      record::defaulted<&MusicQuery::kind>("kind"),
  };
  static constexpr record::Table kTable{"MusicQuery", kFields};
  return kTable;
}

const core::record::Table& MusicAttribution::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&MusicAttribution::text>("text"),
      record::written<&MusicAttribution::url>("url"),
  };
  static constexpr record::Table kTable{"MusicAttribution", kFields};
  return kTable;
}

const core::record::Table& MusicSearchPage::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&MusicSearchPage::results>("results"),
      record::written<&MusicSearchPage::page>("page"),
      record::written<&MusicSearchPage::page_size>("pageSize"),
      record::written<&MusicSearchPage::page_count>("pageCount"),
      record::written<&MusicSearchPage::result_count>("resultCount"),
      record::written<&MusicSearchPage::has_next>("hasNext"),
      record::written<&MusicSearchPage::blocked>("blocked"),
      record::written<&MusicSearchPage::attribution>("attribution"),
      record::written<&MusicSearchPage::cached>("cached"),
  };
  static constexpr record::Table kTable{"MusicSearchPage", kFields};
  return kTable;
}

const core::record::Table& RawAudioPage::fields() {
  namespace record = core::record;
  // The names here are those of Openverse's reply, hence the underscores where the page's own
  // records use camel case. The items go through the catalogue's reader for results instead of the
  // plain one for lists.
  static constexpr record::Field kFields[] = {
      record::defaulted<&RawAudioPage::results, &catalogue::read_openverse_results<RawAudio>>(
          "results"),
      record::defaulted<&RawAudioPage::page_count>("page_count"),
      record::defaulted<&RawAudioPage::result_count>("result_count"),
  };
  static constexpr record::Table kTable{"RawAudioPage", kFields};
  return kTable;
}

// Expects the normalised query. "Rain" and "rain" both give "Music|rain|Any|1|20" for the first
// page of 20. A "|" inside the query can't make two different queries collide, as the kind before
// it and the three fields after it never contain one.
std::string music_cache_key(const MusicQuery& normalised) {
  return fmt::format("{}|{}|{}|{}|{}", normalised.kind == MusicKind::music ? "Music" : "Sfx",
                     core::unicode_lower(normalised.query),
                     kMusicLengthNames.at(static_cast<std::size_t>(normalised.length) - 1),
                     normalised.page, normalised.page_size);
}

MusicSearch::MusicSearch(OpenverseAudioClient& client, std::size_t capacity)
    : client_(client), capacity_(capacity) {}

MusicSearch& MusicSearch::shared() {
  // Built at the first call; the language makes that safe when several threads arrive together.
  static MusicSearch search(OpenverseAudioClient::shared());
  return search;
}

core::Result<MusicSearchPage> MusicSearch::search(const MusicQuery& query) {
  MusicQuery normalised = query;
  // White space is collapsed before the cut, so runs of spaces don't use up the allowed length,
  // and a query of nothing but spaces is refused below as empty.
  normalised.query =
      catalogue::first_chars(catalogue::collapse_white_space(query.query), kMaxMusicQueryChars);
  if (normalised.query.empty()) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kEmptyMusicQuery)));
  }
  // Values out of range are corrected, not refused: page 0 becomes 1, and a page past the limit
  // becomes the last one allowed. The answer reports the corrected numbers.
  normalised.page = std::clamp<std::uint32_t>(query.page, 1, kMaxMusicPage);
  normalised.page_size = std::clamp<std::uint32_t>(query.page_size, 1, kMaxMusicPageSize);
  const std::string key = music_cache_key(normalised);
  {
    const auto now = client_.clock().now();
    std::lock_guard lock(mutex_);
    // Clears out every outdated entry, not just the one wanted, so a hit found below is always
    // fresh enough. Ages are cut to whole seconds before they are compared.
    std::erase_if(cache_, [&](const auto& entry) {
      return std::chrono::duration_cast<std::chrono::seconds>(now - entry.second.stored_at) >=
             kMusicPageLifetime;
    });
    if (const auto found = cache_.find(key); found != cache_.end()) {
      MusicSearchPage page = found->second.page;
      // Set on the copy; the stored page keeps `cached` false.
      page.cached = true;
      return page;
    }
  }

  // The lock has been released by now. Two equal searches at the same moment may both send a
  // request, and the later answer replaces the earlier in the cache. Failures return before the
  // cache is written, so the next call tries again.
  auto body = client_.get(search_url(normalised));
  if (!body) {
    return std::unexpected(std::move(body.error()));
  }
  auto raw = core::record::read_text<RawAudioPage>(*body);
  if (!raw) {
    return std::unexpected(catalogue::catalogue_error("provider_error", texts::kUnreadableReply,
                                                      raw.error().message()));
  }
  MusicSearchPage page;
  for (const auto& item : raw->results) {
    auto hit = music_result_from_raw(item, normalised.kind);
    // An item the rules refuse is only counted, so the page can tell the user that something was
    // held back.
    if (!hit) {
      ++page.blocked;
      continue;
    }
    // A repeated id is dropped without being counted as blocked; the first one stays. Results and
    // blocked together can thus be fewer than the items received.
    if (std::ranges::none_of(page.results,
                             [&](const MusicResult& kept) { return kept.id == hit->id; })) {
      page.results.push_back(std::move(*hit));
    }
  }
  page.page = normalised.page;
  page.page_size = normalised.page_size;
  // Openverse's own totals, taken before items are blocked or dropped, so they can exceed what the
  // pages really show.
  page.page_count = raw->page_count;
  page.result_count = raw->result_count;
  // With 5 pages reported and a limit above that, page 4 has a next one and page 5 has none. The
  // limit also ends the paging, since a higher page would only be clamped back to it.
  page.has_next = page.page < std::min(raw->page_count, kMaxMusicPage);
  page.attribution = {std::string(normalised.kind == MusicKind::music ? texts::kMusicAttribution
                                                                      : texts::kSfxAttribution),
                      fmt::format("https://{}/", catalogue::kOpenverseSiteHost)};
  page.cached = false;

  // Read again after the request, so the page's lifetime starts when the answer is there and not
  // when it was asked for.
  const auto now = client_.clock().now();
  std::lock_guard lock(mutex_);
  // Makes room by dropping the page stored longest ago. The test for an empty cache matters with a
  // capacity of 0: `min_element` would return the end, which must not be erased.
  if (!cache_.empty() && cache_.size() >= capacity_) {
    cache_.erase(std::ranges::min_element(
        cache_, {}, [](const auto& entry) { return entry.second.stored_at; }));
  }
  cache_.insert_or_assign(key, CachedPage{now, page});
  return page;
}

}  // namespace zorvik::sound
