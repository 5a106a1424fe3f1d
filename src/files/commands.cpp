#include "files/commands.hpp"

#include "files/dev_fixtures.hpp"
#include "files/project_files.hpp"

#include <string>
#include <vector>

namespace zorvik::files {
namespace {

using commands::CallContext;
using commands::Reply;

template <typename T>
Reply reply(TextResult<T> result) {
  if (!result)
    return Reply::text_error(std::move(result.error()));
  return Reply::ok(std::move(*result));
}

Reply ensure_dir(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto rel_path = call.required<std::string>("relPath");
  if (!rel_path)
    return rel_path.error();
  return reply(files_ensure_dir(*project_dir, *rel_path));
}

Reply write_png(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto rel_path = call.required<std::string>("relPath");
  if (!rel_path)
    return rel_path.error();
  auto base64 = call.required<std::string>("base64");
  if (!base64)
    return base64.error();
  return reply(files_write_png(*project_dir, *rel_path, *base64));
}

Reply copy_out(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto src = call.required<std::string>("src");
  if (!src)
    return src.error();
  auto dest = call.required<std::string>("dest");
  if (!dest)
    return dest.error();
  return reply(files_copy_out(*project_dir, *src, *dest));
}

Reply keep_render(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto src = call.required<std::string>("src");
  if (!src)
    return src.error();
  auto rel_dir = call.required<std::string>("relDir");
  if (!rel_dir)
    return rel_dir.error();
  return reply(files_keep_render(*project_dir, *src, *rel_dir));
}

Reply remove_renders(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto paths = call.required<std::vector<std::string>>("paths");
  if (!paths)
    return paths.error();
  return reply(files_remove_renders(*project_dir, *paths));
}

Reply dev_flags(CallContext&) {
  const auto flags = files_dev_flags();
  nlohmann::ordered_json out;
  out["fixtures"] = flags.fixtures;
  out["stubLlm"] = flags.stub_llm;
  return Reply::ok(std::move(out));
}

// The message is decoded so that a malformed call is still refused, and then dropped: nothing
// from the front end's debug output is kept.
Reply dev_log(CallContext& call) {
  auto message = call.required<std::string>("msg");
  if (!message)
    return message.error();
  return Reply::null();
}

Reply dev_transcript(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto hash = call.required<std::string>("hash");
  if (!hash)
    return hash.error();
  auto source_path = call.required<std::string>("sourcePath");
  if (!source_path)
    return source_path.error();
  return reply(files_dev_transcript(*project_dir, *hash, *source_path));
}

}  // namespace

void register_file_commands(commands::CommandRegistry& registry) {
  registry.add_quick("files_ensure_dir", ensure_dir);
  registry.add_long("files_write_png", write_png);
  registry.add_long("files_copy_out", copy_out);
  registry.add_long("files_keep_render", keep_render);
  registry.add_long("files_remove_renders", remove_renders);
  registry.add_quick("files_dev_flags", dev_flags);
  registry.add_quick("files_dev_log", dev_log);
  registry.add_long("files_dev_transcript", dev_transcript);
}

}  // namespace zorvik::files
