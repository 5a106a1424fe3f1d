#include "commands/store_commands.hpp"

#include "commands/file_commands.hpp"
#include "commands/sample_commands.hpp"
#include "commands/storage_commands.hpp"
#include "store/project_store.hpp"

#include <cstdint>
#include <string>
#include <tuple>

namespace zorvik::store {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;
using commands::Reply;

struct IdArgs {
  std::string id;
  static constexpr auto fields() { return std::tuple(arg::path("id", &IdArgs::id)); }
};

struct WriteProjectArgs {
  std::string id;
  std::uint32_t schema_version = 0;
  nlohmann::json data;
  static constexpr auto fields() {
    return std::tuple(arg::path("id", &WriteProjectArgs::id),
                      arg::integer("schemaVersion", &WriteProjectArgs::schema_version),
                      arg::any("data", &WriteProjectArgs::data));
  }
};

struct WriteChannelsArgs {
  std::uint32_t schema_version = 0;
  nlohmann::json data;
  static constexpr auto fields() {
    return std::tuple(arg::integer("schemaVersion", &WriteChannelsArgs::schema_version),
                      arg::any("data", &WriteChannelsArgs::data));
  }
};

Reply on_info() {
  return Reply::from(store_info());
}

Reply on_list_projects() {
  return Reply::from(store_list_projects());
}

Reply on_read_project(const IdArgs& args) {
  return Reply::from(store_read_project(args.id));
}

Reply on_write_project(WriteProjectArgs args) {
  return Reply::from(store_write_project(args.id, args.schema_version, std::move(args.data)));
}

Reply on_project_dir(const IdArgs& args) {
  return Reply::from(store_project_dir(args.id));
}

Reply on_read_channels() {
  return Reply::from(store_read_channels());
}

Reply on_write_channels(WriteChannelsArgs args) {
  return Reply::from(store_write_channels(args.schema_version, std::move(args.data)));
}

}  // namespace

void register_project_store_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs>("store_info", on_info);
  registry.add_quick<NoArgs>("store_list_projects", on_list_projects);
  registry.add_quick<IdArgs>("store_read_project", on_read_project);
  registry.add_quick<WriteProjectArgs>("store_write_project", on_write_project);
  registry.add_quick<IdArgs>("store_project_dir", on_project_dir);
  registry.add_quick<NoArgs>("store_read_channels", on_read_channels);
  registry.add_quick<WriteChannelsArgs>("store_write_channels", on_write_channels);
}

void register_store_commands(commands::CommandRegistry& registry) {
  register_project_store_commands(registry);
  storage::register_storage_commands(registry);
  files::register_file_commands(registry);
  sample::register_sample_commands(registry);
}

}  // namespace zorvik::store
