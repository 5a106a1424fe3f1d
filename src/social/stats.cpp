/*
 * Turns a list of post ids into statistics and holds parsers for the durations and counts found in
 * JSON. social_stats filters the ids first, then hands the rest to the YouTube or the TikTok
 * reader. The parsers answer none for a value of the wrong type, which keeps it distinct from a
 * real zero.
 */
#include "social/stats.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"
#include "core/number_text.hpp"

#include <fmt/format.h>

#include <chrono>

namespace zorvik::social {
namespace {

bool stats_id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Empty text is refused explicitly, since all_of alone would accept it; json_u64 relies on this
// for a lone "+".
bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as the duration's parts are written (digits with an optional fraction).
std::optional<double> duration_number(std::string_view text) {
  return core::parse_whole_double(text);
}

}  // namespace

const core::record::Table& PostStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PostStats::id>("id"),
      record::written<&PostStats::views>("views"),
      record::written<&PostStats::likes>("likes"),
      record::written<&PostStats::comments>("comments"),
      record::written<&PostStats::shares>("shares"),
      record::written<&PostStats::avg_view_sec>("avgViewSec"),
      record::written<&PostStats::avg_view_pct>("avgViewPct"),
      record::written<&PostStats::duration_sec>("durationSec"),
      record::written<&PostStats::at>("at"),
      record::written<&PostStats::missing>("missing"),
  };
  static constexpr record::Table kTable{"PostStats", kFields};
  return kTable;
}

std::vector<std::string> kept_stats_ids(const std::vector<std::string>& ids) {
  std::vector<std::string> kept;
  for (const std::string& raw : ids) {
    // The limit counts accepted ids, so refused ones use up no place. Order and duplicates are
    // kept.
    if (kept.size() == kMaxStatsIds) {
      break;
    }
    std::string id = core::trim_unicode(raw);
    // Checked after trimming; the size is in bytes, and 64 is still accepted. A bad id is skipped
    // without failing the rest.
    if (id.empty() || id.size() > 64 || !std::ranges::all_of(id, stats_id_char)) {
      continue;
    }
    kept.push_back(std::move(id));
  }
  return kept;
}

std::optional<double> youtube_duration_seconds(const nlohmann::json& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  const std::string& text = value.get_ref<const std::string&>();
  if (!text.starts_with('P')) {
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(text).substr(1);
  // Splitting at T first keeps M unambiguous: after the T it means minutes, before it months.
  const auto t = rest.find('T');
  const std::string_view date = rest.substr(0, t);
  const std::string_view time =
      t == std::string_view::npos ? std::string_view() : rest.substr(t + 1);
  double seconds = 0;
  if (!date.empty() && date.ends_with('D')) {
    const auto days = duration_number(date.substr(0, date.size() - 1));
    if (!days) {
      return std::nullopt;
    }
    seconds += *days * 86'400;
  }
  std::string buffer;
  for (const char c : time) {
    double unit = 0;
    if (c == 'H') {
      unit = 3'600;
    } else if (c == 'M') {
      unit = 60;
    } else if (c == 'S') {
      unit = 1;
    } else {
      buffer.push_back(c);
      continue;
    }
    const auto number = duration_number(buffer);
    if (!number) {
      return std::nullopt;
    }
    seconds += *number * unit;
    // The next number must start empty, or the 2 of "1H2M" would be read as 12.
    buffer.clear();
  }
  return seconds;
}

// A count may come as a JSON number or as a string. "12" and "+12" both give 12, while "-5", "1.5"
// and an empty string give none.
std::optional<std::uint64_t> json_u64(const nlohmann::json& value, std::string_view member) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto found = value.find(member);
  if (found == value.end()) {
    return std::nullopt;
  }
  if (found->is_number()) {
    return core::json_non_negative(*found);
  }
  if (!found->is_string()) {
    return std::nullopt;
  }
  std::string_view text = found->get_ref<const std::string&>();
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  if (!all_digits(text)) {
    return std::nullopt;
  }
  return core::parse_whole_integer<std::uint64_t>(text);
}

// Floors to the start of the UTC day: 86,399 is still 1970-01-01 and 86,400 is 1970-01-02.
std::string utc_date(std::uint64_t unix_secs) {
  const std::chrono::sys_days day{std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds{std::chrono::seconds{static_cast<std::int64_t>(unix_secs)}})};
  const std::chrono::year_month_day date{day};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

SocialResult<std::vector<PostStats>> social_stats(const SocialClient& client,
                                                  std::string_view connection_id,
                                                  SocialPlatform platform,
                                                  const std::vector<std::string>& ids,
                                                  const std::optional<std::string>& since) {
  const auto kept = kept_stats_ids(ids);
  // With no usable id the answer is an empty list, a success, and neither platform's reader is
  // called.
  if (kept.empty()) {
    return std::vector<PostStats>();
  }
  const std::string trimmed = core::trim_unicode(connection_id);
  // The since value reaches the YouTube reader alone; the TikTok one takes no such argument.
  return platform == SocialPlatform::youtube ? youtube_stats(client, trimmed, kept, since)
                                             : tiktok_stats(client, trimmed, kept);
}

}  // namespace zorvik::social
