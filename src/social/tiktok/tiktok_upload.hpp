// The TikTok flow of the posting job: a direct post with the video source "FILE_UPLOAD", the
// file sent in chunks (no token on them) to the address TikTok returns, then a bounded wait for
// the publish outcome. The flow may end with TikTok still processing: the job then ends
// "processing" and the page can ask again later with `social_post_check`.
#pragma once

#include "social/post_runner.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::social {

struct TikTokChunkPlan {
  std::uint64_t chunk_size = 0;
  std::uint64_t chunk_count = 0;

  // Chunk i's first byte and the byte after its last (the last chunk ends at the total).
  std::uint64_t first(std::uint64_t i) const { return i * chunk_size; }
  std::uint64_t end(std::uint64_t i, std::uint64_t total) const {
    return i + 1 == chunk_count ? total : (i + 1) * chunk_size;
  }
};

// One chunk up to 20,000,000 bytes; beyond, chunks of 10,000,000 and the remainder in the last.
TikTokChunkPlan tiktok_chunk_plan(std::uint64_t total);

// The title cut before the character that would take its UTF-16 length past 2200.
std::string tiktok_caption(std::string_view title);

// The init request's JSON document, compact.
std::string tiktok_init_document(const PostRequest& request, std::uint64_t total,
                                 const TikTokChunkPlan& plan);

// How many publish-status polls the flow makes at most.
inline constexpr unsigned kTikTokPublishPolls = 24;

SocialResult<PostResult> tiktok_upload(const UploadJob& upload);

}  // namespace zorvik::social
