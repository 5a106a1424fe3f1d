// The handlers of the playback proxies and the source analyses: `media_proxy`,
// `media_proxy_usage`, `media_proxy_clear`, `media_speech_energy`, `media_audio_stats` and
// `media_visual_scan`.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::media {

void register_media_analysis_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::media
