/*
 * Judges help addresses and keeps the windows' bounds, without touching a window itself. Both
 * address checks look at the scheme text first and hand the rest to the URL parser; the hosts come
 * in as a parameter, so the rules themselves hold no site names. The bounds half turns one small
 * JSON file into a record and back through the field tables. A save reads the whole record,
 * changes one entry and replaces the file.
 */
#include "app/help_window.hpp"

#include "core/atomic_file.hpp"
#include "core/http.hpp"
#include "core/http_url.hpp"
#include "core/read_file.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace zorvik::app {
namespace {

// The saved bounds are four numbers.
constexpr std::uint64_t kMaxHelpBoundsBytes = 64 * 1024;

// The build's settings (see CMakeLists.txt): the product's two sites and the chat provider.
const std::array<std::string, 2>& allowed_hosts() {
  // Static because `help_allowed_hosts` hands out a span over this array, which must outlive every
  // caller.
  static const std::array<std::string, 2> hosts{ZORVIK_HELP_HOST_SITE, ZORVIK_HELP_HOST_MAKER};
  return hosts;
}

bool is_allowed_host(std::string_view host, std::span<const std::string> hosts) {
  for (const auto& allowed : hosts) {
    if (host == allowed) {
      return true;
    }
  }
  return false;
}

// The scheme as written before the first ":", lower case; empty when there is none.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return {};
  }
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(other && !scheme.empty())) {
      return {};
    }
    scheme.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return scheme;
}

// A file that cannot be read or parsed becomes an empty record, so callers see "nothing saved" and
// never an error.
SavedHelpBounds read_saved(const std::filesystem::path& data_folder) {
  const auto text = core::read_file(data_folder / kHelpBoundsFile, kMaxHelpBoundsBytes);
  if (!text) {
    return {};
  }
  return parse_saved_help_bounds(*text).value_or(SavedHelpBounds{});
}

}  // namespace

HelpWindowLook help_window_look(HelpKind kind) {
  if (kind == HelpKind::chat) {
    return {"help-chat", "แชทกับเรา", 420, 640};
  }
  return {"help", "คู่มือ Zorvik", 980, 760};
}

std::expected<HelpKind, std::string> parse_help_kind(std::string_view text) {
  if (text == "help") {
    return HelpKind::help;
  }
  if (text == "chat") {
    return HelpKind::chat;
  }
  return std::unexpected("unknown variant `" + std::string(text) + "`, expected `help` or `chat`");
}

std::span<const std::string> help_allowed_hosts() {
  return allowed_hosts();
}

const std::string& help_chat_domain() {
  static const std::string domain = ZORVIK_HELP_CHAT_DOMAIN;
  return domain;
}

std::expected<void, std::string> check_help_url(std::string_view url,
                                                std::span<const std::string> hosts) {
  // Must come before the parser, so that "help/page" is reported as relative and not as invalid.
  if (scheme_of(url).empty()) {
    return std::unexpected(std::string("relative URL without a base"));
  }
  const auto parts = core::http::parse_url(url);
  if (!parts) {
    return std::unexpected(std::string("invalid URL"));
  }
  // User information is refused too: parsers disagree on where such an address leads.
  if (parts->scheme != "https" || !is_allowed_host(parts->host, hosts) || parts->port ||
      parts->has_user_info) {
    return std::unexpected(std::string("url not allowed"));
  }
  return {};
}

HelpNavigation help_navigation_rule(std::string_view url, std::span<const std::string> hosts,
                                    std::string_view chat_domain) {
  const std::string scheme = scheme_of(url);
  // Decided by the scheme alone: an about: address is never given to the parser.
  if (scheme == "about") {
    return HelpNavigation::allow;
  }
  // Comes before any host check, so even an allowed host leaves the window when its address is
  // plain http.
  if (scheme == "http") {
    return HelpNavigation::external;
  }
  // An address without a scheme lands here too, since its scheme is empty.
  if (scheme != "https") {
    return HelpNavigation::block;
  }
  const auto parts = core::http::parse_url(url);
  if (!parts) {
    return HelpNavigation::block;
  }
  const std::string& host = parts->host;
  // The character before the suffix must be a dot: with "chat.example", "eu.chat.example" matches
  // and "mychat.example" does not. The length test keeps the index below from wrapping. An empty
  // domain switches the chat rule off.
  const bool chat = !chat_domain.empty() &&
                    (host == chat_domain || (host.size() > chat_domain.size() &&
                                             std::string_view(host).ends_with(chat_domain) &&
                                             host[host.size() - chat_domain.size() - 1] == '.'));
  if (!parts->has_user_info && (is_allowed_host(host, hosts) || chat)) {
    return HelpNavigation::allow;
  }
  // An https address with user information ends here even on an allowed host: it is opened
  // outside, not dropped.
  return HelpNavigation::external;
}

bool help_page_reachable(const std::string& url) {
  const auto client = core::http::profile_client(core::http::ClientProfile::reachability_probe);
  if (!client) {
    return false;
  }
  core::http::Request request;
  request.method = core::http::Method::head;
  request.url = url;
  // The status code is not looked at, so a 404 still counts as reachable.
  return (*client)->send(request).has_value();
}

const core::record::Table& HelpBounds::fields() {
  namespace record = core::record;
  // These names are the keys in the file. As all four are required, renaming one makes existing
  // files fail to parse, and both windows lose their saved bounds.
  static constexpr record::Field kFields[] = {
      record::required<&HelpBounds::x>("x"),
      record::required<&HelpBounds::y>("y"),
      record::required<&HelpBounds::w>("w"),
      record::required<&HelpBounds::h>("h"),
  };
  static constexpr record::Table kTable{"HelpBounds", kFields};
  return kTable;
}

const core::record::Table& SavedHelpBounds::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&SavedHelpBounds::help>("help"),
      record::optional<&SavedHelpBounds::chat>("chat"),
  };
  static constexpr record::Table kTable{"SavedHelpBounds", kFields};
  return kTable;
}

std::optional<SavedHelpBounds> parse_saved_help_bounds(std::string_view text) {
  auto saved = core::record::read_text<SavedHelpBounds>(text);
  if (!saved) {
    return std::nullopt;
  }
  return std::move(*saved);
}

std::string saved_help_bounds_json(const SavedHelpBounds& saved) {
  return core::record::write(saved).dump();
}

std::optional<HelpBounds> usable_help_bounds(const std::filesystem::path& data_folder,
                                             HelpKind kind) {
  const SavedHelpBounds saved = read_saved(data_folder);
  const auto& bounds = kind == HelpKind::chat ? saved.chat : saved.help;
  // Comparisons with NaN are false, so a value that is not a number fails too.
  const auto usable = [](double size) { return size >= 320 && size <= 10000; };
  // Only the size is tested; the position is returned as it was saved.
  if (bounds && usable(bounds->w) && usable(bounds->h)) {
    return bounds;
  }
  return std::nullopt;
}

void save_help_bounds(const std::filesystem::path& data_folder, HelpKind kind,
                      const HelpBounds& bounds) {
  // Written as a negated ">" so that NaN is turned away too, which "<= 0" would let through. The
  // limit is looser than the one for reading: a width of 200 is saved, but `usable_help_bounds`
  // then ignores it.
  if (!(bounds.w > 0) || !(bounds.h > 0)) {
    return;
  }
  SavedHelpBounds saved = read_saved(data_folder);
  (kind == HelpKind::chat ? saved.chat : saved.help) = bounds;
  // The one atomic writer: a crash mid-save never leaves a cut file.
  (void)core::write_file_replace(data_folder / kHelpBoundsFile, saved_help_bounds_json(saved));
}

}  // namespace zorvik::app
