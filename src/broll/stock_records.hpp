// The records the stock search answers with and the front end sends back: the query, the page of
// hits, one hit (`BrollResult`) and its renditions (`VideoFile`), each a record of core's table
// (read, written in field order, and typed for the page from the same list); and the orientation
// test of a picture.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::broll {

enum class Orientation { portrait = 1, landscape, square, any };
enum class MediaKind { video = 1, image };
enum class FootageStyle { real = 1, animation, vector, illustration };

core::record::Words record_words(Orientation);
core::record::Words record_words(MediaKind);
core::record::Words record_words(FootageStyle);

// "portrait", "video", "real": the word each is written as.
std::string_view word(Orientation value);
std::string_view word(MediaKind value);
std::string_view word(FootageStyle value);
// "Portrait", "Real": the names the search cache key uses.
std::string_view display_name(Orientation value);
std::string_view display_name(FootageStyle value);

// A picture fits when a side is unknown (0) or its ratio width/height does: portrait below 0.9,
// landscape above 1.1, square in between (both ends included), any always.
bool fits_orientation(Orientation orientation, std::uint32_t width, std::uint32_t height);

// The `query` argument of `broll_search`; normalised by the dispatcher before a catalogue client
// sees it.
struct SearchQuery {
  std::string query;
  Orientation orientation = Orientation::portrait;
  double min_duration_sec = 0;
  std::uint32_t page = 1;
  std::uint32_t per_page = 24;
  MediaKind kind = MediaKind::video;
  std::string source = "pexels";
  FootageStyle style = FootageStyle::real;

  static const core::record::Table& fields();
};

// One downloadable rendition of a hit.
struct VideoFile {
  std::string link;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<double> fps;           // null when not known
  std::optional<std::string> quality;  // the catalogue's own word, or null
  std::string file_type;               // a media type, "video/mp4"

  bool operator==(const VideoFile&) const = default;
  static const core::record::Table& fields();
};

// One stock hit, as the search answers it and the front end sends it back.
struct BrollResult {
  std::string id;
  std::string provider;
  std::string preview_url;  // empty when the hit has no playable preview
  std::string thumb_url;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double duration_sec = 0;  // 0 for images
  std::string author;
  std::string author_url;
  std::string license;  // the label shown to the user
  std::string page_url;
  std::vector<VideoFile> files;
  MediaKind kind = MediaKind::video;
  std::string title;
  std::vector<std::string> tags;
  std::string license_url;
  bool share_alike = false;
  std::string site;

  bool operator==(const BrollResult&) const = default;
  static const core::record::Table& fields();
};

// The credit to show beside a page of hits.
struct Attribution {
  std::string text;
  std::string url;

  bool operator==(const Attribution&) const = default;
  static const core::record::Table& fields();
};

// The reply of `broll_search`: every key always written.
struct SearchPage {
  std::string provider;
  std::vector<BrollResult> results;
  std::uint32_t page = 1;
  std::uint32_t per_page = 0;
  std::uint64_t total_results = 0;
  bool has_next = false;
  std::optional<std::uint64_t> rate_limit_remaining;  // null when the catalogue told none
  Attribution attribution;
  bool cached = false;

  bool operator==(const SearchPage&) const = default;
  static const core::record::Table& fields();
};

}  // namespace zorvik::broll
