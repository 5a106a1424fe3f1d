#include "storage/open_projects_dir.hpp"

#include "core/runtime.hpp"
#include "core/subprocess.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>

#include <memory>

namespace zorvik::storage {

TextStatus open_folder_with_system(const std::filesystem::path& folder) {
  core::SubprocessOptions options;
  options.program = "xdg-open";
  options.args = {folder.string()};
  auto child = core::Subprocess::start(std::move(options));
  if (!child) {
    return std::unexpected(std::string("เปิดโฟลเดอร์ไม่ได้"));
  }
  // Destroying the handle would stop the opener, so it is kept until the opener ends by itself.
  auto running = std::make_shared<core::Subprocess>(std::move(*child));
  core::Runtime::instance().spawn_blocking([running] { running->wait(); });
  return {};
}

TextStatus system_open_projects_dir(const FolderOpener& opener) {
  auto root = projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  if (const auto error = create_folder_all(*root)) {
    return std::unexpected(fmt::format("สร้างโฟลเดอร์ไม่ได้: {}", error.message()));
  }
  return opener(*root);
}

}  // namespace zorvik::storage
