/*
 * Exposes the project and channel store as commands and gathers the registration of the related
 * storage, file, sample and clean-up commands. A call is decoded into an argument struct, given a
 * work key that says which document it touches, and handled by a function that forwards to store/.
 * The keys are what keep reads and writes of one document in order once the work leaves the main
 * thread. Replies that carry documents are sent as ready JSON text, the others as typed results.
 */
#include "commands/store_commands.hpp"

#include "commands/file_commands.hpp"
#include "commands/sample_commands.hpp"
#include "commands/storage_commands.hpp"
#include "commands/store_cleanup_commands.hpp"
#include "commands/store_work_keys.hpp"
#include "store/project_store.hpp"

#include <cstdint>
#include <optional>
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

// The data is accepted as any JSON value and its version travels beside it, so checking the
// content against the version is left to store_write_project.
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

// What each command's work touches, for the order of work on one document.
using commands::every_project_work_key;
using commands::project_work_key;

// The channels are one document, so group and item are the same constant, and only read_only tells
// a read from a write.
std::optional<commands::WorkKey> channels(bool read_only) {
  return commands::WorkKey{.group = kChannelsFile, .item = kChannelsFile, .read_only = read_only};
}

// Returns no key, so store_info neither waits for work on a document nor holds any up.
std::optional<commands::WorkKey> unordered(const NoArgs&) {
  return std::nullopt;
}

// A record that carries a document goes out as text written straight from it (see
// `core::record::write_text`), rather than through an ordered copy of the document.
template <typename T>
Reply as_text(TextResult<T> result) {
  // The error must be handled first: the write below dereferences the result. A stored document
  // that is absent is not an error, since T may be an optional, which is then written as a value
  // like any other.
  if (!result) {
    return Reply::text_error(std::move(result.error()));
  }
  return Reply::ok_json_text(core::record::write_text(*result));
}

TextResult<StoreInfo> on_info() {
  return store_info();
}

// Written document by document as it is read (`list_projects_json_text`).
Reply on_list_projects() {
  auto listing = store_list_projects_json_text();
  if (!listing) {
    return Reply::text_error(std::move(listing.error()));
  }
  return Reply::ok_json_text(std::move(*listing));
}

Reply on_read_project(const IdArgs& args) {
  return as_text(store_read_project(args.id));
}

// Taken by value so the document can be moved into the store; a const reference would force a copy
// of the whole JSON tree. on_write_channels does the same.
TextResult<ProjectSaveReply> on_write_project(WriteProjectArgs args) {
  return store_write_project(args.id, args.schema_version, std::move(args.data));
}

TextResult<std::string> on_project_dir(const IdArgs& args) {
  return store_project_dir(args.id);
}

Reply on_read_channels() {
  return as_text(store_read_channels());
}

TextResult<std::uint64_t> on_write_channels(WriteChannelsArgs args) {
  return store_write_channels(args.schema_version, std::move(args.data));
}

}  // namespace

void register_project_store_commands(commands::CommandRegistry& registry) {
  // Each reads or writes files whose size grows with the user's projects, so their work leaves
  // the main thread; what touches one document keeps the order it was called in.
  registry.add_quick_off_thread<NoArgs, StoreInfo>("store_info", on_info, unordered);
  // This key has the project group but an empty item, standing for all projects, so the listing is
  // ordered against writes to any of them.
  registry.add_quick_off_thread<NoArgs, ProjectList>(
      "store_list_projects", on_list_projects,
      [](const NoArgs&) { return every_project_work_key(); });
  // The handler returns a Reply, so the type named here is the only statement of what the JSON
  // text holds; change it together with store_read_project.
  registry.add_quick_off_thread<IdArgs, std::optional<ProjectEntry>>(
      "store_read_project", on_read_project,
      [](const IdArgs& args) { return project_work_key(args.id, true); });
  registry.add_quick_off_thread<WriteProjectArgs, ProjectSaveReply>(
      "store_write_project", on_write_project,
      [](const WriteProjectArgs& args) { return project_work_key(args.id, false); });
  // Keyed as a write although it returns just a path, so it is not treated as a read that may
  // overlap others on the same project.
  registry.add_quick_off_thread<IdArgs, std::string>(
      "store_project_dir", on_project_dir,
      [](const IdArgs& args) { return project_work_key(args.id, false); });
  registry.add_quick_off_thread<NoArgs, std::optional<ChannelsDocument>>(
      "store_read_channels", on_read_channels, [](const NoArgs&) { return channels(true); });
  registry.add_quick_off_thread<WriteChannelsArgs, std::uint64_t>(
      "store_write_channels", on_write_channels,
      [](const WriteChannelsArgs&) { return channels(false); });
}

// The single entry point for this group. It already includes register_project_store_commands, so
// calling both on one registry would register the same names twice.
void register_store_commands(commands::CommandRegistry& registry) {
  register_project_store_commands(registry);
  register_store_cleanup_commands(registry);
  storage::register_storage_commands(registry);
  files::register_file_commands(registry);
  sample::register_sample_commands(registry);
}

}  // namespace zorvik::store
