// Re-pointing the absolute paths stored inside JSON files when the folder they lie under moves
// (the storage move, the data-folder migration).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::storage {

// The texts under which `folder` can appear in stored JSON: its path without trailing "\" or
// "/", and, when it holds a "\", the same with every "\" made "/".
std::vector<std::string> path_prefix_variants(const std::filesystem::path& folder);

// Replaces, in every string of `value` at any depth, a leading old variant i by new variant i
// when what follows it is empty or begins with "\" or "/" (the first matching pair wins, so a
// string changes at most once). Answers whether any string changed. An empty old variant
// matches nothing: a root folder would otherwise claim every absolute path.
bool rewrite_json_paths(nlohmann::json& value, const std::vector<std::string>& old_variants,
                        const std::vector<std::string>& new_variants);

}  // namespace zorvik::storage
