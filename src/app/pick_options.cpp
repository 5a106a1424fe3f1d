/*
 * Turns the dialog request and reply into JSON and back by way of one field table per struct.
 * Parsing goes from text through `core::parse_json` and `record::read`, and `message_of` leaves
 * either the value or an error text; writing hands the record to `record::write` and dumps the
 * result. Only the request asks the parser to refuse duplicate keys and a byte order mark.
 */
#include "app/pick_options.hpp"

#include "core/json.hpp"
#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace zorvik::app {
namespace {

namespace record = core::record;

// A signed 64-bit integer: nlohmann would turn 1.5 into 1, and a larger unsigned number does not
// fit.
record::Read<std::int64_t> read_owner(const nlohmann::json& value) {
  // nlohmann stores a parsed non-negative integer as unsigned, and `is_number_integer` is true for
  // it as well, so this test has to come first: 9223372036854775807 passes, while
  // 9223372036854775808 is refused here instead of turning negative in the branch below.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
    return core::json_reader::fault(
        fmt::format("invalid value: integer `{}`, expected i64", number));
  }
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  return core::json_reader::fault(core::json_reader::invalid_type_text(value, "i64"));
}

}  // namespace

const record::Table& PickFilter::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&PickFilter::name>("name"),
      record::defaulted<&PickFilter::extensions>("extensions"),
  };
  static constexpr record::Table kTable{"PickFilter", kFields};
  return kTable;
}

const record::Table& PickOptions::fields() {
  // The order of the entries is the order of the keys in the request line. `owner` is read through
  // `read_owner` for its range check.
  static constexpr record::Field kFields[] = {
      record::defaulted<&PickOptions::kind>("kind"),
      record::optional<&PickOptions::title>("title"),
      record::defaulted<&PickOptions::multiple>("multiple"),
      record::defaulted<&PickOptions::directory>("directory"),
      record::defaulted<&PickOptions::filters>("filters"),
      record::optional<&PickOptions::default_path>("defaultPath"),
      record::optional<&PickOptions::owner, read_owner>("owner"),
  };
  static constexpr record::Table kTable{"PickOptions", kFields};
  return kTable;
}

const record::Table& PickReply::fields() {
  static constexpr record::Field kFields[] = {
      record::optional<&PickReply::paths>("paths"),
  };
  static constexpr record::Table kTable{"PickReply", kFields};
  return kTable;
}

std::expected<PickOptions, std::string> parse_pick_options(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  return record::message_of(record::read<PickOptions>(*parsed));
}

std::string pick_request_line(const PickOptions& options) {
  // An indent of -1 keeps the text on one line. `replace` writes invalid UTF-8, which a path may
  // hold, as U+FFFD, where the default handler would throw.
  return record::write(options).dump(-1, ' ', false,
                                     nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<std::optional<std::vector<std::string>>, std::string> parse_pick_reply(
    std::string_view text) {
  auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  auto reply = record::message_of(record::read<PickReply>(*parsed));
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  // An empty optional is still a success: the dialog was cancelled. An unreadable reply has
  // already returned as an error.
  return std::move(reply->paths);
}

}  // namespace zorvik::app
