// nlohmann/json's parsers and serializer are class templates that every translation unit would
// otherwise instantiate and compile again, several seconds each. Declared here as instantiated
// elsewhere, they are compiled once, in core's json_instances_text.cpp; inline members still
// inline. The value types themselves are left to their users: declaring a whole value type
// instantiated elsewhere makes every includer process all its members, which cost about as
// much as it saved, and its own file was the slowest of the build. json_extern/nlohmann/json.hpp
// includes this file after the library's header, so it holds wherever a target that links core
// includes JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::core::json_instances {

// What json::parse reads a std::string and a contiguous run of chars (std::string_view,
// const char*) through.
using StringInput = nlohmann::detail::iterator_input_adapter<std::string::const_iterator>;
using CharsInput = nlohmann::detail::iterator_input_adapter<const char*>;

}  // namespace zorvik::core::json_instances

extern template class nlohmann::detail::serializer<nlohmann::json>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;

extern template class nlohmann::detail::lexer<nlohmann::json,
                                              zorvik::core::json_instances::StringInput>;
extern template class nlohmann::detail::lexer<nlohmann::json,
                                              zorvik::core::json_instances::CharsInput>;
extern template class nlohmann::detail::lexer<nlohmann::ordered_json,
                                              zorvik::core::json_instances::StringInput>;
extern template class nlohmann::detail::lexer<nlohmann::ordered_json,
                                              zorvik::core::json_instances::CharsInput>;
extern template class nlohmann::detail::parser<nlohmann::json,
                                               zorvik::core::json_instances::StringInput>;
extern template class nlohmann::detail::parser<nlohmann::json,
                                               zorvik::core::json_instances::CharsInput>;
extern template class nlohmann::detail::parser<nlohmann::ordered_json,
                                               zorvik::core::json_instances::StringInput>;
extern template class nlohmann::detail::parser<nlohmann::ordered_json,
                                               zorvik::core::json_instances::CharsInput>;
