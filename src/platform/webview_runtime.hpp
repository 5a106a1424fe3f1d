// The installed web-view runtime as crash events and the diagnostics name it: WebKitGTK's
// version, asked of the library itself (already loaded in the app, loaded on first use
// elsewhere). Probed once per process; callers get copies.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zorvik::platform {

inline constexpr std::string_view kWebviewRuntimeName = "WebKitGTK";

// "<major>.<minor>.<micro>", or the loader's error text when the library cannot be found.
std::expected<std::string, std::string> webview_runtime_version();

}  // namespace zorvik::platform
