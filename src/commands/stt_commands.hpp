// Speech to text's commands: transcription, status, settings, model downloads and removal.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::stt {

void register_stt_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::stt
