// The file-dialog child (`zorvik --pick-dialog`): reads one request from standard input, shows
// one system file dialog and writes one reply line to standard output. The application starts
// it so that whatever the dialog loads runs, and may crash, in a process of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::app {

struct PickFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// The request. Every key is optional; unknown keys are ignored; a key given twice, a wrong
// type, a null `filters` or anything after the JSON value makes it unreadable.
struct PickOptions {
  std::string kind;  // "save" for a save dialog; anything else opens
  std::optional<std::string> title;
  bool multiple = false;
  bool directory = false;
  std::vector<PickFilter> filters;
  std::optional<std::string> default_path;
  std::optional<std::int64_t> owner;  // the owning window's handle; 0 means none
};

// The error says what is wrong, in English; the child never shows it.
std::expected<PickOptions, std::string> parse_pick_options(std::string_view text);

// {"paths":[...]} or {"paths":null}, compact, followed by a line feed.
std::string pick_reply_line(const std::optional<std::vector<std::string>>& paths);

inline constexpr int kUnreadableRequestStatus = 2;
inline constexpr int kReplyNotWrittenStatus = 3;

// The whole child: 0 after a reply was written (also for a cancelled or impossible dialog),
// 2 with no output for an unreadable request, 3 when the reply cannot be written.
int run_dialog_child();

}  // namespace zorvik::app
