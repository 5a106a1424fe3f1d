/*
 * Passes one registry through the subsystems' registration functions, one after another. No status
 * comes back from them: a registration refused by the registry's `add_` methods ends the process,
 * so there is no error to handle here. The registry must be a fresh one, because running this
 * twice on it would register names such as "reference_analyze" a second time and stop the process.
 */
#include "commands/register_all.hpp"

#include "commands/agent_commands.hpp"
#include "commands/ai_local_commands.hpp"
#include "commands/ai_settings_commands.hpp"
#include "commands/analytics_commands.hpp"
#include "commands/animation_commands.hpp"
#include "commands/app_window_commands.hpp"
#include "commands/brand_commands.hpp"
#include "commands/broll_commands.hpp"
#include "commands/card_commands.hpp"
#include "commands/crash_commands.hpp"
#include "commands/job_commands.hpp"
#include "commands/library_commands.hpp"
#include "commands/link_import_commands.hpp"
#include "commands/llm_commands.hpp"
#include "commands/matte_commands.hpp"
#include "commands/mcp_commands.hpp"
#include "commands/media_analysis_commands.hpp"
#include "commands/media_commands.hpp"
#include "commands/media_source_commands.hpp"
#include "commands/reference_commands.hpp"
#include "commands/render_commands.hpp"
#include "commands/rorov_commands.hpp"
#include "commands/screenrec_commands.hpp"
#include "commands/secret_commands.hpp"
#include "commands/social_commands.hpp"
#include "commands/sound_commands.hpp"
#include "commands/store_commands.hpp"
#include "commands/stt_commands.hpp"
#include "commands/system_info_commands.hpp"
#include "commands/voice_commands.hpp"

namespace zorvik::commands {

// One line per subsystem; a subsystem adds its own when its handlers exist.
void register_all_commands(CommandRegistry& registry) {
  // Handlers are kept in a map by name, so the order of these calls does not affect look-up. It
  // only decides which of two registrations of one name is reported as the second.
  register_job_commands(registry);
  secrets::register_secret_commands(registry);
  analytics::register_analytics_commands(registry);
  crash::register_crash_commands(registry);
  app::register_system_info_commands(registry);
  app::register_app_window_commands(registry);
  store::register_store_commands(registry);
  ai::register_ai_settings_commands(registry);
  media::register_media_commands(registry);
  // Several subsystems spread their commands over more than one function, as media does here. A
  // command moved between them must leave its old place, since a name may be registered once.
  media::register_media_source_commands(registry);
  media::register_media_analysis_commands(registry);
  linkimport::register_link_import_commands(registry);
  broll::register_broll_commands(registry);
  library::register_library_commands(registry);
  brandkit::register_brand_commands(registry);
  render::register_render_commands(registry);
  ai::register_ai_llm_commands(registry);
  ai::register_ai_agent_commands(registry);
  ai::register_ai_local_commands(registry);
  rorov::register_rorov_commands(registry);
  stt::register_stt_commands(registry);
  matte::register_matte_commands(registry);
  mcp::register_mcp_commands(registry);
  social::register_social_commands(registry);
  voice::register_voice_commands(registry);
  sound::register_sound_commands(registry);
  // Adds three long commands. Without this line the program would still build and start, but those
  // three names would have no handler and `find` would answer null for them.
  reference::register_reference_commands(registry);
  screenrec::register_screenrec_commands(registry);
  cards::register_card_commands(registry);
  animation::register_animation_commands(registry);
}

}  // namespace zorvik::commands
