// The file-dialog child's request and reply: what the application writes to the child's standard
// input and reads back from its standard output (one JSON line each).
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::app {

struct PickFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot

  // name, extensions; either may be left out.
  static const core::record::Table& fields();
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
  std::optional<std::int64_t> owner;  // the owning window's native id; 0 means none

  // kind, title, multiple, directory, filters, defaultPath, owner: `title`, `defaultPath` and
  // `owner` missing or null when absent, the others missing when left at their defaults.
  static const core::record::Table& fields();
};

// The error says what is wrong, in English (the reader's text, with its place); the child never
// shows it. The command's `opts` is read by the same table.
std::expected<PickOptions, std::string> parse_pick_options(std::string_view text);

// All seven keys in the record's order, compact, `title`, `defaultPath` and `owner` null when
// absent, each filter as `name` then `extensions`. No line feed.
std::string pick_request_line(const PickOptions& options);

// The child's reply line (`pick_reply_line` writes it).
struct PickReply {
  std::optional<std::vector<std::string>> paths;  // none when the dialog was cancelled

  // paths, null when none.
  static const core::record::Table& fields();
};

// The child's reply: `paths`, a list of texts or null (a missing `paths` is null); other keys are
// ignored. The error is the reader's English text.
std::expected<std::optional<std::vector<std::string>>, std::string> parse_pick_reply(
    std::string_view text);

}  // namespace zorvik::app
