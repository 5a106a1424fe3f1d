/*
 * Reads recording scripts from JSON and checks that their steps can be run. The work has two
 * stages: the read functions settle shape and types and report errors in technical English, then
 * validate_steps and check_target apply limits and cross-member rules and report in the user's
 * language. Decoding does not call validation, so a caller needs both before it can rely on the
 * limits. In both stages the first problem found ends the work and is the one reported.
 */
#include "screenrec/script.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/json_reader.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "screenrec/screenrec_texts.hpp"

#include <fmt/format.h>

#include <array>

namespace zorvik::screenrec {
namespace {

namespace record = core::record;
using core::json_reader::fault;
using core::json_reader::Read;
using core::json_reader::under;

// The order must follow ActionKind, whose values start at 1: read_action adds 1 to the index found
// here, and record_words passes the same base. Moving a word would silently turn one action into
// another.
constexpr std::array<std::string_view, 7> kActionWords = {"none",   "click",    "fill", "press",
                                                          "scroll", "navigate", "wait"};
// Numbered from 1 like the action words, in the order of RecordMode.
constexpr std::array<std::string_view, 2> kModeWords = {"rehearsal", "real"};
constexpr std::array<std::string_view, 4> kTargetMembers = {"role", "name", "text", "nth"};

// Compared exactly, case included: `StaticText` is accepted and `statictext` is not.
constexpr std::array<std::string_view, 39> kRoles = {
    "button",        "link",     "textbox",
    "searchbox",     "combobox", "checkbox",
    "radio",         "menuitem", "menuitemcheckbox",
    "menuitemradio", "tab",      "option",
    "switch",        "slider",   "spinbutton",
    "listbox",       "heading",  "img",
    "cell",          "row",      "gridcell",
    "columnheader",  "treeitem", "dialog",
    "navigation",    "region",   "form",
    "list",          "listitem", "StaticText",
    "paragraph",     "image",    "table",
    "article",       "banner",   "main",
    "group",         "status",   "alert"};

// The key names a press may use, matched exactly; check_step also lists them in its error message.
constexpr std::array<std::string_view, 9> kKeys = {"Enter",      "Tab",     "Escape",
                                                   "ArrowDown",  "ArrowUp", "ArrowLeft",
                                                   "ArrowRight", "Space",   "Backspace"};

// A member that may be left out or be null.
template <typename T, auto Reader>
Read<void> read_optional(const nlohmann::json& object, std::string_view name,
                         std::optional<T>& out) {
  // Absent and null both leave `out` untouched, so an optional that starts empty stays empty. A
  // value of the wrong type is still an error, reported under the member's name.
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) {
    return {};
  }
  auto value = Reader(*found);
  if (!value) {
    return std::unexpected(under(name, std::move(value.error())));
  }
  out = std::move(*value);
  return {};
}

template <typename T, auto Reader>
Read<void> read_required(const nlohmann::json& object, std::string_view name, T& out) {
  // Unlike in read_optional, null does not count as absent here: it goes to the reader like any
  // other value.
  const auto found = object.find(name);
  if (found == object.end()) {
    return fault(core::json_reader::missing_field_text(name));
  }
  auto value = Reader(*found);
  if (!value) {
    return std::unexpected(under(name, std::move(value.error())));
  }
  out = std::move(*value);
  return {};
}

// A member that is not one of `allowed` (the tag aside) is refused.
Read<void> refuse_unknown(const nlohmann::json& object, std::span<const std::string_view> allowed,
                          std::string_view tag = {}) {
  // Catches misspelt members, which would otherwise be dropped without a word. `tag` lets the
  // member that selects the variant through without listing it in every set.
  for (const auto& [key, value] : object.items()) {
    if (key == tag || std::ranges::find(allowed, key) != allowed.end()) {
      continue;
    }
    if (allowed.empty()) {
      return fault(fmt::format("unknown field `{}`, there are no fields", key));
    }
    return fault(
        fmt::format("unknown field `{}`, expected {}", key, record::expected_words(allowed)));
  }
  return {};
}

// Settles names and types only. An empty object decodes to a target with nothing set, and
// check_target refuses it later. After a failed read the remaining members are skipped, so the
// first error is kept.
Read<Target> read_target_object(const nlohmann::json& value) {
  if (!value.is_object()) {
    return fault(core::json_reader::invalid_type_text(value, "struct Target"));
  }
  if (auto unknown = refuse_unknown(value, kTargetMembers); !unknown) {
    return std::unexpected(std::move(unknown.error()));
  }
  Target target;
  Read<void> read = read_optional<std::string, &record::read_string>(value, "role", target.role);
  if (read) {
    read = read_optional<std::string, &record::read_string>(value, "name", target.name);
  }
  if (read) {
    read = read_optional<std::string, &record::read_string>(value, "text", target.text);
  }
  if (read) {
    read = read_optional<std::uint32_t, &record::read_u32>(value, "nth", target.nth);
  }
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  return target;
}

// `type` picks the action, the first switch picks the members it may have, and the second reads
// them. Unknown members are refused before any is read, so `{"type":"click","key":"Enter"}` fails
// on `key` and not on the missing target.
Read<Action> read_action(const nlohmann::json& value) {
  if (!value.is_object()) {
    return fault(core::json_reader::invalid_type_text(value, "internally tagged enum Action"));
  }
  const auto type = value.find("type");
  if (type == value.end()) {
    return fault(core::json_reader::missing_field_text("type"));
  }
  auto index = record::read_word_index(*type, kActionWords);
  if (!index) {
    return std::unexpected(under("type", std::move(index.error())));
  }
  Action action;
  // Indexes start at 0 and the enum at 1: `click` is index 1 and becomes value 2.
  action.kind = static_cast<ActionKind>(*index + 1);
  using Names = std::span<const std::string_view>;
  static constexpr std::array<std::string_view, 1> kTargetOnly = {"target"};
  static constexpr std::array<std::string_view, 2> kFill = {"target", "value"};
  static constexpr std::array<std::string_view, 1> kKey = {"key"};
  static constexpr std::array<std::string_view, 2> kScroll = {"target", "dy"};
  static constexpr std::array<std::string_view, 1> kUrl = {"url"};
  static constexpr std::array<std::string_view, 2> kWait = {"target", "ms"};
  Names allowed;
  switch (action.kind) {
    case ActionKind::none:
      return action;  // other members are ignored
    case ActionKind::click:
      allowed = kTargetOnly;
      break;
    case ActionKind::fill:
      allowed = kFill;
      break;
    case ActionKind::press:
      allowed = kKey;
      break;
    case ActionKind::scroll:
      allowed = kScroll;
      break;
    case ActionKind::navigate:
      allowed = kUrl;
      break;
    case ActionKind::wait:
      allowed = kWait;
      break;
  }
  if (auto unknown = refuse_unknown(value, allowed, "type"); !unknown) {
    return std::unexpected(std::move(unknown.error()));
  }
  Target target;
  Read<void> read;
  switch (action.kind) {
    case ActionKind::click:
      read = read_required<Target, &read_target_object>(value, "target", target);
      // Stored even after a failed read, which does no harm because the error return below
      // discards the whole action.
      action.target = target;
      break;
    case ActionKind::fill:
      read = read_required<Target, &read_target_object>(value, "target", target);
      action.target = target;
      if (read) {
        read = read_required<std::string, &record::read_string>(value, "value", action.value);
      }
      break;
    case ActionKind::press:
      read = read_required<std::string, &record::read_string>(value, "key", action.key);
      break;
    // Both members may be left out; neither this reader nor check_step asks for one.
    case ActionKind::scroll:
      read = read_optional<Target, &read_target_object>(value, "target", action.target);
      if (read) {
        read = read_optional<std::int32_t, &record::read_i32>(value, "dy", action.dy);
      }
      break;
    case ActionKind::navigate:
      read = read_required<std::string, &record::read_string>(value, "url", action.url);
      break;
    // A wait with neither member decodes here; check_step is what refuses it.
    case ActionKind::wait:
      read = read_optional<Target, &read_target_object>(value, "target", action.target);
      if (read) {
        read = read_optional<std::uint64_t, &record::read_u64>(value, "ms", action.ms);
      }
      break;
    case ActionKind::none:
      break;
  }
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  return action;
}

// A highlight is either a boolean or a target. When the target reader fails, its own error is
// replaced by one general message, since the value may have been meant as either form.
Read<Highlight> read_highlight(const nlohmann::json& value) {
  if (value.is_boolean()) {
    return Highlight(value.get<bool>());
  }
  if (auto target = read_target_object(value)) {
    return Highlight(std::move(*target));
  }
  return fault("data did not match any variant of untagged enum Highlight");
}

// The members of a recording request that the record table reads (the steps have their own
// reader).
struct RecordParamsHead {
  std::string profile;
  std::string url;
  // This default and the next stand when the request leaves the member out, so a request without a
  // mode is a rehearsal.
  LayoutKind layout = LayoutKind::desktop;
  RecordMode mode = RecordMode::rehearsal;
  std::optional<std::string> confirm_host;
  std::vector<std::string> extra_origins;
  std::optional<std::uint32_t> fps;
  std::optional<std::string> bg_from;
  std::optional<std::string> bg_to;
  static const core::record::Table& fields() {
    // Maps JSON names to members. A member added here also has to be copied over in
    // decode_record_params, or its value is lost.
    static constexpr record::Field kFields[] = {
        record::required<&RecordParamsHead::profile>("profile"),
        record::required<&RecordParamsHead::url>("url"),
        record::defaulted<&RecordParamsHead::layout>("layout"),
        record::defaulted<&RecordParamsHead::mode>("mode"),
        record::optional<&RecordParamsHead::confirm_host>("confirmHost"),
        record::defaulted<&RecordParamsHead::extra_origins>("extraOrigins"),
        record::optional<&RecordParamsHead::fps>("fps"),
        record::optional<&RecordParamsHead::bg_from>("bgFrom"),
        record::optional<&RecordParamsHead::bg_to>("bgTo"),
    };
    static constexpr record::Table kTable{"RecordParams", kFields};
    return kTable;
  }
};

// Text of nothing but blanks counts as not given.
bool non_blank(const std::optional<std::string>& text) {
  return text && !core::is_blank(*text);
}

}  // namespace

// The parameter serves only to pick the overload; its value is unused. The 1 is the enum value of
// the first word.
core::record::Words record_words(ActionKind) {
  return {kActionWords, 1};
}

core::record::Words record_words(RecordMode) {
  return {kModeWords, 1};
}

Read<Target> read_target(const nlohmann::json& value) {
  return read_target_object(value);
}

// Reads members in a fixed order, which decides the error reported when several are wrong.
// `action` is the one required member. Members with other names are not refused here, unlike those
// of a target or an action.
Read<Step> read_step(const nlohmann::json& value) {
  if (!value.is_object()) {
    return fault(core::json_reader::invalid_type_text(value, "struct Step"));
  }
  Step step;
  Read<void> read = read_optional<std::string, &record::read_string>(value, "id", step.id);
  if (read) {
    // `say` is a plain string and not an optional, so absence keeps the default while null goes to
    // the string reader instead of being skipped.
    if (const auto say = value.find("say"); say != value.end()) {
      auto text = record::read_string(*say);
      if (!text) {
        return std::unexpected(under("say", std::move(text.error())));
      }
      step.say = std::move(*text);
    }
    read = read_required<Action, &read_action>(value, "action", step.action);
  }
  if (read) {
    read = read_optional<Highlight, &read_highlight>(value, "highlight", step.highlight);
  }
  if (read) {
    read = read_optional<std::uint64_t, &record::read_u64>(value, "durationMs", step.duration_ms);
  }
  if (read) {
    read = read_optional<std::uint64_t, &record::read_u64>(value, "padMs", step.pad_ms);
  }
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  return step;
}

// Same reading as read_step, with the error reduced to its message text.
std::expected<Step, std::string> decode_step(const nlohmann::json& value) {
  return record::message_of(read_step(value));
}

const core::record::Table& ExploreRequest::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&ExploreRequest::profile>("profile"),
      record::required<&ExploreRequest::url>("url"),
      record::defaulted<&ExploreRequest::layout>("layout"),
      record::defaulted<&ExploreRequest::extra_origins>("extraOrigins"),
  };
  static constexpr record::Table kTable{"ExploreRequest", kFields};
  return kTable;
}

// The table reads the plain members first and the steps follow, so a bad `url` is reported before
// a bad step. Neither the number of steps nor their limits are checked here.
std::expected<RecordParams, std::string> decode_record_params(const nlohmann::json& value) {
  return record::message_of([&]() -> Read<RecordParams> {
    auto head = record::read<RecordParamsHead>(value);
    if (!head) {
      return std::unexpected(std::move(head.error()));
    }
    RecordParams params;
    params.profile = std::move(head->profile);
    params.url = std::move(head->url);
    params.layout = head->layout;
    params.mode = head->mode;
    params.confirm_host = std::move(head->confirm_host);
    params.extra_origins = std::move(head->extra_origins);
    params.fps = head->fps;
    params.bg_from = std::move(head->bg_from);
    params.bg_to = std::move(head->bg_to);
    // A missing `steps` is an error, unlike the optional members above.
    if (auto steps = read_required<std::vector<Step>, &record::list_of<Step, &read_step>>(
            value, "steps", params.steps);
        !steps) {
      return std::unexpected(std::move(steps.error()));
    }
    return params;
  }());
}

std::optional<std::string> check_target(const Target& target, std::string_view prefix) {
  // Refuses a target in which role, name and text are all missing or blank.
  if (!non_blank(target.name) && !non_blank(target.text) && !non_blank(target.role)) {
    return fmt::format(texts::kStepNeedsTarget, prefix);
  }
  // Tests whether a role is present, not whether it is blank, so an empty role beside a valid name
  // is refused as unknown. A role alone is too vague: `{"role":"button"}` passes the first check
  // and fails here until a name or a text joins it.
  if (target.role) {
    if (std::ranges::find(kRoles, *target.role) == kRoles.end()) {
      return fmt::format(texts::kStepUnknownRole, prefix, *target.role);
    }
    if (!non_blank(target.name) && !non_blank(target.text)) {
      return fmt::format(texts::kStepRoleNeedsName, prefix);
    }
  }
  constexpr std::size_t kNameMax = 200;
  for (const auto* text : {&target.name, &target.text}) {
    // Measured with utf8_length and not in bytes: a Thai letter takes three bytes, so a byte limit
    // would cut Thai names to a third. Exactly 200 is accepted.
    if (*text && core::utf8_length(**text) > kNameMax) {
      return fmt::format(texts::kStepNameTooLong, prefix, kNameMax);
    }
  }
  // 50 is the highest value accepted.
  if (target.nth && *target.nth > 50) {
    return fmt::format(texts::kStepNthTooLarge, prefix);
  }
  return std::nullopt;
}

namespace {

// Returns the first problem as a finished message that begins with `prefix`, or nothing when the
// step passes. The limits on speech and timing hold for every kind of action; the switch adds
// those of the action itself.
std::optional<std::string> check_step(const Step& step, std::string_view prefix) {
  constexpr std::size_t kSayMax = 600;
  if (core::utf8_length(step.say) > kSayMax) {
    return fmt::format(texts::kStepSayTooLong, prefix, kSayMax);
  }
  // In milliseconds: up to 120 s for the step and 15 s for the padding, both ends included. The
  // two share one message.
  if ((step.duration_ms && *step.duration_ms > 120'000) || (step.pad_ms && *step.pad_ms > 15'000)) {
    return fmt::format(texts::kStepTooLong, prefix);
  }
  const Action& action = step.action;
  switch (action.kind) {
    case ActionKind::none:
      break;
    case ActionKind::click:
      // read_action already requires a target for click and fill, so for decoded steps the test is
      // there to unwrap the optional.
      if (action.target) {
        if (auto failed = check_target(*action.target, prefix)) {
          return failed;
        }
      }
      break;
    case ActionKind::fill:
      if (action.target) {
        if (auto failed = check_target(*action.target, prefix)) {
          return failed;
        }
      }
      if (core::utf8_length(action.value) > 500) {
        return fmt::format(texts::kStepTypeTooLong, prefix, 500);
      }
      break;
    case ActionKind::press:
      if (std::ranges::find(kKeys, action.key) == kKeys.end()) {
        std::string keys;
        // Joins the accepted names with commas, so the message tells the user what can be pressed.
        for (const auto key : kKeys) {
          keys += keys.empty() ? "" : ", ";
          keys += key;
        }
        return fmt::format(texts::kStepUnknownKey, prefix, action.key, keys);
      }
      break;
    case ActionKind::scroll:
      if (action.target) {
        if (auto failed = check_target(*action.target, prefix)) {
          return failed;
        }
      } else if (action.dy && (*action.dy > 10'000 || *action.dy < -10'000)) {
        return fmt::format(texts::kStepScrollTooFar, prefix);
      }
      break;
    case ActionKind::navigate: {
      const std::string trimmed = core::trim_unicode(action.url);
      // Blank links are found on the trimmed text, while the length limit applies to the raw text
      // in bytes, surrounding blanks included.
      if (trimmed.empty() || action.url.size() > 2000) {
        return fmt::format(texts::kStepBadLink, prefix);
      }
      const std::string lower = core::ascii_lower(trimmed);
      if (lower.find(':') != std::string::npos && !lower.starts_with("http://") &&
          !lower.starts_with("https://")) {
        return fmt::format(texts::kStepLinkNotHttp, prefix);
      }
      break;
    }
    case ActionKind::wait:
      if (action.target) {
        if (auto failed = check_target(*action.target, prefix)) {
          return failed;
        }
      }
      // The limit is in milliseconds and the message in seconds; the 15 has to change along with
      // 15'000.
      if (action.ms && *action.ms > 15'000) {
        return fmt::format(texts::kStepWaitTooLong, prefix, 15);
      }
      // A wait needs a time, a target or both; with neither there would be nothing to end it.
      if (!action.ms && !action.target) {
        return fmt::format(texts::kStepWaitNeedsWhat, prefix);
      }
      break;
  }
  if (step.highlight) {
    // A boolean highlight has nothing to check. A target highlight obeys the same rules as an
    // action's target.
    if (const auto* target = std::get_if<Target>(&*step.highlight)) {
      if (auto failed = check_target(*target, prefix)) {
        return failed;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Checks the count, then the steps in order, stopping at the first that fails. A script of exactly
// kMaxSteps steps is accepted.
std::optional<std::string> validate_steps(const std::vector<Step>& steps) {
  if (steps.empty()) {
    return std::string(texts::kNoSteps);
  }
  if (steps.size() > kMaxSteps) {
    return fmt::format(texts::kTooManySteps, kMaxSteps);
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Users count steps from 1, so index 1 is reported as step 2.
    if (auto failed = check_step(steps[i], fmt::format(texts::kStepNumber, i + 1))) {
      return failed;
    }
  }
  return std::nullopt;
}

}  // namespace zorvik::screenrec
