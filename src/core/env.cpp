/*
 * Reads settings straight from the process environment: the prefixed lookups share one helper and
 * differ in what they accept, while the folder lookup takes its name unprefixed.
 */
#include "core/env.hpp"

#include "core/utf8.hpp"

#include <cstdlib>

namespace zorvik::core {
namespace {

std::optional<std::string> read_variable(std::string_view prefix, std::string_view name) {
  std::string variable(prefix);
  variable += name;
  // Copied at once, because a later change to the environment may invalidate the pointer getenv
  // returned.
  if (const char* value = std::getenv(variable.c_str())) {
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> env_override(std::string_view name) {
  if (auto value = read_variable(kEnvOverridePrefix, name)) {
    return value;
  }
  return read_variable(kFormerEnvOverridePrefix, name);
}

std::optional<std::string> env_override_utf8(std::string_view name) {
  auto value = env_override(name);
  if (value && !is_valid_utf8(*value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::filesystem::path> absolute_env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  std::filesystem::path path(value);
  // Checked on the text alone; the folder need not exist.
  return path.is_absolute() ? std::optional(path) : std::nullopt;
}

}  // namespace zorvik::core
