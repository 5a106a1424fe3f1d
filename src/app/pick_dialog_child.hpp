// The file-dialog child (`zorvik --pick-dialog`): reads one request from standard input, shows
// one system file dialog and writes one reply line to standard output. The application starts
// it so that whatever the dialog loads runs, and may crash, in a process of its own.
#pragma once

#include "app/pick_options.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorvik::app {

// {"paths":[...]} or {"paths":null}, compact, followed by a line feed.
std::string pick_reply_line(const std::optional<std::vector<std::string>>& paths);

inline constexpr int kUnreadableRequestStatus = 2;
inline constexpr int kReplyNotWrittenStatus = 3;

// The whole child: 0 after a reply was written (also for a cancelled or impossible dialog),
// 2 with no output for an unreadable request, 3 when the reply cannot be written.
int run_dialog_child();

}  // namespace zorvik::app
