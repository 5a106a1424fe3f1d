// The YouTube flow of the posting job: the request's metadata cleaned as YouTube accepts it, a
// resumable upload session opened at the Data API's upload endpoint, and the file sent in chunks
// of 8 MiB. After a chunk fails for a reason that may pass (a 5xx, a time-out), the flow waits,
// asks YouTube how much arrived and resumes from there; six failed chunks in a row end it, and so
// do five 308s in a row that confirm nothing past the furthest point confirmed before. A chunk
// refused with 401 gets one forced token renewal and resumes from the status query.
#pragma once

#include "social/client/social_http.hpp"
#include "social/post_runner.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::social {

// "<" and ">" removed, white space runs joined by one space, the first 100 characters; none
// when nothing is left.
std::optional<std::string> clean_youtube_title(std::string_view title);
// "<" and ">" as "‹" and "›", cut to at most 5000 bytes on a character boundary.
std::string clean_youtube_description(std::string_view description);
// Trimmed, without leading "#" and without "<", ">" and ","; empties and repeats skipped; the
// list stops before the tag that would take the total past 500.
std::vector<std::string> keep_youtube_tags(const std::vector<std::string>& tags);

// The session request's JSON document, compact.
std::string youtube_metadata(const PostRequest& request, const std::string& title);

// The offset after the last byte a 308's `range` confirms; 0 when it is missing or unreadable.
std::uint64_t offset_after_range(const SocialResponse& response);

// Whether `location` may receive the token: scheme, host and port of the Google APIs base, and
// no user part.
bool upload_location_allowed(std::string_view location, std::string_view api_base);

SocialResult<PostResult> youtube_upload(const UploadJob& upload);

}  // namespace zorvik::social
