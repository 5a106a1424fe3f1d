#include "media/commands.hpp"

#include "core/cancel.hpp"
#include "media/asset_scope.hpp"
#include "media/capabilities.hpp"
#include "media/probe.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::media {
namespace {

using commands::CallContext;
using commands::Reply;

// The file's MediaInfo; the file, as given, becomes loadable by the front end so it can play it.
Reply on_probe(CallContext& call) {
  const auto path = call.required<std::string>("path");
  if (!path) {
    return path.error();
  }
  // Not a job: nothing outside can cancel a probe, so its flag is never set.
  const core::CancelFlag nobody_cancels;
  auto info = probe_media(*path, nobody_cancels);
  if (!info) {
    return info.error();
  }
  allow_asset_scope(*path);
  return Reply::ok(to_json(*info));
}

Reply on_engine_info(CallContext&) {
  return Reply::ok(engine_info_json(ffmpeg_capabilities()));
}

}  // namespace

void register_media_commands(commands::CommandRegistry& registry) {
  registry.add_long("media_probe", on_probe);
  registry.add_long("media_engine_info", on_engine_info);
}

}  // namespace zorvik::media
