/*
 * Decides whether two files with the same quick hash really hold the same content, by comparing a
 * block from the middle. It refuses only on a proven difference: where no reference block can be
 * had, the answer is yes.
 */
#include "media/source_identity.hpp"

#include "media/quick_hash.hpp"

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// The record's own file, when it is still there as it was imported and is not `candidate`.
std::optional<std::string> reference_middle(const Manifest& manifest, const fs::path& candidate) {
  const fs::path original(manifest.original_path);
  std::error_code error;
  // Comparing the candidate with itself would prove nothing, so the same file under another path
  // gives no reference.
  if (!fs::is_regular_file(original, error) || fs::file_size(original, error) != manifest.size ||
      error || fs::equivalent(original, candidate, error)) {
    return std::nullopt;
  }
  // An equal size does not rule out a rewrite.
  const auto hash = quick_file_hash(original);
  if (!hash || *hash != manifest.hash) {
    return std::nullopt;
  }
  const auto middle = middle_block_hash(original);
  if (!middle) {
    return std::nullopt;
  }
  return *middle;
}

}  // namespace

bool same_content_as_record(const Manifest& manifest, const fs::path& candidate,
                            const std::optional<std::string>& candidate_middle) {
  if (!candidate_middle) {
    return true;
  }
  if (manifest.middle_hash) {
    return *manifest.middle_hash == *candidate_middle;
  }
  const auto reference = reference_middle(manifest, candidate);
  return !reference || *reference == *candidate_middle;
}

}  // namespace zorvik::media
