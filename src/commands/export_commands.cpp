/*
 * Connects the front end's timeline export calls to the export functions. The registry decodes a
 * call's JSON arguments into a struct through its fields() table, the handler passes the members
 * on, and what it returns becomes the reply. No state is held here, and all four commands run on
 * the blocking pool, with nothing here to keep two exports apart.
 */
#include "commands/export_commands.hpp"

#include "commands/args.hpp"
#include "core/breadcrumbs.hpp"
#include "export/capcut_drafts.hpp"
#include "export/capcut_export.hpp"
#include "export/export_timeline.hpp"
#include "export/nle_export.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace zorvik::exports {
namespace {

namespace arg = commands::arg;

// A U+0000 in outPath is refused before the handler runs, because it is declared as a path; format
// is plain text and gets no such check.
struct NleExportArgs {
  ExportTimeline timeline;
  std::string format;
  std::string out_path;
  static constexpr auto fields() {
    return std::tuple(
        arg::object("timeline", &NleExportArgs::timeline, deserialize_export_timeline),
        arg::text("format", &NleExportArgs::format),
        arg::path("outPath", &NleExportArgs::out_path));
  }
};

core::Result<NleExportResult> on_export_nle(const NleExportArgs& args) {
  // Left before the export starts, so the trail names it even if the export fails or never
  // returns.
  core::add_breadcrumb(
      fmt::format("export_nle: {} clips as {}", args.timeline.video.size(), args.format));
  return export_nle(args.timeline, args.format, args.out_path);
}

struct CapcutBytesArgs {
  ExportTimeline timeline;
  // Stays empty when draftsDir is absent or null, and is passed on that way.
  std::optional<std::string> drafts_dir;
  static constexpr auto fields() {
    return std::tuple(
        arg::object("timeline", &CapcutBytesArgs::timeline, deserialize_export_timeline),
        arg::path("draftsDir", &CapcutBytesArgs::drafts_dir));
  }
};

core::Result<std::uint64_t> on_export_capcut_extra_bytes(const CapcutBytesArgs& args) {
  return export_capcut_extra_bytes(args.timeline, args.drafts_dir);
}

// With three entries in timeline.video the breadcrumb reads "export_capcut: 3 clips"; nothing else
// in the timeline is counted.
core::Result<CapcutExportResult> on_export_capcut(const CapcutBytesArgs& args) {
  core::add_breadcrumb(fmt::format("export_capcut: {} clips", args.timeline.video.size()));
  return export_capcut(args.timeline, args.drafts_dir);
}

CapcutInfo on_export_capcut_info() {
  return export_capcut_info();
}

}  // namespace

void register_export_commands(commands::CommandRegistry& registry) {
  registry.add_long<CapcutBytesArgs, CapcutExportResult>("export_capcut", on_export_capcut);
  registry.add_long<CapcutBytesArgs, std::uint64_t>("export_capcut_extra_bytes",
                                                    on_export_capcut_extra_bytes);
  registry.add_long<commands::NoArgs, CapcutInfo>("export_capcut_info", on_export_capcut_info);
  registry.add_long<NleExportArgs, NleExportResult>("export_nle", on_export_nle);
}

}  // namespace zorvik::exports
