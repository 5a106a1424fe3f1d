/*
 * Turns calls by command name into calls on the project store and its results into replies. Each
 * handler reads its arguments in turn and returns the error of the first one that fails, so the
 * store is reached only once they have all been read. The store's failure text goes back unchanged
 * as a text error, while a success goes back as a record, a plain value or null. The handlers keep
 * no state of their own.
 */
#include "store/commands.hpp"

#include "files/commands.hpp"
#include "sample/commands.hpp"
#include "storage/commands.hpp"
#include "store/project_store.hpp"

#include <cstdint>

namespace zorvik::store {
namespace {

using commands::CallContext;
using commands::Reply;

// The body's failure text, or its record as the reply.
template <typename T>
Reply record_reply(TextResult<T> result) {
  if (!result)
    return Reply::text_error(std::move(result.error()));
  return Reply::ok(to_json(*result));
}

// The same for a record that may be missing, which answers null.
template <typename T>
Reply record_reply(TextResult<std::optional<T>> result) {
  // Overload resolution picks this template for an optional result because it is the more
  // specialized of the two. The outer test is for failure, the inner one for absence: a successful
  // but empty optional answers null, not an error, and `**result` is valid only after both.
  if (!result)
    return Reply::text_error(std::move(result.error()));
  if (!*result)
    return Reply::null();
  return Reply::ok(to_json(**result));
}

Reply on_info(CallContext&) {
  return record_reply(store_info());
}

Reply on_list_projects(CallContext&) {
  return record_reply(store_list_projects());
}

Reply on_read_project(CallContext& call) {
  auto id = call.required<std::string>("id");
  if (!id)
    return id.error();
  return record_reply(store_read_project(*id));
}

Reply on_write_project(CallContext& call) {
  auto id = call.required<std::string>("id");
  if (!id)
    return id.error();
  auto schema_version = call.required<std::uint32_t>("schemaVersion");
  if (!schema_version)
    return schema_version.error();
  auto data = call.required<nlohmann::json>("data");
  if (!data)
    return data.error();
  // The document is moved on, so `data` must not be read after this call. The schema version is
  // passed as received, with no range check here.
  return record_reply(store_write_project(*id, *schema_version, std::move(*data)));
}

Reply on_project_dir(CallContext& call) {
  auto id = call.required<std::string>("id");
  if (!id)
    return id.error();
  auto result = store_project_dir(*id);
  if (!result)
    return Reply::text_error(std::move(result.error()));
  // A plain value, so it skips `record_reply` and its `to_json`.
  return Reply::ok(std::move(*result));
}

Reply on_read_channels(CallContext&) {
  return record_reply(store_read_channels());
}

Reply on_write_channels(CallContext& call) {
  auto schema_version = call.required<std::uint32_t>("schemaVersion");
  if (!schema_version)
    return schema_version.error();
  auto data = call.required<nlohmann::json>("data");
  if (!data)
    return data.error();
  auto result = store_write_channels(*schema_version, std::move(*data));
  if (!result)
    return Reply::text_error(std::move(result.error()));
  return Reply::ok(*result);
}

}  // namespace

// The strings are the names callers use, so renaming one breaks its callers even though the
// handlers still compile.
void register_project_store_commands(commands::CommandRegistry& registry) {
  registry.add_quick("store_info", on_info);
  registry.add_quick("store_list_projects", on_list_projects);
  registry.add_quick("store_read_project", on_read_project);
  registry.add_quick("store_write_project", on_write_project);
  registry.add_quick("store_project_dir", on_project_dir);
  registry.add_quick("store_read_channels", on_read_channels);
  registry.add_quick("store_write_channels", on_write_channels);
}

void register_store_commands(commands::CommandRegistry& registry) {
  register_project_store_commands(registry);
  storage::register_storage_commands(registry);
  files::register_file_commands(registry);
  sample::register_sample_commands(registry);
}

}  // namespace zorvik::store
