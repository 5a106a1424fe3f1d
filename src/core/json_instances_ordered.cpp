// The order-keeping JSON value's members, compiled once for every user (see json_instances.hpp).
#include "core/json_instances.hpp"

template class nlohmann::basic_json<nlohmann::ordered_map>;
