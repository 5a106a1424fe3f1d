// What a command handler returns: one result value, or one rejection in the shape its command
// declares (AppError object, plain text, AiError object or social error object). Argument
// failures are always plain text, whatever the command's shape.
#pragma once

#include "commands/command_list.hpp"
#include "core/app_error.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace zorvik::commands {

// The whole rejection text of an argument that did not decode:
// "invalid args `{key}` for command `{command}`: {failure}".
struct ArgError {
  std::string text;
};

class Reply {
 public:
  // The result value; `ordered_json` keeps a record's declared member order.
  template <typename T>
  static Reply ok(T&& value) {
    if constexpr (std::is_same_v<std::remove_cvref_t<T>, nlohmann::ordered_json>) {
      return Reply(Body(std::forward<T>(value)), std::nullopt);
    } else {
      return Reply(Body(nlohmann::json(std::forward<T>(value))), std::nullopt);
    }
  }
  static Reply null() { return ok(nullptr); }

  // {code, message, detail?, hint?, reason?}
  static Reply app_error(const core::AppError& error);
  // A JSON string holding the message.
  static Reply text_error(std::string message);
  // {code, message}
  static Reply ai_error(std::string_view code, std::string message);
  // {code, message, retry}
  static Reply social_error(std::string_view code, std::string message, bool retry);

  // So that `if (!value) return value.error();` reads naturally in handlers.
  Reply(const ArgError& error);        // NOLINT(google-explicit-constructor)
  Reply(const core::AppError& error);  // NOLINT(google-explicit-constructor)

  bool is_rejection() const { return shape_.has_value(); }
  // Unset for a result. Argument errors are text, and fit every command.
  std::optional<ErrorShape> rejection_shape() const { return shape_; }
  bool is_argument_error() const { return argument_error_; }

  // The JSON text of the value; throws nlohmann's exception when the value cannot be written
  // (a text that is not UTF-8, for instance).
  std::string dump() const;

 private:
  using Body = std::variant<nlohmann::json, nlohmann::ordered_json>;
  Reply(Body body, std::optional<ErrorShape> shape) : body_(std::move(body)), shape_(shape) {}

  Body body_;
  std::optional<ErrorShape> shape_;  // unset for a result
  bool argument_error_ = false;
};

// The rejection of a command body that failed without a value of its own (an exception, a
// broken invariant): code `internal` in the command's shape, with `failure` as the detail.
Reply internal_error(ErrorShape shape, std::string_view failure);

// The Thai sentence every internal rejection carries.
inline constexpr std::string_view kInternalMessage = "ทำรายการไม่สำเร็จ ลองใหม่อีกครั้ง";

}  // namespace zorvik::commands
