#include "platform/webview_runtime.hpp"

#include <dlfcn.h>

namespace zorvik::platform {
namespace {

constexpr char kWebkitLibrary[] = "libwebkit2gtk-4.1.so.0";

using VersionPart = unsigned (*)();

std::expected<std::string, std::string> probe_webview_runtime() {
  // The app has it loaded already; any other process maps it without running any of it.
  void* library = ::dlopen(kWebkitLibrary, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (library == nullptr) {
    library = ::dlopen(kWebkitLibrary, RTLD_LAZY | RTLD_LOCAL);
  }
  if (library == nullptr) {
    const char* error = ::dlerror();
    return std::unexpected(error != nullptr ? std::string(error) : std::string(kWebkitLibrary));
  }
  // Never closed: the library may be the one the window runs on.
  const auto major = reinterpret_cast<VersionPart>(::dlsym(library, "webkit_get_major_version"));
  const auto minor = reinterpret_cast<VersionPart>(::dlsym(library, "webkit_get_minor_version"));
  const auto micro = reinterpret_cast<VersionPart>(::dlsym(library, "webkit_get_micro_version"));
  if (major == nullptr || minor == nullptr || micro == nullptr) {
    return std::unexpected(std::string("no version functions in ") + kWebkitLibrary);
  }
  return std::to_string(major()) + "." + std::to_string(minor()) + "." + std::to_string(micro());
}

}  // namespace

std::expected<std::string, std::string> webview_runtime_version() {
  static const std::expected<std::string, std::string> version = probe_webview_runtime();
  return version;
}

}  // namespace zorvik::platform
