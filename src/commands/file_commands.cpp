/*
 * Exposes the project file operations and a few development helpers as front-end commands. The
 * registry fills an argument struct from the call's JSON by its fields() table, and a thin handler
 * hands the members to the matching function and returns its result as the reply. Quick commands
 * are answered on the main thread, while the long ones run on the blocking pool. No state is
 * shared between the handlers.
 */
#include "commands/file_commands.hpp"

#include "files/dev_fixtures.hpp"
#include "files/project_files.hpp"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::files {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;

// The quoted keys are what the page sends and must match the declared command list; the member
// names matter only in C++.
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
  // The picture travels inside the JSON body, so the command's max_body_bytes limits its size.
  // Base64 spends 4 characters on 3 bytes: a body of 1048576 bytes, the default limit, carries
  // less than 786432 bytes of picture.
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
  // Declared as a path list, so a U+0000 in one of the names refuses the whole call before
  // anything is removed.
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
  // Checked like a path because it names something, as an id does.
  std::string hash;
  std::string source_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &DevTranscriptArgs::project_dir),
                      arg::path("hash", &DevTranscriptArgs::hash),
                      arg::path("sourcePath", &DevTranscriptArgs::source_path));
  }
};

TextResult<std::string> ensure_dir(const EnsureDirArgs& args) {
  return files_ensure_dir(args.project_dir, args.rel_path);
}

TextResult<std::string> write_png(const WritePngArgs& args) {
  return files_write_png(args.project_dir, args.rel_path, args.base64);
}

// The bytes copied.
TextResult<std::uint64_t> copy_out(const CopyOutArgs& args) {
  // All three arguments are strings passed by position, so the compiler would not notice src and
  // dest being swapped.
  return files_copy_out(args.project_dir, args.src, args.dest);
}

TextResult<std::string> keep_render(const KeepRenderArgs& args) {
  return files_keep_render(args.project_dir, args.src, args.rel_dir);
}

// The bytes freed.
TextResult<std::uint64_t> remove_renders(const RemoveRendersArgs& args) {
  return files_remove_renders(args.project_dir, args.paths);
}

DevFlags dev_flags() {
  return files_dev_flags();
}

// The message is decoded so that a malformed call is still refused, and then dropped: nothing
// from the front end's debug output is kept.
void dev_log(const DevLogArgs&) {}

TextResult<bool> dev_transcript(const DevTranscriptArgs& args) {
  return files_dev_transcript(args.project_dir, args.hash, args.source_path);
}

}  // namespace

void register_file_commands(commands::CommandRegistry& registry) {
  // Runs on the main thread, which waits until the folder call returns; slower work belongs with
  // the long commands.
  registry.add_quick<EnsureDirArgs, std::string>("files_ensure_dir", ensure_dir);
  // The long commands are registered without an ordering key, so two calls may overlap or finish
  // in either order. A page that needs a file written before it is copied has to wait for the
  // first reply.
  registry.add_long<WritePngArgs, std::string>("files_write_png", write_png);
  registry.add_long<CopyOutArgs, std::uint64_t>("files_copy_out", copy_out);
  registry.add_long<KeepRenderArgs, std::string>("files_keep_render", keep_render);
  registry.add_long<RemoveRendersArgs, std::uint64_t>("files_remove_renders", remove_renders);
  registry.add_quick<NoArgs, DevFlags>("files_dev_flags", dev_flags);
  registry.add_quick<DevLogArgs, void>("files_dev_log", dev_log);
  registry.add_long<DevTranscriptArgs, bool>("files_dev_transcript", dev_transcript);
}

}  // namespace zorvik::files
