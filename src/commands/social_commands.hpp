// The social-publishing commands: connections (status, connect, cancel, disconnect), TikTok's
// creator info, posts (start, status, cancel, check) and statistics. Their rejections are the
// social error record {code, message, retry}.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::social {

void register_social_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::social
