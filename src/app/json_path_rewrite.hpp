// Re-pointing the absolute folder paths stored inside JSON files when the folder they name
// moves (the data folder under a new identifier, the projects root to a new place). Stateless;
// safe from any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::app {

// The texts under which `folder` can appear inside stored JSON: its path as text (bytes that are
// not UTF-8 as U+FFFD) without trailing "/" or "\", then the same with every "\" turned into "/"
// when that differs.
std::vector<std::string> path_prefix_variants(const std::filesystem::path& folder);

// Replaces, in every string of `value`, a leading old variant i (exact bytes, followed by the
// end or by "/" or "\") with new variant i; the first matching pair wins and a string changes at
// most once. Visits every member and element; answers whether anything changed.
bool rewrite_json_paths(nlohmann::json& value, const std::vector<std::string>& old_variants,
                        const std::vector<std::string>& new_variants);

}  // namespace zorvik::app
