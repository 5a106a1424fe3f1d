// The brand kit's and the font library's commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::brandkit {

// `brandkit_import`, `brandkit_read`, `brand_read_file`, `brandkit_remove`, the document
// commands (`brandkit_doc_read`, `brandkit_doc_image`, `brandkit_doc_save_image`), the web
// commands (`brandkit_web_page`, `brandkit_web_css`, `brandkit_web_image`, `brandkit_web_save`)
// and the font library's `font_lib_*`.
void register_brand_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::brandkit
