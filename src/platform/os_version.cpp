/*
 * Builds one line that names the distribution and kernel by reading an os-release file and asking
 * uname. The file's text is searched line by line for a key, and the value found is unquoted and
 * trimmed. The public entry point does this once and keeps the result, absent or not, in a static.
 */
#include "platform/os_version.hpp"

#include "core/app_error.hpp"

#include <sys/utsname.h>
#include <fstream>
#include <sstream>

namespace zorvik::platform {
namespace {

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Quotes may open and close mid-value, so a"b c"d gives ab cd. The other kind of quote inside a
// quoted part is kept, and so is a backslash at the very end.
std::string unquote(std::string_view value) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (quote != 0 && c == quote) {
      quote = 0;
    } else if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
      out.push_back(value[++i]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> os_release_value(std::string_view text, std::string_view key) {
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::string_view view = line;
    // The "=" check stops VERSION from matching VERSION_ID=12. The first matching line decides,
    // even when its value is blank.
    if (view.size() > key.size() && view.starts_with(key) && view[key.size()] == '=') {
      std::string value = core::trim_unicode(unquote(view.substr(key.size() + 1)));
      if (!value.empty()) {
        return value;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> os_version_text_from(const std::filesystem::path& root,
                                                std::optional<std::string> kernel_release) {
  // An empty etc/os-release still counts as read: the second file is not tried and the name stays
  // "Linux".
  auto os_release = read_text(root / "etc" / "os-release");
  if (!os_release) {
    os_release = read_text(root / "usr" / "lib" / "os-release");
  }
  if (!os_release && !kernel_release) {
    return std::nullopt;
  }
  std::string name = "Linux";
  if (os_release) {
    if (auto pretty = os_release_value(*os_release, "PRETTY_NAME")) {
      name = std::move(*pretty);
    } else if (auto plain = os_release_value(*os_release, "NAME")) {
      name = std::move(*plain);
      if (auto version = os_release_value(*os_release, "VERSION")) {
        name += " " + *version;
      }
    }
  }
  // An empty release is treated like a missing one, which avoids a bare "()".
  if (kernel_release && !kernel_release->empty()) {
    return name + " (" + *kernel_release + ")";
  }
  return name;
}

std::optional<std::string> os_version_text() {
  static const std::optional<std::string> cached = [] {
    std::optional<std::string> kernel;
    utsname names{};
    if (::uname(&names) == 0) {
      kernel = names.release;
    }
    return os_version_text_from("/", kernel);
  }();
  return cached;
}

}  // namespace zorvik::platform
