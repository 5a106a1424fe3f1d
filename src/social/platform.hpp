// The two platforms a connection, a request or a record belongs to: written in JSON as "tiktok"
// and "youtube" (in that order), shown to the user as "TikTok" and "YouTube".
#pragma once

#include "core/record.hpp"

#include <optional>
#include <string_view>

namespace zorvik::social {

enum class SocialPlatform { tiktok = 1, youtube };

core::record::Words record_words(SocialPlatform);

std::string_view platform_word(SocialPlatform platform);
std::string_view platform_display_name(SocialPlatform platform);
// The platform a JSON word names, compared exactly; nothing for any other text.
std::optional<SocialPlatform> platform_from_word(std::string_view word);

}  // namespace zorvik::social
