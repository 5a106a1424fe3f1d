#include "commands/library_commands.hpp"

#include "core/asset_scope.hpp"
#include "library/channel_library.hpp"
#include "storage/data_dir.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <tuple>

namespace zorvik::library {
namespace {

namespace arg = commands::arg;
namespace fs = std::filesystem;
using commands::Reply;

struct AllowArgs {
  std::string channel_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &AllowArgs::channel_id));
  }
};

struct AddArgs {
  std::string channel_id;
  std::string src;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &AddArgs::channel_id),
                      arg::path("src", &AddArgs::src));
  }
};

struct CopyArgs {
  std::string path;
  std::string target_channel_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &CopyArgs::path),
                      arg::path("targetChannelId", &CopyArgs::target_channel_id));
  }
};

struct PathArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple(arg::path("path", &PathArgs::path)); }
};

Reply on_allow(const AllowArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return Reply::text_error(data.error());
  }
  const auto folder = channel_library_dir(*data, args.channel_id);
  if (!folder) {
    return Reply::text_error(folder.error());
  }
  if (const auto error = storage::create_folder_all(*folder)) {
    return Reply::text_error("สร้างโฟลเดอร์ไม่ได้: " + error.message());
  }
  core::asset_scope_allow_directory(*folder, core::DirectoryScope::entries);
  return Reply::ok(folder->string());
}

Reply item_reply(const storage::TextResult<LibraryItem>& item) {
  if (!item) {
    return Reply::text_error(item.error());
  }
  core::asset_scope_allow_file(item->path);
  return Reply::ok(to_json(*item));
}

Reply on_add(const AddArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return Reply::text_error(data.error());
  }
  return item_reply(add_library_file(*data, args.channel_id, args.src));
}

Reply on_copy(const CopyArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return Reply::text_error(data.error());
  }
  const auto source = resolve_library_file(*data, args.path);
  if (!source) {
    return Reply::text_error(source.error());
  }
  return item_reply(add_library_file(*data, args.target_channel_id, *source));
}

Reply on_remove(const PathArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return Reply::text_error(data.error());
  }
  return Reply::from(remove_library_file(*data, args.path));
}

Reply on_thumb(const PathArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return Reply::text_error(data.error());
  }
  const auto preview = library_thumb(*data, args.path);
  if (!preview) {
    return Reply::text_error(preview.error());
  }
  core::asset_scope_allow_file(*preview);
  return Reply::ok(preview->string());
}

}  // namespace

void register_library_commands(commands::CommandRegistry& registry) {
  registry.add_quick<AllowArgs>("library_allow", on_allow);
  registry.add_long<AddArgs>("library_add", on_add);
  registry.add_long<CopyArgs>("library_copy", on_copy);
  registry.add_long<PathArgs>("library_remove", on_remove);
  registry.add_long<PathArgs>("library_thumb", on_thumb);
}

}  // namespace zorvik::library
