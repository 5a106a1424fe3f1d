// The operating system as crash reports and the diagnostics name it: the distribution's pretty
// name and the kernel release, such as "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::platform {

// Computed once per process; callers get copies. Absent when neither os-release nor the kernel
// release can be read.
std::optional<std::string> os_version_text();

// ---- Inner steps, exposed so tests can run them on fixtures ----

// The value of `key` in an os-release text, unquoted (shell-like single or double quotes, with
// backslash escapes inside double quotes).
std::optional<std::string> os_release_value(std::string_view text, std::string_view key);

// "<name> (<kernel release>)" from the os-release file under `root` (etc/os-release, else
// usr/lib/os-release): the name is PRETTY_NAME, else NAME and VERSION, else "Linux"; without a
// kernel release just the name; without both files and a kernel release, nothing.
std::optional<std::string> os_version_text_from(const std::filesystem::path& root,
                                                std::optional<std::string> kernel_release);

}  // namespace zorvik::platform
