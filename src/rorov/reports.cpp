/*
 * Sends two small reports to the account API, a ping and a set of usage counts, and turns the
 * outcome into a {sent, reason} pair. Both take the same path: local checks that can end the call
 * with a reason, the throttle, which records the attempt under a key, the body written from a
 * field table, then the exchange. `report_outcome` reads the result, and a request that got no
 * reply takes its record back, so the next call may try at once. The throttle maps live in the
 * session, each behind its own mutex.
 */
#include "rorov/reports.hpp"

#include "core/app_error.hpp"
#include "core/json_reader.hpp"
#include "rorov/devices.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

namespace {

namespace record = core::record;

// The reply of the ping and the usage report.
struct StoreAck {
  // Stays empty when the reply leaves the member out, which `report_outcome` tells apart from an
  // explicit false.
  std::optional<bool> stored{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&StoreAck::stored, read_some_bool>("stored"),
    };
    static constexpr record::Table kTable{"StoreAck", kFields};
    return kTable;
  }
};

// The reports' version and system, the same in both.
template <typename R>
int report_version(const R&) {
  // The record is not read: the parameter is there for `record::computed`, which names this
  // function once per report type.
  return 1;
}
template <typename R>
std::string_view report_os(const R&) {
  return kSystemId;
}

// The body of POST /pellacor/ping.
struct PingReport {
  // A view, so the device id it points to must live until the record has been written.
  std::string_view device;
  bool signed_in = false;
  bool open = false;

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::computed<&report_version<PingReport>>("v"),
        record::written<&PingReport::device>("device"),
        record::computed<&report_os<PingReport>>("os"),
        record::written<&PingReport::signed_in>("signedIn"),
        record::written<&PingReport::open>("open"),
    };
    static constexpr record::Table kTable{"PingReport", kFields};
    return kTable;
  }
};

// The body of POST /pellacor/telemetry: the counts clamped, the unknown texts null.
struct UsageReport {
  std::int64_t channels = 0;
  std::int64_t projects = 0;
  std::int64_t clips = 0;
  std::int64_t renders_total = 0;
  std::int64_t sample_renders = 0;
  std::optional<std::string> last_edit_at{};
  std::optional<std::string> app_version{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::computed<&report_version<UsageReport>>("v"),
        record::written<&UsageReport::channels>("channels"),
        record::written<&UsageReport::projects>("projects"),
        record::written<&UsageReport::clips>("clips"),
        record::written<&UsageReport::renders_total>("rendersTotal"),
        record::written<&UsageReport::sample_renders>("sampleRenders"),
        record::written<&UsageReport::last_edit_at>("lastEditAt"),
        record::written<&UsageReport::app_version>("appVersion"),
        record::computed<&report_os<UsageReport>>("os"),
    };
    static constexpr record::Table kTable{"UsageReport", kFields};
    return kTable;
  }
};

// Records the attempt unless one was made less than `window` ago; answers whether it may go.
bool pass_throttle(std::mutex& mutex, std::map<std::string, MonotonicClock::time_point>& map,
                   const std::string& key, std::chrono::seconds window,
                   MonotonicClock::time_point now, bool force) {
  // The check and the record are made under one lock, so of two unforced callers with the same key
  // at the same moment only one goes through.
  const std::lock_guard lock(mutex);
  // A forced attempt skips the check but is still recorded, so it holds back the unforced ones
  // that follow it.
  if (!force) {
    const auto found = map.find(key);
    if (found != map.end() &&
        std::chrono::duration_cast<std::chrono::seconds>(now - found->second) < window) {
      // A refused attempt leaves the old time in place: the window runs from the last attempt let
      // through, and calling often does not extend it.
      return false;
    }
  }
  map[key] = now;
  return true;
}

// Erases the entry rather than putting an earlier time back, so the next attempt for the key
// passes whatever its window.
void forget_attempt(std::mutex& mutex, std::map<std::string, MonotonicClock::time_point>& map,
                    const std::string& key) {
  const std::lock_guard lock(mutex);
  map.erase(key);
}

// The outcome of a sent report; `no_reply` runs when the request got no reply.
ReportResult report_outcome(const aicore::AiKindResult<RorovReply>& reply,
                            const std::function<void()>& no_reply) {
  // Only a request without a reply gives its attempt back. An error status such as 500 answers
  // "http_500" and leaves the window running.
  if (!reply) {
    no_reply();
    return {false, "network"};
  }
  if (!is_success(reply->status)) {
    return {false, "http_" + std::to_string(reply->status)};
  }
  // Only an explicit `stored: false` counts as throttled by the service. A body that cannot be
  // read, or one without the member, counts as stored, because an empty optional does not equal
  // false.
  const auto ack = read_reply<StoreAck>(reply->body);
  if (ack && ack->stored == false) {
    return {true, "server_throttled"};
  }
  return {true, "stored"};
}

// A page's count: any JSON integer, one beyond 64 signed bits as the largest.
record::Read<std::int64_t> read_page_count(const nlohmann::json& value) {
  // The unsigned value is capped before the cast: 2^63, one above the largest signed value,
  // becomes 2^63 - 1 instead of turning negative. Negative numbers pass here and are raised to 0
  // by the clamp in `rorov_usage_report`.
  if (value.is_number_integer()) {
    return value.is_number_unsigned()
               ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                     value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
               : value.get<std::int64_t>();
  }
  // A number written with a fraction ends here even when it is whole, such as 2.0.
  return core::json_reader::fault(core::json_reader::invalid_type_text(value, "i64"));
}

}  // namespace

const record::Table& ReportResult::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&ReportResult::sent>("sent"),
      record::written<&ReportResult::reason>("reason"),
  };
  static constexpr record::Table kTable{"RorovReport", kFields};
  return kTable;
}

const record::Table& UsageCounts::fields() {
  static constexpr record::Field kFields[] = {
      record::optional<&UsageCounts::channels, read_page_count>("channels"),
      record::optional<&UsageCounts::projects, read_page_count>("projects"),
      record::optional<&UsageCounts::clips, read_page_count>("clips"),
      record::optional<&UsageCounts::renders_total, read_page_count>("rendersTotal"),
      record::optional<&UsageCounts::sample_renders, read_page_count>("sampleRenders"),
      record::optional<&UsageCounts::last_edit_at>("lastEditAt"),
  };
  static constexpr record::Table kTable{"UsageCounts", kFields};
  return kTable;
}

std::optional<std::string> app_core_version(std::string_view version) {
  // Without a suffix `find_first_of` gives npos, and `substr` then takes the whole text.
  const std::string_view core_part = version.substr(0, version.find_first_of("-+"));
  int parts = 0;
  std::size_t digits = 0;
  for (const char c : core_part) {
    // A dot closes a part, which must hold a digit. "1.2.3" passes with two dots and a digit after
    // the last; "1.2" has one dot too few, "1..2" has an empty part, and a fifth digit in a part
    // falls through to the refusal.
    if (c == '.') {
      if (digits == 0) {
        return std::nullopt;
      }
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 4) {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (parts != 2 || digits == 0) {
    return std::nullopt;
  }
  return std::string(core_part);
}

std::optional<std::string> normalize_last_edit_at(const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  const std::string trimmed = core::trim_unicode(*text);
  // The length is tested first because the index here and the loop below read the first five
  // bytes. "2024-05-01T08:30:00Z" is exactly 20 bytes and passes; what follows the first dash is
  // not looked at.
  if (trimmed.size() < 20 || trimmed.size() > 40 || trimmed[4] != '-') {
    return std::nullopt;
  }
  int year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (trimmed[i] < '0' || trimmed[i] > '9') {
      return std::nullopt;
    }
    year = year * 10 + (trimmed[i] - '0');
  }
  if (year < 2024) {
    return std::nullopt;
  }
  return trimmed;
}

ReportResult rorov_app_ping(RorovSession& session, const aicore::ResolvedEndpoints& endpoints,
                            bool open) {
  const std::string& base = endpoints.account_api;
  const auto version = app_core_version(session.client_version);
  // The version and the device are checked before the throttle, so a ping that cannot be sent uses
  // up no window.
  if (!version) {
    return {false, "app_version"};
  }
  const auto device = current_device_id(session, base);
  if (!device) {
    return {false, "no_device"};
  }
  // Both kinds of ping share one entry per base, and the window is that of the ping being made.
  // Two minutes after a ping without `open`, one with it goes (120 is not below 60); the other way
  // round it is held back (120 is below 3,300).
  const std::chrono::seconds window(open ? 60 : 3'300);
  if (!pass_throttle(session.ping_mutex, session.app_ping_throttle, base, window,
                     session.clocks.monotonic(), false)) {
    return {false, "throttled"};
  }
  const PingReport body{.device = *device,
                        .signed_in = session.secret(rorov_secret_names(base).account).has_value(),
                        .open = open};
  core::http::ServiceRequest request;
  request.method = core::http::Method::post;
  request.url = base + "/pellacor/ping";
  request.headers.push_back({"content-type", "application/json"});
  request.timeout = std::chrono::seconds(15);
  build_rorov_headers(request, *version, std::nullopt, std::nullopt, std::nullopt);
  return report_outcome(rorov_send_text(request, record::write(body).dump()), [&] {
    forget_attempt(session.ping_mutex, session.app_ping_throttle, base);
  });
}

ReportResult rorov_usage_report(RorovSession& session, const aicore::ResolvedEndpoints& endpoints,
                                const UsageCounts& counts, bool force) {
  const std::string& base = endpoints.account_api;
  const auto account = session.secret(rorov_secret_names(base).account);
  if (!account) {
    return {false, "signed_out"};
  }
  // The key names the account as well as the base, so after a change of account the new one is not
  // held back by the report of the old one.
  const std::string key = base + "|" + token_payload(*account).value_or("");
  if (!pass_throttle(session.throttle_mutex, session.usage_report_throttle, key,
                     std::chrono::seconds(3'300), session.clocks.monotonic(), force)) {
    return {false, "throttled"};
  }
  const auto clamp = [](std::int64_t value, std::int64_t limit) {
    return std::clamp<std::int64_t>(value, 0, limit);
  };
  // Counts outside their range are moved to its edge, not refused: -5 channels become 0 and 12,000
  // become 10,000. Unlike in the ping, a version without three valid parts does not stop the
  // report; it is written as null.
  const UsageReport body{.channels = clamp(counts.channels, 10'000),
                         .projects = clamp(counts.projects, 100'000),
                         .clips = clamp(counts.clips, 1'000'000),
                         .renders_total = clamp(counts.renders_total, 10'000'000),
                         .sample_renders = clamp(counts.sample_renders, 10'000'000),
                         .last_edit_at = normalize_last_edit_at(counts.last_edit_at),
                         .app_version = app_core_version(session.client_version)};
  core::http::ServiceRequest request =
      rorov_request(session, base + "/pellacor/telemetry", nlohmann::json::object(), std::nullopt,
                    *account, false);
  // The report's text is handed to the sender as an argument, so the empty object that
  // `rorov_request` was given is dropped from the request.
  request.body.reset();
  return report_outcome(rorov_send_text(request, record::write(body).dump()), [&] {
    forget_attempt(session.throttle_mutex, session.usage_report_throttle, key);
  });
}

}  // namespace zorvik::rorov
