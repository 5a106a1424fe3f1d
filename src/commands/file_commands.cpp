#include "commands/file_commands.hpp"

#include "files/dev_fixtures.hpp"
#include "files/project_files.hpp"

#include <string>
#include <tuple>
#include <vector>

namespace zorvik::files {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;
using commands::Reply;

struct EnsureDirArgs {
  std::string project_dir;
  std::string rel_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &EnsureDirArgs::project_dir),
                      arg::path("relPath", &EnsureDirArgs::rel_path));
  }
};

struct WritePngArgs {
  std::string project_dir;
  std::string rel_path;
  std::string base64;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &WritePngArgs::project_dir),
                      arg::path("relPath", &WritePngArgs::rel_path),
                      arg::text("base64", &WritePngArgs::base64));
  }
};

struct CopyOutArgs {
  std::string project_dir;
  std::string src;
  std::string dest;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &CopyOutArgs::project_dir),
                      arg::path("src", &CopyOutArgs::src), arg::path("dest", &CopyOutArgs::dest));
  }
};

struct KeepRenderArgs {
  std::string project_dir;
  std::string src;
  std::string rel_dir;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &KeepRenderArgs::project_dir),
                      arg::path("src", &KeepRenderArgs::src),
                      arg::path("relDir", &KeepRenderArgs::rel_dir));
  }
};

struct RemoveRendersArgs {
  std::string project_dir;
  std::vector<std::string> paths;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RemoveRendersArgs::project_dir),
                      arg::path_list("paths", &RemoveRendersArgs::paths));
  }
};

struct DevLogArgs {
  std::string msg;
  static constexpr auto fields() { return std::tuple(arg::text("msg", &DevLogArgs::msg)); }
};

struct DevTranscriptArgs {
  std::string project_dir;
  std::string hash;
  std::string source_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &DevTranscriptArgs::project_dir),
                      arg::path("hash", &DevTranscriptArgs::hash),
                      arg::path("sourcePath", &DevTranscriptArgs::source_path));
  }
};

Reply ensure_dir(const EnsureDirArgs& args) {
  return Reply::from(files_ensure_dir(args.project_dir, args.rel_path));
}

Reply write_png(const WritePngArgs& args) {
  return Reply::from(files_write_png(args.project_dir, args.rel_path, args.base64));
}

Reply copy_out(const CopyOutArgs& args) {
  return Reply::from(files_copy_out(args.project_dir, args.src, args.dest));
}

Reply keep_render(const KeepRenderArgs& args) {
  return Reply::from(files_keep_render(args.project_dir, args.src, args.rel_dir));
}

Reply remove_renders(const RemoveRendersArgs& args) {
  return Reply::from(files_remove_renders(args.project_dir, args.paths));
}

Reply dev_flags() {
  const auto flags = files_dev_flags();
  nlohmann::ordered_json out;
  out["fixtures"] = flags.fixtures;
  out["stubLlm"] = flags.stub_llm;
  return Reply::ok(std::move(out));
}

// The message is decoded so that a malformed call is still refused, and then dropped: nothing
// from the front end's debug output is kept.
Reply dev_log(const DevLogArgs&) {
  return Reply::null();
}

TextResult<bool> dev_transcript(const DevTranscriptArgs& args) {
  return files_dev_transcript(args.project_dir, args.hash, args.source_path);
}

}  // namespace

void register_file_commands(commands::CommandRegistry& registry) {
  registry.add_quick<EnsureDirArgs>("files_ensure_dir", ensure_dir);
  registry.add_long<WritePngArgs>("files_write_png", write_png);
  registry.add_long<CopyOutArgs>("files_copy_out", copy_out);
  registry.add_long<KeepRenderArgs>("files_keep_render", keep_render);
  registry.add_long<RemoveRendersArgs>("files_remove_renders", remove_renders);
  registry.add_quick<NoArgs>("files_dev_flags", dev_flags);
  registry.add_quick<DevLogArgs>("files_dev_log", dev_log);
  registry.add_long<DevTranscriptArgs, bool>("files_dev_transcript", dev_transcript);
}

}  // namespace zorvik::files
