/*
 * Turns the base folders found by the core library into results that carry an English error, then
 * joins the application's identifier to them. The two application functions go through the two
 * base functions and pass their errors on unchanged.
 */
#include "shell/paths.hpp"

#include "core/data_folder.hpp"

namespace zorvik::shell {

std::expected<std::filesystem::path, std::string> roaming_data_folder() {
  if (auto folder = core::data_base_folder()) {
    return *folder;
  }
  return std::unexpected(std::string("neither XDG_DATA_HOME nor HOME is set"));
}

std::expected<std::filesystem::path, std::string> cache_base_folder() {
  if (auto folder = core::cache_base_folder()) {
    return *folder;
  }
  return std::unexpected(std::string("neither XDG_CACHE_HOME nor HOME is set"));
}

std::expected<std::filesystem::path, std::string> app_data_folder(std::string_view identifier) {
  auto base = roaming_data_folder();
  if (!base) {
    return std::unexpected(base.error());
  }
  // `identifier` has to be relative: joining an absolute path would replace the base instead of
  // extending it.
  return *base / identifier;
}

std::expected<std::filesystem::path, std::string> app_cache_folder(std::string_view identifier) {
  auto base = cache_base_folder();
  if (!base) {
    return std::unexpected(base.error());
  }
  return *base / identifier;
}

}  // namespace zorvik::shell
