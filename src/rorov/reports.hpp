// The app ping (this machine opened the app) and the usage report (a signed-in account's
// aggregate counts), each throttled in the session so that callers may call them freely. Both
// answer {sent, reason} and never fail.
#pragma once

#include "aicore/rorov_endpoints.hpp"
#include "core/record.hpp"
#include "rorov/session.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

struct ReportResult {
  bool sent = false;
  std::string reason;

  bool operator==(const ReportResult&) const = default;
  static const core::record::Table& fields();
};

// The `counts` argument: optional integer members (a fraction or a text is refused, a number
// beyond 64 bits is the largest), other members ignored.
struct UsageCounts {
  std::int64_t channels = 0;
  std::int64_t projects = 0;
  std::int64_t clips = 0;
  std::int64_t renders_total = 0;
  std::int64_t sample_renders = 0;
  std::optional<std::string> last_edit_at{};

  static const core::record::Table& fields();
};

// "0.1.45" of "0.1.45-beta": three parts of 1 to 4 digits before any "-" or "+".
std::optional<std::string> app_core_version(std::string_view version);
// The trimmed text when it is 20 to 40 bytes with a year of 2024 or later; else none.
std::optional<std::string> normalize_last_edit_at(const std::optional<std::string>& text);

ReportResult rorov_app_ping(RorovSession& session, const aicore::ResolvedEndpoints& endpoints,
                            bool open);
ReportResult rorov_usage_report(RorovSession& session, const aicore::ResolvedEndpoints& endpoints,
                                const UsageCounts& counts, bool force);

}  // namespace zorvik::rorov
