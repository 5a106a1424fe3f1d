// One resource of a brand's website (a page, a style sheet or an image), fetched hop by hop:
// each hop's link passes the web address guard, its connection goes only to the addresses the
// guard checked (pinned, never through a proxy), with fixed time limits, at most five redirects,
// a size cap per kind and a check of the declared content type. Failures are Thai texts.
#pragma once

#include "storage/text_result.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::web {

enum class FetchKind : std::uint8_t { page = 1, css, image };

inline constexpr std::uint64_t kPageCap = 3'145'728;
inline constexpr std::uint64_t kCssCap = 2'097'152;
inline constexpr std::uint64_t kImageCap = 5'242'880;

struct WebResource {
  std::string url;  // the link that finally answered, without fragment
  std::string body;
};

// The whole-request limit of one hop in place of the hop profile's 25 s; tests give shorter ones.
struct FetchLimits {
  std::optional<std::chrono::milliseconds> total;
};

storage::TextResult<WebResource> web_fetch(std::string_view link, FetchKind kind,
                                           const FetchLimits& limits = {});

// Every "from" in `text` replaced by "to".
std::string replace_all(std::string text, std::string_view from, std::string_view to);

}  // namespace zorvik::web
