// `sample_download`: fetches one file of the sample project into the project's `sample` folder.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::sample {

void register_sample_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::sample
