// The records of a recording script as the front end sends them: steps with their narration,
// the action each performs, the page element it names, what it marks; the explore request; and
// the rules every step passes before it touches a browser. Decoding checks shapes and types (the
// usual reader wording); limits are the rules' (`check_target`, `validate_steps`).
#pragma once

#include "core/json_fault.hpp"
#include "screenrec/layout.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorvik::core::record {
struct Table;
struct Words;
}  // namespace zorvik::core::record

namespace zorvik::screenrec {

// One element of the page, found in its accessibility tree (role and name) or its text.
struct Target {
  std::optional<std::string> role = {};
  std::optional<std::string> name = {};
  std::optional<std::string> text = {};
  std::optional<std::uint32_t> nth = {};  // which match, from 0; at most 50
  bool operator==(const Target&) const = default;
};

enum class ActionKind : std::uint8_t { none = 1, click, fill, press, scroll, navigate, wait };
core::record::Words record_words(ActionKind);

struct Action {
  ActionKind kind = ActionKind::none;
  std::optional<Target> target;     // click, fill (always); scroll, wait (when given)
  std::string value;                // fill
  std::string key;                  // press
  std::optional<std::int32_t> dy;   // scroll
  std::string url;                  // navigate
  std::optional<std::uint64_t> ms;  // wait
};

// true: the action's own target; false: nothing; a Target: that element.
using Highlight = std::variant<bool, Target>;

struct Step {
  std::optional<std::string> id;
  std::string say;
  Action action;
  std::optional<Highlight> highlight;
  std::optional<std::uint64_t> duration_ms;
  std::optional<std::uint64_t> pad_ms;
};

core::json_reader::Read<Target> read_target(const nlohmann::json& value);
core::json_reader::Read<Step> read_step(const nlohmann::json& value);
// The reader's refusal as the command surface quotes it.
std::expected<Step, std::string> decode_step(const nlohmann::json& value);

// The request of `screenrec_explore_open`.
struct ExploreRequest {
  std::string profile;
  std::string url;
  LayoutKind layout = LayoutKind::desktop;
  std::vector<std::string> extra_origins;
  static const core::record::Table& fields();
};

// "rehearsal": the page's writes are answered locally; "real": they reach the site.
enum class RecordMode : std::uint8_t { rehearsal = 1, real };
core::record::Words record_words(RecordMode);

// The request of `screenrec_record`. The defaults of the optional members are the command's.
struct RecordParams {
  std::string profile;
  std::string url;
  LayoutKind layout = LayoutKind::desktop;
  RecordMode mode = RecordMode::rehearsal;
  std::optional<std::string> confirm_host;
  std::vector<Step> steps;
  std::vector<std::string> extra_origins;
  std::optional<std::uint32_t> fps;
  std::optional<std::string> bg_from;
  std::optional<std::string> bg_to;
};
// The reader's refusal as the command surface quotes it.
std::expected<RecordParams, std::string> decode_record_params(const nlohmann::json& value);

inline constexpr std::size_t kMaxSteps = 60;

// Nothing when the target may be looked for, else the first rule it breaks, after `prefix`.
std::optional<std::string> check_target(const Target& target, std::string_view prefix);

// Nothing when every step passes, else the first failure ("ขั้นที่ N: ...").
std::optional<std::string> validate_steps(const std::vector<Step>& steps);

}  // namespace zorvik::screenrec
