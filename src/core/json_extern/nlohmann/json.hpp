// Stands in front of the library's own header for every target that links core (core puts this
// folder on their include path), so wherever nlohmann/json.hpp is included, the declarations of
// core/json_instances.hpp come with it and its templates are compiled once, in core, rather than
// in every file that uses JSON. A system include folder: #include_next is a GCC extension that
// -Wpedantic would report in our own headers.
#pragma once

#include_next <nlohmann/json.hpp>

#include "core/json_instances.hpp"
