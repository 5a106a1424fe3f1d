/*
 * Swaps a folder's old path for its new one inside a parsed JSON tree, in place.
 * `path_prefix_variants` is called for the old and the new folder, and the two lists are then
 * matched by index, so their order matters.
 */
#include "app/json_path_rewrite.hpp"

#include "storage/path_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace zorvik::app {
namespace {

bool rewrite_string(std::string& text, const std::vector<std::string>& old_variants,
                    const std::vector<std::string>& new_variants) {
  const std::size_t pairs = std::min(old_variants.size(), new_variants.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::string& old_prefix = old_variants[i];
    if (!std::string_view(text).starts_with(old_prefix)) {
      continue;
    }
    const std::string_view rest = std::string_view(text).substr(old_prefix.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '\\') {
      continue;  // a sibling whose name only begins like the folder ("…-backup")
    }
    // `rest` is a view into `text`, so the new string is built in full before the assignment. With
    // "/a/p" moved to "/b", "/a/p/x.png" becomes "/b/x.png".
    text = new_variants[i] + std::string(rest);
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> path_prefix_variants(const std::filesystem::path& folder) {
  std::string text = storage::path_text(folder);
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
    text.pop_back();
  }
  std::vector<std::string> variants{text};
  std::string forward = text;
  std::ranges::replace(forward, '\\', '/');
  if (forward != text) {
    variants.push_back(std::move(forward));
  }
  return variants;
}

bool rewrite_json_paths(nlohmann::json& value, const std::vector<std::string>& old_variants,
                        const std::vector<std::string>& new_variants) {
  if (value.is_string()) {
    return rewrite_string(value.get_ref<std::string&>(), old_variants, new_variants);
  }
  bool changed = false;
  // Iterating an object yields its values, so member names are never rewritten.
  if (value.is_structured()) {
    // The reader caps nesting, so this recursion stays shallow.
    for (auto& element : value) {
      // The call stands left of "||" on purpose: the other way round, the first change would stop
      // all later elements from being visited.
      changed = rewrite_json_paths(element, old_variants, new_variants) || changed;
    }
  }
  return changed;
}

}  // namespace zorvik::app
