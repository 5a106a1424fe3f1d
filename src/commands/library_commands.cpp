/*
 * Runs the front end's calls on a channel's media library against the app data folder. A handler
 * resolves that folder first and hands its error text back unchanged, then passes the folder and
 * the decoded arguments to a library function. Where the answer names something the page will
 * load, the path joins the asset scope before it is returned, since the front end can load only
 * what is allowed there. The argument structs list their call keys in fields(), and the
 * registration function at the end ties each struct to its handler.
 */
#include "commands/library_commands.hpp"

#include "core/asset_scope.hpp"
#include "library/channel_library.hpp"
#include "storage/data_dir.hpp"

#include <string>
#include <tuple>

namespace zorvik::library {
namespace {

namespace arg = commands::arg;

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

// Both members are plain strings, so the compiler won't notice if they are swapped;
// copy_library_file takes the target channel before the path.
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

storage::TextResult<std::string> on_allow(const AllowArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(data.error());
  }
  const auto folder = channel_library_dir(*data, args.channel_id);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  // The returned error tests true only on failure. The folder is created before it is allowed, so
  // a failure here ends the call with nothing added to the scope.
  if (const auto error = storage::create_folder_all(*folder)) {
    return std::unexpected("สร้างโฟลเดอร์ไม่ได้: " + error.message());
  }
  core::asset_scope_allow_directory(*folder, core::DirectoryScope::entries);
  return folder->string();
}

// Last step shared by adding and copying: a good item has its path allowed, while an error passes
// through untouched.
storage::TextResult<LibraryItem> allowed_item(storage::TextResult<LibraryItem> item) {
  if (item) {
    core::asset_scope_allow_file(item->path);
  }
  return item;
}

storage::TextResult<LibraryItem> on_add(const AddArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(data.error());
  }
  return allowed_item(add_library_file(*data, args.channel_id, args.src));
}

storage::TextResult<LibraryItem> on_copy(const CopyArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(data.error());
  }
  return allowed_item(copy_library_file(*data, args.target_channel_id, args.path));
}

storage::TextResult<bool> on_remove(const PathArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(data.error());
  }
  return remove_library_file(*data, args.path);
}

storage::TextResult<std::string> on_thumb(const PathArgs& args) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(data.error());
  }
  const auto preview = library_thumb(*data, args.path);
  if (!preview) {
    return std::unexpected(preview.error());
  }
  // Allows the preview, not the library file the call asked about.
  core::asset_scope_allow_file(*preview);
  return preview->string();
}

}  // namespace

void register_library_commands(commands::CommandRegistry& registry) {
  registry.add_quick<AllowArgs, std::string>("library_allow", on_allow);
  registry.add_long<AddArgs, LibraryItem>("library_add", on_add);
  registry.add_long<CopyArgs, LibraryItem>("library_copy", on_copy);
  registry.add_long<PathArgs, bool>("library_remove", on_remove);
  registry.add_long<PathArgs, std::string>("library_thumb", on_thumb);
}

}  // namespace zorvik::library
