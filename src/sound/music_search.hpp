// `music_search`: background music or sound effects from the Openverse audio catalogue. The
// query is normalised, answered from the process-wide search cache when it can be (ten minutes,
// 100 pages), otherwise sent once through the Openverse client (its cooldown first) with the
// licence filter of its kind, and each hit converted and filtered (`music_result_from_raw`).
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"
#include "sound/openverse_audio.hpp"
#include "sound/openverse_client.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::sound {

inline constexpr std::size_t kMusicCacheCapacity = 100;
inline constexpr std::chrono::seconds kMusicPageLifetime{600};
inline constexpr std::size_t kMaxMusicQueryChars = 200;
inline constexpr std::uint32_t kMaxMusicPage = 12;
inline constexpr std::uint32_t kMaxMusicPageSize = 20;

enum class MusicLength { any = 1, short_, medium, long_ };
core::record::Words record_words(MusicLength);

struct MusicQuery {
  std::string query;
  MusicLength length = MusicLength::any;
  std::uint32_t page = 1;
  std::uint32_t page_size = 20;
  MusicKind kind = MusicKind::music;
  static const core::record::Table& fields();
};

struct MusicAttribution {
  std::string text;
  std::string url;
  static const core::record::Table& fields();
};

struct MusicSearchPage {
  std::vector<MusicResult> results;
  std::uint32_t page = 1;
  std::uint32_t page_size = 20;
  std::uint32_t page_count = 0;
  std::uint64_t result_count = 0;
  bool has_next = false;
  std::uint32_t blocked = 0;  // hits the rules refused (duplicates not counted)
  MusicAttribution attribution;
  bool cached = false;
  static const core::record::Table& fields();
};

// The search reply as read: only these three members count.
struct RawAudioPage {
  std::vector<RawAudio> results;
  std::uint32_t page_count = 0;
  std::uint64_t result_count = 0;
  static const core::record::Table& fields();
};

class MusicSearch {
 public:
  MusicSearch(OpenverseAudioClient& client, std::size_t capacity = kMusicCacheCapacity);

  // The process-wide search of the command, over the shared client.
  static MusicSearch& shared();

  core::Result<MusicSearchPage> search(const MusicQuery& query);

 private:
  struct CachedPage {
    catalogue::SearchClock::TimePoint stored_at;
    MusicSearchPage page;
  };

  OpenverseAudioClient& client_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::map<std::string, CachedPage> cache_;  // guarded by mutex_
};

// "Music|lofi chill|Any|1|20": kind, lower-cased text, length, page, page size.
std::string music_cache_key(const MusicQuery& normalised);

}  // namespace zorvik::sound
