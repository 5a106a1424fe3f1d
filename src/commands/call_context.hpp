// What a command handler sees of its call: the declared arguments, decoded one at a time in
// parameter order as the handler asks for them, the raw body and headers of a raw-body call, the
// event sink and the call's channels.
//
// Asking for a key the command does not declare, with the wrong optionality or a scalar type
// that contradicts the declaration, or out of parameter order, is a programming error: it throws
// std::logic_error, which the dispatch turns into an `internal` rejection.
#pragma once

#include "commands/command_call.hpp"
#include "commands/command_list.hpp"
#include "commands/reply.hpp"
#include "core/channel.hpp"
#include "core/event_sink.hpp"
#include "core/json.hpp"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorvik::commands {

namespace detail {

// What a handler's C++ type says about the JSON it expects, for the check against the list.
enum class ValueClass { text, boolean, integer, number, channel, other };

template <typename T>
constexpr ValueClass value_class_of() {
  if constexpr (std::is_same_v<T, std::string>) {
    return ValueClass::text;
  } else if constexpr (std::is_same_v<T, bool>) {
    return ValueClass::boolean;
  } else if constexpr (std::is_integral_v<T>) {
    return ValueClass::integer;
  } else if constexpr (std::is_floating_point_v<T>) {
    return ValueClass::number;
  } else if constexpr (std::is_same_v<T, std::shared_ptr<core::Channel>>) {
    return ValueClass::channel;
  } else {
    return ValueClass::other;
  }
}

// The reader's text for a failed conversion (in core's words, never the library's), or empty when
// `convert` succeeded.
template <typename Convert>
std::string reader_failure(Convert convert) {
  try {
    convert();
    return {};
  } catch (const nlohmann::json::exception& error) {
    return core::json_library_failure(error);
  }
}

std::string integer_range_failure(std::string_view value, std::string_view min,
                                  std::string_view max);
// A value of the wrong JSON kind, in the one reader's words: "invalid type: integer `5`, expected
// a string".
std::string wrong_type_failure(const nlohmann::json& value, std::string_view expected);
std::string not_a_number_failure(const nlohmann::json& value);
// The first item of a list of texts that is not one ("[1]: invalid type: ..."), or the list
// itself when it is not a list; empty when every item is a text.
std::string text_list_failure(const nlohmann::json& value);

// Integers decode only from JSON integers inside the range of T; the JSON reader alone would
// wrap -1 into a huge unsigned count or cut 1.5 down to 1.
template <std::integral T>
std::expected<T, std::string> decode_integer(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return static_cast<T>(number);
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (std::in_range<T>(number)) {
      return static_cast<T>(number);
    }
  } else if (!value.is_number()) {
    return std::unexpected(wrong_type_failure(value, "an integer"));
  }
  return std::unexpected(integer_range_failure(value.dump(),
                                               std::to_string(std::numeric_limits<T>::min()),
                                               std::to_string(std::numeric_limits<T>::max())));
}

}  // namespace detail

class CallContext {
 public:
  CallContext(const CommandSpec& spec, const CommandCall& call);
  // The same, allowed to move JSON arguments out of the call (see `take_required_json`).
  CallContext(const CommandSpec& spec, CommandCall& call);
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  const std::string& command() const { return spec_.name; }
  const CommandSpec& spec() const { return spec_; }

  // A declared required argument. Missing, or of the wrong type: the rejection text.
  template <typename T>
  std::expected<T, ArgError> required(std::string_view key) {
    auto value = member(key, /*optional=*/false, detail::value_class_of<T>());
    if (!value) {
      return std::unexpected(value.error());
    }
    return decode<T>(key, **value);
  }

  // A declared optional argument: absent or null gives std::nullopt.
  template <typename T>
  std::expected<std::optional<T>, ArgError> optional(std::string_view key) {
    auto value = member(key, /*optional=*/true, detail::value_class_of<T>());
    if (!value) {
      return std::unexpected(value.error());
    }
    if (*value == nullptr) {
      return std::optional<T>();
    }
    auto decoded = decode<T>(key, **value);
    if (!decoded) {
      return std::unexpected(decoded.error());
    }
    return std::optional<T>(std::move(*decoded));
  }

  // A declared required JSON argument, moved out of the call when the context may (a document
  // of megabytes then reaches its command without a copy), copied otherwise. Once moved, the
  // argument reads as null: the typed decoder, which reads each argument once, is its user.
  std::expected<nlohmann::json, ArgError> take_required_json(std::string_view key);

  // A declared required JSON argument read by the handler's own `decode`, which answers the
  // value or the reader's text; that text is refused in the wording of every argument failure.
  template <typename Decode>
  auto required_decoded(std::string_view key, Decode&& decode)
      -> std::expected<typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type,
                       ArgError> {
    auto value = required<nlohmann::json>(key);
    if (!value) {
      return std::unexpected(value.error());
    }
    auto decoded = std::forward<Decode>(decode)(std::as_const(*value));
    if (!decoded) {
      return std::unexpected(failure(key, decoded.error()));
    }
    return std::move(*decoded);
  }

  // The same for a declared optional JSON argument: absent or null gives std::nullopt.
  template <typename Decode>
  auto optional_decoded(std::string_view key, Decode&& decode) -> std::expected<
      std::optional<typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type>,
      ArgError> {
    using Value = typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type;
    auto value = optional<nlohmann::json>(key);
    if (!value) {
      return std::unexpected(value.error());
    }
    if (!*value) {
      return std::optional<Value>();
    }
    auto decoded = std::forward<Decode>(decode)(std::as_const(**value));
    if (!decoded) {
      return std::unexpected(failure(key, decoded.error()));
    }
    return std::optional<Value>(std::move(*decoded));
  }

  // The body of a raw-body call, or null when the call carried JSON arguments.
  const std::string* raw_body() const;

  // The failure of the first declared argument when a raw body reached a command that takes
  // JSON arguments; the dispatch rejects with it before the handler runs.
  std::optional<ArgError> payload_mismatch() const;

  // The first failure, in parameter order, that the declaration alone finds: a required argument
  // that is missing, a list argument of more than 10000 items, a path that is not a text or holds
  // U+0000, a key given twice inside records that refuse it. The dispatch rejects with it before
  // the handler runs.
  std::optional<ArgError> declared_failure() const;

  // Headers of the call; names compare without regard to letter case.
  const Headers& headers() const { return call_.headers; }
  std::optional<std::string_view> header(std::string_view name) const;

  // Where progress and other named events go ("media://progress" through
  // `core::job_progress_for_app`).
  const std::shared_ptr<core::EventSink>& events() const { return call_.events; }

 private:
  // Checks the request against the declaration and finds the member: null when it is absent
  // (or null) and optional, the failure text when it cannot be read.
  std::expected<const nlohmann::json*, ArgError> member(std::string_view key, bool optional,
                                                        detail::ValueClass value_class);

  template <typename T>
  std::expected<T, ArgError> decode(std::string_view key, const nlohmann::json& value) {
    using Decoded = std::expected<T, std::string>;
    Decoded decoded = [&]() -> Decoded {
      if constexpr (std::is_same_v<T, std::shared_ptr<core::Channel>>) {
        return channel(key, value);
      } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        return value;
      } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return detail::decode_integer<T>(value);
      } else if constexpr (std::is_floating_point_v<T>) {
        // The JSON reader would also turn true into 1.
        if (!value.is_number()) {
          return std::unexpected(detail::not_a_number_failure(value));
        }
        return value.get<T>();
      } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) {
          return std::unexpected(detail::wrong_type_failure(value, "a string"));
        }
        return value.get<std::string>();
      } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) {
          return std::unexpected(detail::wrong_type_failure(value, "a boolean"));
        }
        return value.get<bool>();
      } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (auto text = detail::text_list_failure(value); !text.empty()) {
          return std::unexpected(std::move(text));
        }
        return value.get<std::vector<std::string>>();
      } else {
        std::optional<T> out;
        std::string failure = detail::reader_failure([&] { out.emplace(value.get<T>()); });
        if (!out) {
          return std::unexpected(std::move(failure));
        }
        return std::move(*out);
      }
    }();
    if (!decoded) {
      return std::unexpected(failure(key, decoded.error()));
    }
    return std::move(*decoded);
  }

  std::expected<std::shared_ptr<core::Channel>, std::string> channel(std::string_view key,
                                                                     const nlohmann::json& value);
  ArgError bytes_payload_failure(std::string_view key) const;
  std::string missing_failure(std::string_view key) const;
  std::optional<std::string> value_failure(const ArgSpec& arg, const nlohmann::json& value) const;
  ArgError failure(std::string_view key, std::string_view text) const;

  const CommandSpec& spec_;
  const CommandCall& call_;
  CommandCall* movable_call_ = nullptr;  // the same call, when arguments may move out of it
  std::size_t furthest_asked_ = 0;       // arguments before this position may not be asked for now
  // Channels opened for this call, by argument; dropping the context drops these references.
  std::map<std::string, std::shared_ptr<core::Channel>, std::less<>> channels_;
};

}  // namespace zorvik::commands
