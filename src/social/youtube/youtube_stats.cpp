/*
 * Collects figures for YouTube videos in two passes. The first asks the Data API for counts and
 * length in batches and makes one record per id, in request order; an error there fails the call.
 * The second runs only if the connection's scope covers analytics, and asks for one report per
 * found video to add average watch time, average percentage and shares. That pass changes the
 * records in place, and a report that fails leaves its record as the first pass made it.
 */
#include "core/clock.hpp"
#include "core/json.hpp"
#include "social/client/authorized_send.hpp"
#include "social/client/social_client.hpp"
#include "social/oauth/token_refresh.hpp"
#include "social/stats.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace zorvik::social {
namespace {

// Ids per request: 120 ids go out as 50, 50 and 20.
constexpr std::size_t kYouTubeStatsBatch = 50;
// Each report is a request of its own, so this bounds the extra requests of one call.
constexpr std::size_t kMaxAnalyticsReports = 25;
constexpr std::uint64_t kDefaultStatsSpanSecs = 7'776'000;  // 90 days

// "YYYY-MM-DD" by its shape alone: an impossible date of that shape is sent as it is.
bool date_shaped(std::string_view text) {
  // The length is tested first, which makes the fixed positions 4 and 7 valid to read.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) {
      return false;
    }
  }
  return true;
}

std::string joined_ids(std::span<const std::string> ids) {
  std::string joined;
  for (const auto& id : ids) {
    if (!joined.empty()) {
      joined.push_back(',');
    }
    joined.append(id);
  }
  return joined;
}

std::optional<double> finite_number(const nlohmann::json& value) {
  if (!value.is_number()) {
    return std::nullopt;
  }
  const double number = value.get<double>();
  // NaN and infinity become none, so a record holds only finite averages.
  return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Truncated toward zero; negatives and NaN as 0, past 64 bits as the largest value.
std::uint64_t saturated_count(const nlohmann::json& value) {
  // This test must come before the signed one: nlohmann counts unsigned values as integers too,
  // and one above the signed 64-bit range would turn negative there.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>();
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    return number < 0 ? 0 : static_cast<std::uint64_t>(number);
  }
  const double number = value.get<double>();
  if (std::isnan(number) || number <= 0) {
    return 0;
  }
  // As a double this literal rounds up to 2^64. Converting a value that large to 64 bits is
  // undefined, so it has to be caught before the cast; 3.9 passes through and becomes 3.
  if (number >= 18446744073709551615.0) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(number);
}

// Splits the scope list at whitespace and compares whole entries, so a longer scope that merely
// contains the wanted one does not count. Repeated spaces yield empty pieces, which are passed
// over.
bool grants_analytics(std::string_view scope) {
  std::size_t i = 0;
  while (i < scope.size()) {
    const auto end = scope.find_first_of(" \t\n\r\f\v", i);
    const auto piece =
        scope.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (piece == kYouTubeAnalyticsScope) {
      return true;
    }
    if (end == std::string_view::npos) {
      break;
    }
    i = end + 1;
  }
  return false;
}

// Fills the three analytics fields of `record` from one report; leaves them when it has no row.
void apply_report(PostStats& record, const nlohmann::json& body) {
  // The report is filtered to a single video, so only its first row is read.
  const nlohmann::json* row = json_at(body, "/rows/0");
  if (row == nullptr || !row->is_array()) {
    return;
  }
  std::vector<std::string> names;
  if (const nlohmann::json* headers = json_at(body, "/columnHeaders");
      headers != nullptr && headers->is_array()) {
    for (const auto& header : *headers) {
      const nlohmann::json* name = json_at(header, "/name");
      // A header without a usable name still takes a slot, since a name's position must equal its
      // column's position in the row.
      names.push_back(name != nullptr && name->is_string() ? name->get<std::string>() : "");
    }
  }
  // Finds a metric by its header name instead of a fixed column. If the names are views,
  // averageViewDuration, averageViewPercentage and shares, "shares" is found at 3 and read from
  // row[3]. An unknown name, a row that is too short or a cell that is not a number gives null.
  const auto cell = [&](std::string_view metric) -> const nlohmann::json* {
    const auto found = std::ranges::find(names, metric);
    if (found == names.end()) {
      return nullptr;
    }
    const auto index = static_cast<std::size_t>(found - names.begin());
    if (index >= row->size() || !(*row)[index].is_number()) {
      return nullptr;
    }
    return &(*row)[index];
  };
  const nlohmann::json* duration = cell("averageViewDuration");
  const nlohmann::json* percent = cell("averageViewPercentage");
  const nlohmann::json* shares = cell("shares");
  record.avg_view_sec = duration ? finite_number(*duration) : std::nullopt;
  record.avg_view_pct = percent ? finite_number(*percent) : std::nullopt;
  record.shares = shares ? std::optional<std::uint64_t>(saturated_count(*shares)) : std::nullopt;
}

}  // namespace

SocialResult<std::vector<PostStats>> youtube_stats(const SocialClient& client,
                                                   std::string_view connection_id,
                                                   const std::vector<std::string>& ids,
                                                   const std::optional<std::string>& since) {
  const std::uint64_t now = core::now_unix_secs();
  const std::string end_date = utc_date(now);
  // A `since` that is absent or of another shape falls back to the default span without an error.
  // The comparison with the span keeps the unsigned subtraction from wrapping when the clock
  // stands near 1970.
  const std::string start_date =
      since && date_shaped(*since)
          ? *since
          : utc_date(now > kDefaultStatsSpanSecs ? now - kDefaultStatsSpanSecs : 0);
  const std::uint64_t at = core::unix_millis_now();
  const auto& endpoints = client.endpoints();

  std::vector<PostStats> records;
  for (std::size_t start = 0; start < ids.size(); start += kYouTubeStatsBatch) {
    const std::span<const std::string> batch(
        ids.begin() + static_cast<std::ptrdiff_t>(start),
        ids.begin() +
            static_cast<std::ptrdiff_t>(std::min(ids.size(), start + kYouTubeStatsBatch)));
    const std::string url =
        fmt::format("{}/youtube/v3/videos?part=statistics,contentDetails&id={}",
                    endpoints.google_api_base, percent_encode(joined_ids(batch)));
    auto reply = send_with_renewal(
        client, connection_id, SocialPlatform::youtube,
        [&](const std::string& access) {
          return social_request(core::http::Method::get, url, {bearer_header(access)});
        },
        kApiTimeout, no_cancel());
    if (!reply) {
      return std::unexpected(std::move(reply.error()));
    }
    // The body is parsed before the status is judged because google_error needs it as well.
    const nlohmann::json body = parse_json_body(reply->body);
    if (reply->head.status < 200 || reply->head.status > 299) {
      return std::unexpected(google_error(reply->head.status, body));
    }
    const nlohmann::json* items = json_at(body, "/items");
    for (const std::string& id : batch) {
      // Stays missing unless an item with exactly this id turns up, so videos YouTube leaves out
      // still get a record.
      PostStats record{.id = id, .at = at, .missing = true};
      if (items != nullptr && items->is_array()) {
        for (const auto& item : *items) {
          const nlohmann::json* item_id = json_at(item, "/id");
          if (!item.is_object() || item_id == nullptr || !item_id->is_string() ||
              item_id->get_ref<const std::string&>() != id) {
            continue;
          }
          const nlohmann::json* statistics = json_at(item, "/statistics");
          // A null value takes the place of absent statistics, so the three counts read as none
          // while the video still counts as found. It must outlive `stats`, which refers to it.
          const nlohmann::json none;
          const nlohmann::json& stats = statistics != nullptr ? *statistics : none;
          record.views = json_u64(stats, "viewCount");
          record.likes = json_u64(stats, "likeCount");
          record.comments = json_u64(stats, "commentCount");
          const nlohmann::json* duration = json_at(item, "/contentDetails/duration");
          record.duration_sec = duration ? youtube_duration_seconds(*duration) : std::nullopt;
          record.missing = false;
          break;
        }
      }
      records.push_back(std::move(record));
    }
  }

  auto tokens =
      refresh_social_token(client, connection_id, SocialPlatform::youtube, false, no_cancel());
  if (!tokens) {
    return std::unexpected(std::move(tokens.error()));
  }
  // Without the grant no report is requested, and the records go back with views, likes, comments
  // and length only.
  if (!grants_analytics(tokens->scope)) {
    return records;
  }
  std::size_t reports = 0;
  for (PostStats& record : records) {
    // Missing records do not use up the allowance. Of 200 ids with 10 missing, the first 25 found
    // get a report and the other 165 keep none in the analytics fields.
    if (reports == kMaxAnalyticsReports) {
      break;
    }
    if (record.missing) {
      continue;
    }
    // Counted before the request is sent, so failed reports use up the allowance too.
    ++reports;
    // "%3D%3D" is the encoded "==" of the Analytics filter syntax. The views metric is requested
    // too, but apply_report does not read it; `views` keeps the Data API's count.
    const std::string url = fmt::format(
        "{}/v2/reports?ids=channel%3D%3DMINE&startDate={}&endDate={}"
        "&metrics=views,averageViewDuration,averageViewPercentage,shares&filters=video%3D%3D{}",
        endpoints.youtube_analytics_base, start_date, end_date, percent_encode(record.id));
    // Analytics never fail the call: a record whose report cannot be had keeps its nulls.
    auto reply = send_with_renewal(
        client, connection_id, SocialPlatform::youtube,
        [&](const std::string& access) {
          return social_request(core::http::Method::get, url, {bearer_header(access)});
        },
        kApiTimeout, no_cancel());
    if (!reply || reply->head.status < 200 || reply->head.status > 299) {
      continue;
    }
    apply_report(record, parse_json_body(reply->body));
  }
  return records;
}

}  // namespace zorvik::social
