#include "files/commands.hpp"

#include "files/dev_fixtures.hpp"
#include "files/project_files.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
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

// Reads the text arguments `keys` in their declared order and answers what `body` makes of them;
// the first argument that does not decode is the reply instead.
template <std::size_t N, typename Body>
Reply reply_with_texts(CallContext& call, const std::string_view (&keys)[N], Body body) {
  std::array<std::string, N> texts;
  for (std::size_t i = 0; i < N; ++i) {
    auto text = call.required<std::string>(keys[i]);
    if (!text)
      return text.error();
    texts[i] = std::move(*text);
  }
  return reply(std::apply(body, texts));
}

Reply ensure_dir(CallContext& call) {
  return reply_with_texts(call, {"projectDir", "relPath"}, files_ensure_dir);
}

Reply write_png(CallContext& call) {
  return reply_with_texts(call, {"projectDir", "relPath", "base64"}, files_write_png);
}

Reply copy_out(CallContext& call) {
  return reply_with_texts(call, {"projectDir", "src", "dest"}, files_copy_out);
}

Reply keep_render(CallContext& call) {
  return reply_with_texts(call, {"projectDir", "src", "relDir"}, files_keep_render);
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
  return reply_with_texts(call, {"projectDir", "hash", "sourcePath"}, files_dev_transcript);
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
