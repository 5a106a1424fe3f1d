// Where the embedded page lives and what it may load. The shell registers its custom URI
// schemes under these names and attaches the policy to every HTML response, so the schemes and
// the policy cannot disagree.
#pragma once

#include <string_view>

namespace zorvik::webassets {

// The page itself: the window opens k_start_url and the scheme answers from the embedded table.
inline constexpr std::string_view k_page_scheme = "zorvik";
inline constexpr std::string_view k_page_origin = "zorvik://localhost";
inline constexpr std::string_view k_start_url = "zorvik://localhost/index.html";

// Local files the back end has allowed (project folders, libraries, sound folders).
inline constexpr std::string_view k_asset_scheme = "asset";
inline constexpr std::string_view k_asset_origin = "asset://localhost";

// Command calls: POST ipc://localhost/<command>.
inline constexpr std::string_view k_ipc_scheme = "ipc";
inline constexpr std::string_view k_ipc_origin = "ipc://localhost";

// No script but the page's own; images and media only from the page, blob: and data: URLs
// (images only for data:) and the asset scheme; no connection but the IPC scheme. Every outside
// call is therefore made by the back end, never by the page.
inline constexpr std::string_view k_content_security_policy =
    "default-src 'self'; "
    "script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: asset: asset://localhost; "
    "media-src 'self' blob: asset: asset://localhost; "
    "font-src 'self' data:; "
    "connect-src 'self' ipc: ipc://localhost";

}  // namespace zorvik::webassets
