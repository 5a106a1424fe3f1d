/*
 * Turns events reported by the front end into queued ones. `queue_events` checks each name, lets
 * `clean_params` filter and complete the parameters, and appends the result with the time and user
 * id shared by the call. It neither locks nor saves: the caller holds the analytics lock around it
 * and writes the queue file afterwards.
 */
#include "analytics/track.hpp"

namespace zorvik::analytics {

namespace {

constexpr std::size_t kMaxNameBytes = 40;
constexpr std::size_t kMaxTextValueBytes = 40;

// The platform the events come from, as the analytics property groups them.
constexpr char kOsName[] = "linux";

bool is_lower_or_digit_or_underscore(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_text_value_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

bool is_kept_value(const nlohmann::json& value) {
  // Null, arrays and objects pass neither this test nor the next and are refused.
  if (value.is_boolean() || value.is_number())
    return true;
  if (!value.is_string())
    return false;
  const auto& text = value.get_ref<const std::string&>();
  // Counts bytes, not characters. An empty text is kept, since the loop below then has nothing to
  // refuse.
  if (text.size() > kMaxTextValueBytes)
    return false;
  for (char c : text) {
    if (!is_text_value_byte(c))
      return false;
  }
  return true;
}

}  // namespace

const core::record::Table& InEvent::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&InEvent::name>("name"),
      record::defaulted<&InEvent::params, read_event_params>("params"),
  };
  static constexpr record::Table kTable{"InEvent", kFields};
  return kTable;
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes)
    return false;
  if (name.front() < 'a' || name.front() > 'z')
    return false;
  for (char c : name) {
    if (!is_lower_or_digit_or_underscore(c))
      return false;
  }
  return true;
}

nlohmann::json clean_params(const nlohmann::json& params, std::uint64_t session_id) {
  nlohmann::json cleaned = nlohmann::json::object();
  if (params.is_object()) {
    std::size_t walked = 0;
    for (const auto& [key, value] : params.items()) {
      // Refused members use up places too: of 30 members with 10 bad ones among the first 25, 15
      // are kept and the last 5 are never looked at.
      if (walked++ == kMaxParamsPerEvent)
        break;
      if (is_valid_event_name(key) && is_kept_value(value))
        cleaned[key] = value;
    }
  }
  // Set after the loop so that reported values cannot replace them. They do not count towards the
  // 25, so an event can end up with 29 members.
  cleaned["app_version"] = ZORVIK_VERSION;
  cleaned["os"] = kOsName;
  cleaned["session_id"] = session_id;
  // The page's own figure (the time spent on a screen) is kept.
  if (!cleaned.contains("engagement_time_msec")) {
    cleaned["engagement_time_msec"] = kEngagementTimeMsec;
  }
  return cleaned;
}

std::size_t queue_events(AnalyticsState& state, std::span<const InEvent> events,
                         const TrackContext& context) {
  std::size_t queued = 0;
  // `first` requires a count within the span, hence the minimum: 60 events give 50, 3 give 3.
  for (const auto& event : events.first(std::min(events.size(), kMaxEventsPerCall))) {
    if (!is_valid_event_name(event.name))
      continue;
    state.queue.push_back(Queued{event.name, clean_params(event.params, context.session_id),
                                 context.ts, context.uid});
    ++queued;
  }
  // Trimming does not lower the answer: 10 events added to a full queue of 500 return 10, and the
  // 10 oldest are dropped.
  state.trim_queue();
  return queued;
}

}  // namespace zorvik::analytics
