// Where a post stands after the upload: for TikTok one publish-status request (the TikTok job's
// wait repeats it), with TikTok's failure reasons turned into Thai messages; a YouTube video is
// public once its upload has finished, so its check asks nothing.
#pragma once

#include "core/cancel.hpp"
#include "social/posts.hpp"

#include <string_view>

namespace zorvik::social {

// The publish state of `publish_id`: "published" with the post's id and address when TikTok
// names them, "processing" otherwise; `privacy` is left none.
SocialResult<PostResult> tiktok_publish_status(const SocialClient& client,
                                               std::string_view connection_id,
                                               std::string_view publish_id, std::string_view handle,
                                               const core::CancelFlag& cancel);

// `social_post_check` once the switch has passed; `handle` none counts as empty.
SocialResult<PostResult> social_post_check(const SocialClient& client,
                                           std::string_view connection_id, SocialPlatform platform,
                                           std::string_view remote_id,
                                           const std::optional<std::string>& handle);

}  // namespace zorvik::social
