// Writes the table as a C++ source that defines webassets::detail::embedded_table().
#pragma once

#include <string>

#include "embed_assets/table_builder.hpp"

namespace zorvik::embed_assets {

std::string write_source(const Table& table);

}  // namespace zorvik::embed_assets
