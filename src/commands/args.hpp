// A command's arguments, declared once: a struct whose static `fields()` lists each argument's
// name, table type and member, in parameter order. The decoder follows from the list (it reads
// each field through the call's one decoder, `CallContext`), and registration checks the list
// against the command's table row, so a misspelt, reordered, retyped or wrongly optional
// argument stops start-up instead of failing a user's call.
//
//   struct RelinkArgs {
//     std::string project_dir;
//     std::string hash;
//     std::string new_path;
//     static constexpr auto fields() {
//       return std::tuple(arg::path("projectDir", &RelinkArgs::project_dir),
//                         arg::path("hash", &RelinkArgs::hash),
//                         arg::path("newPath", &RelinkArgs::new_path));
//     }
//   };
//
// A member of type std::optional<T> declares an optional argument ("name?:type"); so does a plain
// member named through `arg::defaulted(...)`, which keeps its default when the argument is
// absent or null, as a feature's request record holds it:
//
//   struct BeginArgs : CardEncodeRequest {  // the request's `bool force = false`
//     static constexpr auto fields() {
//       return std::tuple(..., arg::defaulted(arg::boolean("force", &BeginArgs::force)));
//     }
//   };
//
// An
// field is a field of core's record table (core/record.hpp: name, presence, the value's type)
// with the argument's table type; a member that is a record of that table (or a list of them) is
// read by the table, and the page's typings show its shape. A record argument with a reader of
// its own names it as the last parameter:
// `arg::object("request", &Args::request, decode_llm_request)`, where the reader answers the value
// or the reader's failure text.
#pragma once

#include "commands/call_context.hpp"
#include "commands/command_list.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorvik::commands {

// The arguments of a command that takes none (and of the raw-body command, whose body and
// headers the handler reads from its `CallContext`).
struct NoArgs {
  static constexpr auto fields() { return std::tuple<>(); }
};

namespace detail {

template <typename T>
struct OptionalMember : std::false_type {
  using value_type = T;
};
template <typename T>
struct OptionalMember<std::optional<T>> : std::true_type {
  using value_type = T;
};

struct NoReader {};

// A member the record table reads: a record, or a list of them.
template <typename T>
constexpr bool read_by_table() {
  if constexpr (core::record::Record<T>) {
    return true;
  } else if constexpr (core::record::detail::Vector<T>::value) {
    return read_by_table<typename core::record::detail::Vector<T>::item>();
  } else {
    return false;
  }
}

template <typename T>
std::expected<T, std::string> read_through_table(const nlohmann::json& value) {
  return core::record::message_of(core::record::read_value<T>(value));
}

// Whether a member of C++ type T can hold an argument of the declared table type.
template <typename T>
constexpr bool member_fits(ArgType type) {
  if constexpr (std::is_same_v<T, std::string>) {
    return type == ArgType::text || type == ArgType::path || type == ArgType::any;
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return type == ArgType::path_list || type == ArgType::array || type == ArgType::any;
  } else {
    switch (value_class_of<T>()) {
      case ValueClass::boolean:
        return type == ArgType::boolean || type == ArgType::any;
      case ValueClass::integer:
        return type == ArgType::integer || type == ArgType::any;
      case ValueClass::number:
        return type == ArgType::number || type == ArgType::integer || type == ArgType::any;
      case ValueClass::channel:
        return type == ArgType::channel;
      case ValueClass::text:
      case ValueClass::other:
        break;
    }
    // Records, lists, enumerations and raw JSON values: their own reader decides.
    return type != ArgType::channel && type != ArgType::path && type != ArgType::path_list;
  }
}

}  // namespace detail

// One declared argument: the record field (its name, presence and value type; the call's decoder
// reads it, with the refusals every argument shares), its table type, the member it fills and,
// for a record with a reader of its own, that reader. `Defaulted`: an optional argument read
// into a plain member, which an absent argument leaves as it was.
template <typename Args, typename Member, typename Reader = detail::NoReader,
          bool Defaulted = false>
struct Field {
  using value_type = typename detail::OptionalMember<Member>::value_type;
  static constexpr bool defaulted = Defaulted;
  static constexpr bool optional = detail::OptionalMember<Member>::value || Defaulted;

  core::record::Field record;
  ArgType type;
  Member Args::*member;
  Reader reader;
};

// What registration compares with the table row, and the value's type for the page's typings.
struct DeclaredArg {
  std::string_view name;
  ArgType type = ArgType::any;
  bool optional = false;
  core::record::TypeOf value_type = nullptr;
};

namespace arg {

template <ArgType Type, typename Args, typename Member, typename Reader = detail::NoReader>
constexpr Field<Args, Member, Reader> field(std::string_view name, Member Args::*member,
                                            Reader reader = {}) {
  using Value = typename detail::OptionalMember<Member>::value_type;
  static_assert(std::is_same_v<Reader, detail::NoReader> || Type == ArgType::object ||
                    Type == ArgType::array || Type == ArgType::any,
                "only a record, list or free JSON argument has a reader of its own");
  static_assert(!std::is_same_v<Reader, detail::NoReader> || detail::member_fits<Value>(Type),
                "the member's type cannot hold an argument of this table type");
  constexpr auto presence = detail::OptionalMember<Member>::value
                                ? core::record::Presence::optional
                                : core::record::Presence::required;
  return {core::record::Field{.name = name,
                              .presence = presence,
                              .empty = core::record::Empty::null,
                              .may_be_empty = detail::OptionalMember<Member>::value,
                              .read = nullptr,
                              .write = nullptr,
                              .type = &core::record::type_of<Value>},
          Type, member, reader};
}

template <typename Args, typename Member>
constexpr auto text(std::string_view name, Member Args::*member) {
  return field<ArgType::text>(name, member);
}
template <typename Args, typename Member>
constexpr auto path(std::string_view name, Member Args::*member) {
  return field<ArgType::path>(name, member);
}
template <typename Args, typename Member>
constexpr auto path_list(std::string_view name, Member Args::*member) {
  return field<ArgType::path_list>(name, member);
}
template <typename Args, typename Member>
constexpr auto boolean(std::string_view name, Member Args::*member) {
  return field<ArgType::boolean>(name, member);
}
template <typename Args, typename Member>
constexpr auto integer(std::string_view name, Member Args::*member) {
  return field<ArgType::integer>(name, member);
}
template <typename Args, typename Member>
constexpr auto number(std::string_view name, Member Args::*member) {
  return field<ArgType::number>(name, member);
}
template <typename Args, typename Member, typename... Reader>
constexpr auto object(std::string_view name, Member Args::*member, Reader... reader) {
  return field<ArgType::object>(name, member, reader...);
}
template <typename Args, typename Member, typename... Reader>
constexpr auto array(std::string_view name, Member Args::*member, Reader... reader) {
  return field<ArgType::array>(name, member, reader...);
}
template <typename Args, typename Member, typename... Reader>
constexpr auto any(std::string_view name, Member Args::*member, Reader... reader) {
  return field<ArgType::any>(name, member, reader...);
}
template <typename Args>
constexpr auto channel(std::string_view name, std::shared_ptr<core::Channel> Args::*member) {
  return field<ArgType::channel>(name, member);
}

// The argument made optional, its member keeping the default it was made with when the call
// gives none (or null): a request's `bool force = false` is the argument `force?:boolean`.
template <typename Args, typename Member, typename Reader>
constexpr Field<Args, Member, Reader, true> defaulted(
    const Field<Args, Member, Reader, false>& field) {
  static_assert(!detail::OptionalMember<Member>::value,
                "a std::optional member is an optional argument already");
  static_assert(!std::is_same_v<Member, std::shared_ptr<core::Channel>>,
                "a channel argument cannot be left out");
  core::record::Field record = field.record;
  record.presence = core::record::Presence::optional;
  record.may_be_empty = true;
  return {record, field.type, field.member, field.reader};
}

}  // namespace arg

// The field list of `Args` as registration compares it with the table.
template <typename Args>
std::vector<DeclaredArg> declared_args() {
  return std::apply(
      [](const auto&... field) {
        return std::vector<DeclaredArg>{DeclaredArg{field.record.name, field.type,
                                                    std::remove_cvref_t<decltype(field)>::optional,
                                                    field.record.type}...};
      },
      Args::fields());
}

namespace detail {

// `Target` is `Args` or a struct derived from it (the arguments struct may extend a feature's
// own request record).
template <typename Target, typename Args, typename Member, typename Reader, bool Defaulted>
std::optional<ArgError> decode_field(CallContext& call, Target& args,
                                     const Field<Args, Member, Reader, Defaulted>& field) {
  using F = Field<Args, Member, Reader, Defaulted>;
  using Value = typename F::value_type;
  const std::string_view name = field.record.name;
  if constexpr (std::is_same_v<Reader, NoReader> && read_by_table<Value>()) {
    // A record of the table: read as if the field had named the table's reader.
    return decode_field(call, args,
                        Field<Args, Member, decltype(&read_through_table<Value>), Defaulted>{
                            field.record, field.type, field.member, &read_through_table<Value>});
  } else if constexpr (Defaulted) {
    std::optional<Value> value;
    if constexpr (std::is_same_v<Reader, NoReader>) {
      auto read = call.optional<Value>(name);
      if (!read) {
        return std::move(read.error());
      }
      value = std::move(*read);
    } else {
      auto read = call.optional_decoded(name, field.reader);
      if (!read) {
        return std::move(read.error());
      }
      value = std::move(*read);
    }
    if (value) {
      args.*field.member = std::move(*value);
    }
  } else if constexpr (std::is_same_v<Reader, NoReader>) {
    if constexpr (std::is_same_v<Value, nlohmann::json> && !F::optional) {
      auto value = call.take_required_json(name);
      if (!value) {
        return std::move(value.error());
      }
      args.*field.member = std::move(*value);
    } else if constexpr (F::optional) {
      auto value = call.optional<Value>(name);
      if (!value) {
        return std::move(value.error());
      }
      args.*field.member = std::move(*value);
    } else {
      auto value = call.required<Value>(name);
      if (!value) {
        return std::move(value.error());
      }
      args.*field.member = std::move(*value);
    }
  } else if constexpr (F::optional) {
    auto value = call.optional_decoded(name, field.reader);
    if (!value) {
      return std::move(value.error());
    }
    args.*field.member = std::move(*value);
  } else {
    auto value = call.required_decoded(name, field.reader);
    if (!value) {
      return std::move(value.error());
    }
    args.*field.member = std::move(*value);
  }
  return std::nullopt;
}

}  // namespace detail

// Decodes every field in parameter order; the first that fails is the rejection.
template <typename Args>
std::expected<Args, ArgError> decode_args(CallContext& call) {
  Args args{};
  std::optional<ArgError> failure;
  std::apply(
      [&](const auto&... field) {
        (void)((failure = detail::decode_field(call, args, field), !failure.has_value()) && ...);
      },
      Args::fields());
  if (failure) {
    return std::unexpected(std::move(*failure));
  }
  return args;
}

}  // namespace zorvik::commands
