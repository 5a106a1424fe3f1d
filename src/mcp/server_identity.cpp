/*
 * Builds the fixed JSON and text by which the server introduces itself to a client. Each of the
 * accessors fills a local static on its first call and returns a reference to it, so the icon is
 * encoded once and the references stay valid while the program runs. The results are const, so
 * callers share them and must copy one to change it.
 */
#include "mcp/server_identity.hpp"

#include "core/base64.hpp"

#include <string>

namespace zorvik::mcp {
namespace {

constexpr std::string_view kInstructionsFlow =
    "Zorvik is the user's AI video editor (Thai creators). Tools act on the running Zorvik app: "
    "the user sees every change there. Typical flow: list_channels → create_project_from_script "
    "→ get_job_status until done → list_scenes (edit with set_scene_text) → synthesize_voice → "
    "find_visuals (or set_scene_visual / animate_scenes per scene) → set_finish → render → "
    "get_job_status for the MP4 path → save_video. Long steps return a job_id.";
constexpr std::string_view kInstructionsConsent =
    "render, and synthesize_voice / find_visuals / set_scene_visual with stock or card / "
    "animate_scenes (which may use the user's Credits or AI quota), need the user's agreement: "
    "tell the user what it will do and get a yes before passing confirm: true.";
constexpr std::string_view kInstructionsUndo =
    "Every project change is one undo step in the app (เลิกทำ). Reply to the user in their "
    "language (usually Thai).";

}  // namespace

const nlohmann::json& server_info() {
  // The icon travels inside the answer as a data URI, so a client can show it without fetching
  // anything; base64 makes it about a third larger than the PNG.
  static const nlohmann::json info = {
      {"name", "Zorvik"},
      {"title", "Zorvik"},
      {"version", ZORVIK_VERSION},
      {"websiteUrl", ZORVIK_WEB_ADDRESS},
      {"icons", nlohmann::json::array({{
                    {"src", "data:image/png;base64," + core::base64_encode(server_icon_png())},
                    {"mimeType", "image/png"},
                    {"sizes", nlohmann::json::array({"64x64"})},
                }})},
  };
  return info;
}

const nlohmann::json& server_capabilities() {
  static const nlohmann::json capabilities = {{"tools", {{"listChanged", false}}}};
  return capabilities;
}

const std::string& server_instructions() {
  // The parts carry no space at their ends, so the joins supply it; a part added without one would
  // run into its neighbour.
  static const std::string text = std::string(kInstructionsFlow) + " " +
                                  std::string(kInstructionsConsent) + " " +
                                  std::string(kInstructionsUndo);
  return text;
}

}  // namespace zorvik::mcp
