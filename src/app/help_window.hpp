// The help window's rules, apart from any window: which addresses `help_window_open` accepts,
// where a navigation inside a help window may go, the reachability check, and the saved bounds
// of the two windows in `help-windows.json`. The windows themselves are the shell's
// (app_windows.hpp); a help window's page never reaches the commands.
#pragma once

#include "core/record.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::app {

enum class HelpKind { help = 1, chat };

struct HelpWindowLook {
  std::string_view label;
  std::string_view title;
  double width = 0;  // default inner size, logical pixels
  double height = 0;
};
HelpWindowLook help_window_look(HelpKind kind);

inline constexpr double kHelpMinWidth = 360;
inline constexpr double kHelpMinHeight = 420;
inline constexpr char kHelpBoundsFile[] = "help-windows.json";

// "help" or "chat"; otherwise the decoder's text for a value outside the enumeration.
std::expected<HelpKind, std::string> parse_help_kind(std::string_view text);

// The build's settings: the product's sites, and the live-chat provider's domain.
std::span<const std::string> help_allowed_hosts();
const std::string& help_chat_domain();

// Accepts an absolute https address on one of `hosts`, without a port (a default port written
// out counts as none) and without user information. The error is the parser's text ("relative
// URL without a base", "invalid URL") or "url not allowed".
std::expected<void, std::string> check_help_url(std::string_view url,
                                                std::span<const std::string> hosts);

enum class HelpNavigation { allow = 1, external, block };

// Where an address inside a help window goes: https on an allowed host or on the chat domain
// (or below it) and about: pages load there; other https and all http addresses open in the
// default browser; anything else is dropped. Ports do not matter here.
HelpNavigation help_navigation_rule(std::string_view url, std::span<const std::string> hosts,
                                    std::string_view chat_domain);

// A HEAD request with a client of its own (5 s to connect, 8 s in all): any answer counts, a
// failed request does not. Blocking: for the blocking pool.
bool help_page_reachable(const std::string& url);

// Bounds in logical pixels: the outer frame's position and the inner size.
struct HelpBounds {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const HelpBounds&) const = default;
  // x, y, w, h: all four numbers required.
  static const core::record::Table& fields();
};

// The record of `help-windows.json`.
struct SavedHelpBounds {
  std::optional<HelpBounds> help;
  std::optional<HelpBounds> chat;
  bool operator==(const SavedHelpBounds&) const = default;
  // help, chat: missing or null when a kind has none, written as null.
  static const core::record::Table& fields();
};

// Nothing when the text is not a valid record (a repeated member, a `Bounds` lacking one of its
// four numbers, a member of the wrong type); unknown members are ignored.
std::optional<SavedHelpBounds> parse_saved_help_bounds(std::string_view text);
// Compact, `help` then `chat`, `x`, `y`, `w`, `h`; a kind without bounds as null.
std::string saved_help_bounds_json(const SavedHelpBounds& saved);

// The saved bounds of `kind` in `data_folder`, when present and of a usable size (width and
// height each from 320 to 10000).
std::optional<HelpBounds> usable_help_bounds(const std::filesystem::path& data_folder,
                                             HelpKind kind);

// Records `bounds` for `kind`, keeping the other kind's entry when the file reads; written
// through the one atomic writer. Failures are ignored. A zero or negative size (a minimised
// window) writes nothing.
void save_help_bounds(const std::filesystem::path& data_folder, HelpKind kind,
                      const HelpBounds& bounds);

}  // namespace zorvik::app
