#include "commands/media_commands.hpp"

#include "core/asset_scope.hpp"
#include "core/cancel.hpp"
#include "media/capabilities.hpp"
#include "media/probe.hpp"

#include <string>
#include <tuple>

namespace zorvik::media {
namespace {

using commands::NoArgs;

struct ProbeArgs {
  std::string path;
  static constexpr auto fields() {
    return std::tuple(commands::arg::path("path", &ProbeArgs::path));
  }
};

// The file's MediaInfo; the file, as given, becomes loadable by the front end so it can play it.
core::Result<MediaInfo> on_probe(const ProbeArgs& args) {
  // Not a job: nothing outside can cancel a probe, so its flag is never set.
  const core::CancelFlag nobody_cancels;
  auto info = probe_media(args.path, nobody_cancels);
  if (info) {
    core::asset_scope_allow_file(args.path);
  }
  return info;
}

Capabilities on_engine_info() {
  return ffmpeg_capabilities();
}

}  // namespace

void register_media_commands(commands::CommandRegistry& registry) {
  registry.add_long<ProbeArgs, MediaInfo>("media_probe", on_probe);
  registry.add_long<NoArgs, Capabilities>("media_engine_info", on_engine_info);
}

}  // namespace zorvik::media
