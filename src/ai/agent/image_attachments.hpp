// Pictures sent to a model with a message: JPEG, PNG and WebP files inside the projects root,
// checked and read as media type plus base64 text. Used by the agent and by the model calls.
//
// Each file is opened by walking its canonical path down from the projects root one name at a
// time without following links, so the file that is read is the one that passed the check, even
// if a name along the way is swapped for a link in between.
#pragma once

#include "aicore/ai_error.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai {

struct LoadedImage {
  std::string path;        // as listed by the caller
  std::string media_type;  // "image/jpeg", "image/png" or "image/webp"
  std::string base64;      // standard alphabet, padded
};

inline constexpr std::size_t kMaxImagesPerMessage = 32;
inline constexpr std::uint64_t kMaxImageBytes = 4 * 1024 * 1024;
inline constexpr std::uint64_t kMaxImagesTotalBytes = 16 * 1024 * 1024;

// The pictures of one message, in the order listed, or `invalid_request` with the Thai reason of
// the first path refused (no partial list). `projects_root` need not be canonical.
aicore::AiKindResult<std::vector<LoadedImage>> load_image_attachments(
    const std::vector<std::string>& paths, const std::filesystem::path& projects_root);

// The pictures of every message of one call, one list per message, each in the order listed.
// The limits hold for the call as a whole: at most 32 pictures per message, 4 MiB each and 16 MiB
// for all of them together. Every picture is checked (its place, name, kind and size, and the
// running total) before any is read, so a call that breaks a limit reads nothing; the first
// refusal, in message order, is the answer.
aicore::AiKindResult<std::vector<std::vector<LoadedImage>>> load_image_lists(
    const std::vector<const std::vector<std::string>*>& lists,
    const std::filesystem::path& projects_root);

}  // namespace zorvik::ai
