// What a command handler returns: one result value, or one rejection in the shape its command
// declares (AppError object, plain text, AiError object or social error object). Argument
// failures are always plain text, whatever the command's shape.
#pragma once

#include "commands/command_list.hpp"
#include "core/app_error.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zorvik::commands {

// The whole rejection text of an argument that did not decode:
// "invalid args `{key}` for command `{command}`: {failure}".
struct ArgError {
  std::string text;
};

namespace detail {
template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <typename T>
inline constexpr bool is_list_of_optional = false;
template <typename T, typename A>
inline constexpr bool is_list_of_optional<std::vector<std::optional<T>, A>> = true;
}  // namespace detail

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
  // A result already written as compact JSON text, answered as it is: a reply of many
  // documents is written once, document by document, and moved on to the reply handle.
  static Reply ok_json_text(std::string json);
  // Raw bytes answered as they are (not JSON): the page receives an ArrayBuffer.
  static Reply ok_bytes(std::string bytes);

  // {code, message, detail?, hint?, reason?}
  static Reply app_error(const core::AppError& error);
  // A JSON string holding the message.
  static Reply text_error(std::string message);
  // {code, message}
  static Reply ai_error(std::string_view code, std::string message);
  // {code, message, retry}
  static Reply social_error(std::string_view code, std::string message, bool retry);

  // The one way from a body's result to its reply. The value: nothing (void) answers null, an
  // empty std::optional null, a record of core's record table (or a list of them) as its table
  // writes it, a record with a `to_json(record)` of its own that record, any other value its
  // JSON form; `convert`, when given, makes the JSON of a present value. The
  // error, by its type: a text is the plain-text rejection, an `AppError` the AppError object,
  // an `ArgError` the argument rejection, a record with `code`, `message` and `retry` the social
  // error and one with `code` and `message` the AiError.
  template <typename T, typename E>
  static Reply from(std::expected<T, E> result) {
    if (!result) {
      return from_error(std::move(result.error()));
    }
    if constexpr (std::is_void_v<T>) {
      return null();
    } else {
      return from_value(std::move(*result));
    }
  }
  template <typename T, typename E, typename Convert>
  static Reply from(std::expected<T, E> result, Convert&& convert) {
    if (!result) {
      return from_error(std::move(result.error()));
    }
    if constexpr (detail::is_optional<T>) {
      if (!*result) {
        return null();
      }
      return ok(std::forward<Convert>(convert)(std::move(**result)));
    } else {
      return ok(std::forward<Convert>(convert)(std::move(*result)));
    }
  }

  // A result value, written as `from` writes one.
  template <typename T>
  static Reply of(T&& value) {
    return from_value(std::forward<T>(value));
  }

  // So that `if (!value) return value.error();` reads naturally in handlers.
  Reply(const ArgError& error);        // NOLINT(google-explicit-constructor)
  Reply(const core::AppError& error);  // NOLINT(google-explicit-constructor)

  bool is_rejection() const { return shape_.has_value(); }
  // Unset for a result. Argument errors are text, and fit every command.
  std::optional<ErrorShape> rejection_shape() const { return shape_; }
  bool is_argument_error() const { return argument_error_; }
  // A result of raw bytes (`ok_bytes`).
  bool is_bytes() const { return std::holds_alternative<RawBytes>(body_); }

  // The JSON text of the value (the bytes themselves for `ok_bytes`); throws nlohmann's exception
  // when the value cannot be written (a text that is not UTF-8, for instance).
  std::string dump() const;
  // The same, moving text already written out of the reply.
  std::string take_json() &&;

 private:
  template <typename T>
  static Reply from_value(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (detail::is_optional<V>) {
      return value ? from_value(std::move(*value)) : null();
    } else if constexpr (std::is_same_v<V, core::record::Bytes>) {
      return ok_bytes(std::move(value.data));
    } else if constexpr (core::record::holds_record<V>()) {
      return ok(core::record::write(value));
    } else if constexpr (detail::is_list_of_optional<V>) {
      // A list with empty places (written as null), which has no JSON form of the library's own.
      return ok(core::record::write(value));
    } else if constexpr (core::record::Worded<V>) {
      // An enumeration with `record_words` is written as its word.
      return ok(word_of(value));
    } else if constexpr (requires { to_json(value); }) {
      return ok(to_json(value));
    } else {
      return ok(std::forward<T>(value));
    }
  }

  template <core::record::Worded V>
  static std::string_view word_of(V value) {
    const core::record::Words words = record_words(V{});
    return words.list[static_cast<std::size_t>(static_cast<int>(value) - words.first)];
  }

  template <typename E>
  static Reply from_error(E&& error) {
    using V = std::remove_cvref_t<E>;
    if constexpr (std::is_same_v<V, std::string>) {
      return text_error(std::forward<E>(error));
    } else if constexpr (std::is_same_v<V, core::AppError> || std::is_same_v<V, ArgError>) {
      return Reply(error);
    } else if constexpr (requires { error.retry; }) {
      return social_error(error.code, std::move(error.message), error.retry);
    } else {
      static_assert(
          requires { error.code, error.message; }, "no rejection shape for this error");
      return ai_error(error.code, std::move(error.message));
    }
  }

  struct JsonText {
    std::string text;
  };
  struct RawBytes {
    std::string bytes;
  };
  using Body = std::variant<nlohmann::json, nlohmann::ordered_json, JsonText, RawBytes>;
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
