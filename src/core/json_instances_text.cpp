// The serializer and the parsers of both JSON value types, compiled once for every user (see
// json_instances.hpp).
#include "core/json_instances.hpp"

// Each definition here answers an `extern template` line in json_instances.hpp, and the two lists
// must match: a class declared there but not defined here leaves its users with unresolved symbols
// at link time.
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;

// One lexer for each pairing of value type and input adapter: two by two gives four.
template class nlohmann::detail::lexer<nlohmann::json, zorvik::core::json_instances::StringInput>;
template class nlohmann::detail::lexer<nlohmann::json, zorvik::core::json_instances::CharsInput>;
template class nlohmann::detail::lexer<nlohmann::ordered_json,
                                       zorvik::core::json_instances::StringInput>;
template class nlohmann::detail::lexer<nlohmann::ordered_json,
                                       zorvik::core::json_instances::CharsInput>;
// A parser holds a lexer of the same pairing, so the four pairings above repeat here.
template class nlohmann::detail::parser<nlohmann::json, zorvik::core::json_instances::StringInput>;
template class nlohmann::detail::parser<nlohmann::json, zorvik::core::json_instances::CharsInput>;
template class nlohmann::detail::parser<nlohmann::ordered_json,
                                        zorvik::core::json_instances::StringInput>;
template class nlohmann::detail::parser<nlohmann::ordered_json,
                                        zorvik::core::json_instances::CharsInput>;
