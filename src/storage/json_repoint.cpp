/*
 * Swaps folder prefixes inside parsed JSON strings, in place: path_prefix_variants lists the
 * spellings of a folder and rewrite_json_paths replaces old spellings by new ones in every string
 * value it finds. The two lists are paired by index, so both need the same order of spellings.
 */
#include "storage/json_repoint.hpp"

#include "storage/path_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorvik::storage {
namespace {

bool rewrite_string(std::string& text, const std::vector<std::string>& old_variants,
                    const std::vector<std::string>& new_variants) {
  const std::size_t pairs = std::min(old_variants.size(), new_variants.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::string& old_prefix = old_variants[i];
    if (old_prefix.empty() || !text.starts_with(old_prefix)) {
      continue;
    }
    const std::string_view rest = std::string_view(text).substr(old_prefix.size());
    // A prefix counts only where a name ends: with old "/a/old" and new "/b/new", "/a/old/x"
    // becomes "/b/new/x" while "/a/older" stays.
    if (rest.empty() || rest.front() == '\\' || rest.front() == '/') {
      text = new_variants[i] + std::string(rest);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> path_prefix_variants(const std::filesystem::path& folder) {
  std::string text = path_text(folder);
  // A root "/" ends up as an empty text, which rewrite_string skips as an old prefix.
  while (!text.empty() && (text.back() == '\\' || text.back() == '/')) {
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
  // An explicit stack: the value may nest as deep as the reader allows.
  bool changed = false;
  std::vector<nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    nlohmann::json* current = pending.back();
    pending.pop_back();
    if (current->is_string()) {
      changed |= rewrite_string(current->get_ref<std::string&>(), old_variants, new_variants);
    } else if (current->is_structured()) {
      // Iterating an object yields its member values, so its keys are left as they are.
      for (auto& child : *current) {
        pending.push_back(&child);
      }
    }
  }
  return changed;
}

}  // namespace zorvik::storage
