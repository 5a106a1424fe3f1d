#include "commands/register_all.hpp"

#include "ai/agent_commands.hpp"
#include "ai/llm_commands.hpp"
#include "ai/settings_commands.hpp"
#include "analytics/commands.hpp"
#include "app/system_info_commands.hpp"
#include "commands/job_commands.hpp"
#include "media/commands.hpp"
#include "media/source_commands.hpp"
#include "secrets/commands.hpp"
#include "store/commands.hpp"

namespace zorvik::commands {

// One line per subsystem; a subsystem adds its own when its handlers exist.
void register_all_commands(CommandRegistry& registry) {
  register_job_commands(registry);
  secrets::register_secret_commands(registry);
  analytics::register_analytics_commands(registry);
  app::register_system_info_commands(registry);
  store::register_store_commands(registry);
  ai::register_ai_settings_commands(registry);
  media::register_media_commands(registry);
  media::register_media_source_commands(registry);
  ai::register_ai_llm_commands(registry);
  ai::register_ai_agent_commands(registry);
}

}  // namespace zorvik::commands
