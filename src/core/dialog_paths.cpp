/*
 * Remembers dialog results in a process-wide queue under one mutex. Recording and lookup pass
 * paths through the same normalisation, so plain string equality decides a match, and the kind
 * must match too.
 */
#include "core/dialog_paths.hpp"

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace zorvik::core {
namespace {

constexpr std::size_t kKeptPaths = 4096;

struct Returned {
  std::string path;
  DialogKind kind;
};

std::mutex returned_mutex;
std::deque<Returned> returned;  // oldest first; guarded by returned_mutex

std::string normal_text(const std::filesystem::path& path) {
  if (path.empty() || !path.is_absolute()) {
    return {};
  }
  std::string text = path.lexically_normal().string();
  // Normalising keeps a trailing slash, so "/a/x/../b/" becomes "/a/b/" and is cut to "/a/b", the
  // same text as for "/a/b". The size check keeps the root "/" whole. Symlinks are not resolved.
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

}  // namespace

void record_dialog_paths(std::span<const std::string> paths, DialogKind kind) {
  std::lock_guard lock(returned_mutex);
  for (const auto& path : paths) {
    auto text = normal_text(path);
    if (text.empty()) {
      continue;
    }
    returned.push_back({std::move(text), kind});
    // Duplicates count too: the 4097th entry pushes out the oldest.
    if (returned.size() > kKeptPaths) {
      returned.pop_front();
    }
  }
}

bool dialog_returned(const std::filesystem::path& path, DialogKind kind) {
  const auto text = normal_text(path);
  if (text.empty()) {
    return false;
  }
  std::lock_guard lock(returned_mutex);
  for (const auto& entry : returned) {
    if (entry.kind == kind && entry.path == text) {
      return true;
    }
  }
  return false;
}

void forget_dialog_paths_for_testing() {
  std::lock_guard lock(returned_mutex);
  returned.clear();
}

}  // namespace zorvik::core
