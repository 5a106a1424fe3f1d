// The scripts the shell puts into the page: the internals object the page's bridge looks for
// (commands as POST requests to the IPC scheme, numbered callbacks, the asset URL of a local
// file, the labels of the window), the opener's take-over of links that would open a new
// window, and the calls by which the shell runs a callback.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::shell {

// Runs before any page script, in the top frame of the embedded page only. `media_base` is
// where `convertFileSrc` points local files (the media server's base URL), or empty for the
// asset scheme.
std::string internals_script(std::string_view window_label, std::string_view webview_label,
                             std::string_view media_base = {});

// The page's policy with `media_origin` allowed wherever the asset scheme is.
std::string policy_with_media_origin(std::string_view policy, std::string_view media_origin);

// A primary-button click on an http, https, mailto or tel link that targets a new window or is
// made with Ctrl or Shift goes to `plugin:opener|open_url` instead of the web view, unless the
// page handled the click already or Alt or Meta is held.
std::string opener_script();

// The call of callback `id` with one JSON value (which must be valid JSON).
std::string callback_script(std::uint64_t id, std::string_view payload_json);

// {"index":i,"message":m} and {"end":last} of a channel.
std::string channel_message_json(std::int64_t index, std::string_view message_json);
std::string channel_end_json(std::int64_t last_index);

}  // namespace zorvik::shell
