/*
 * Connects the animation commands to rendering, source files, snapshots and style files. Most
 * handlers only unpack their arguments; the render handler also chooses between a finished result
 * and a new job. Style export and import run off the thread under a work key built from the file's
 * path, so that work on the same file keeps its order. The other commands are registered as long
 * ones.
 */
#include "commands/animation_commands.hpp"

#include "animation/render.hpp"
#include "animation/sources.hpp"
#include "animation/style_files.hpp"
#include "commands/project_job.hpp"
#include "core/json_reader.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace zorvik::animation {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

// Without a jobId, the handler has an id made by new_anim_id, so a caller that wants to refer to
// the job by its own id must send one.
struct RenderArgs {
  std::string project_dir;
  RenderParams request;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RenderArgs::project_dir),
                      arg::object("request", &RenderArgs::request),
                      arg::path("jobId", &RenderArgs::job_id));
  }
};

struct ImportReferenceArgs {
  std::string project_dir;
  std::string src;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ImportReferenceArgs::project_dir),
                      arg::path("src", &ImportReferenceArgs::src));
  }
};

struct ReadSourceArgs {
  std::string project_dir;
  std::string rel_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ReadSourceArgs::project_dir),
                      arg::path("relPath", &ReadSourceArgs::rel_path));
  }
};

// The moments of a snapshot request: a list, whose items that are not numbers are passed over.
std::expected<std::vector<double>, std::string> read_snapshot_times(const nlohmann::json& value) {
  // A value that is not a list is an error, unlike a bad item inside one, and the text names the
  // type that was expected.
  if (!value.is_array()) {
    return std::unexpected(core::json_reader::invalid_type_text(value, "a sequence"));
  }
  std::vector<double> times;
  for (const auto& time : value) {
    // The list [0, "1", 2.5] gives 0 and 2.5. An empty list, or one without numbers, gives no
    // moments and no error.
    if (time.is_number()) {
      times.push_back(time.get<double>());
    }
  }
  return times;
}

// The times go through read_snapshot_times, so the handler sees only numbers, in the order they
// were sent.
struct SnapshotArgs {
  std::string project_dir;
  std::string rel_path;
  std::vector<double> times;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &SnapshotArgs::project_dir),
                      arg::path("relPath", &SnapshotArgs::rel_path),
                      arg::array("times", &SnapshotArgs::times, read_snapshot_times));
  }
};

struct StyleExportArgs {
  std::string path;
  std::string text;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &StyleExportArgs::path),
                      arg::text("text", &StyleExportArgs::text));
  }
};

struct StyleImportArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple(arg::path("path", &StyleImportArgs::path)); }
};

core::Result<RenderResult> on_render(const RenderArgs& args, CallContext& call) {
  // Gives an error, a finished result or a plan, and only the plan leads on to a job.
  auto prepared = prepare_animation_render(args.project_dir, args.request);
  if (!prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  // A result that is already there is returned at once, without opening a job, so no job is
  // registered for this call.
  if (auto* cached = std::get_if<RenderResult>(&*prepared)) {
    return std::move(*cached);
  }
  // A reference into prepared, which must therefore outlive the render.
  auto& plan = std::get<RenderPlan>(*prepared);
  // Opened while plan.hold is still set. Releasing the hold first would leave a moment with
  // neither the hold nor the job protecting the project from a storage move.
  auto job = commands::open_job(call.events(), commands::JobId::or_new(args.job_id, &new_anim_id),
                                plan.project);
  // The registered job keeps a storage move off from here on.
  plan.hold.reset();
  // Tested after the release, so a job that could not be opened does not leave the hold in place
  // either.
  if (!job) {
    return std::unexpected(std::move(job.error()));
  }
  // The job stays in scope until the render returns, which keeps the context passed here valid
  // throughout.
  return run_animation_render(plan, job->context());
}

core::Result<ReferenceImport> on_import_reference(const ImportReferenceArgs& args) {
  return import_reference(args.project_dir, args.src);
}

core::Result<std::string> on_read_source(const ReadSourceArgs& args) {
  return read_animation_source(args.project_dir, args.rel_path);
}

core::Result<std::vector<std::string>> on_snapshots(const SnapshotArgs& args) {
  return animation_snapshots(args.project_dir, args.rel_path, args.times);
}

// The write and read handlers for style files return plain storage texts as errors, whereas the
// render and source handlers use core::Result.
storage::TextStatus on_style_export(const StyleExportArgs& args) {
  return animation_style_export(args.path, args.text);
}

storage::TextResult<std::string> on_style_import(const StyleImportArgs& args) {
  return animation_style_import(args.path);
}

AnimationStatus on_status() {
  return animation_status();
}

// One style file at a time: a read of a file waits for a write queued before it.
template <typename Args>
commands::WorkKey style_file_key(const Args& args, bool read_only) {
  // The path is trimmed and normalised as text, without touching the disk, so "styles/./a.json"
  // and "styles/a.json" share one key. Export and import must both build their keys here, or the
  // same file could end up under two different items.
  return commands::WorkKey{
      .group = "animation-style",
      .item = std::filesystem::path(core::trim_unicode(args.path)).lexically_normal().string(),
      .read_only = read_only};
}

}  // namespace

void register_animation_commands(commands::CommandRegistry& registry) {
  registry.add_long<RenderArgs, RenderResult>("animation_render", on_render);
  registry.add_long<ImportReferenceArgs, ReferenceImport>("animation_import_reference",
                                                          on_import_reference);
  registry.add_long<ReadSourceArgs, std::string>("animation_read_source", on_read_source);
  registry.add_long<SnapshotArgs, std::vector<std::string>>("animation_snapshots", on_snapshots);
  registry.add_long<NoArgs, AnimationStatus>("animation_status", on_status);
  // The key function sees the decoded arguments before the handler runs, which lets the work be
  // ordered by file. An export is marked as a write.
  registry.add_quick_off_thread<StyleExportArgs, void>(
      "animation_style_export", on_style_export,
      [](const StyleExportArgs& args) { return style_file_key(args, false); });
  // An import differs from an export of the same path only in read_only, so it falls in the same
  // group and item and is ordered after a write queued earlier.
  registry.add_quick_off_thread<StyleImportArgs, std::string>(
      "animation_style_import", on_style_import,
      [](const StyleImportArgs& args) { return style_file_key(args, true); });
}

}  // namespace zorvik::animation
