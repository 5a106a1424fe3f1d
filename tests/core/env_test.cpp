/*
 * Sets real process environment variables and compares what the lookups return with tables of
 * expected results. Both tests write the variables afresh for each row, so no row depends on the
 * one before it, and unset them at the end because the environment belongs to the whole process.
 */
#include "core/env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zorvik::core {
namespace {

// An empty optional removes the variable, while an empty string leaves it set with no content. The
// tables need that difference.
void set_or_unset(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(EnvOverride, CurrentPrefixFirstFormerPrefixOnlyWhenCurrentIsMissing) {
  const struct {
    std::optional<std::string> current;
    std::optional<std::string> former;
    std::optional<std::string> raw;
    std::optional<std::string> text;
  } cases[] = {
      {"", "/usr/bin/chromium", "", ""},  // an empty value hides the former one
      {std::nullopt, "/usr/bin/chromium", "/usr/bin/chromium", "/usr/bin/chromium"},
      {"/opt/a", "/opt/b", "/opt/a", "/opt/a"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"/ที่/ไทย", std::nullopt, "/ที่/ไทย", "/ที่/ไทย"},
      // Not text: the raw value is there, the text lookup answers nothing and does not fall
      // back to the former prefix.
      {"\xff\xfe", "1", "\xff\xfe", std::nullopt},
      {"\xed\xa0\x80", "1", "\xed\xa0\x80", std::nullopt},  // an encoded surrogate half
  };
  for (const auto& c : cases) {
    set_or_unset("ZORVIK_TEST_BROWSER", c.current);
    set_or_unset("ROROV_PELLACOR_TEST_BROWSER", c.former);
    // The lookups take the name without a prefix, so TEST_BROWSER covers both variables set above.
    EXPECT_EQ(env_override("TEST_BROWSER"), c.raw) << c.current.value_or("<unset>");
    EXPECT_EQ(env_override_utf8("TEST_BROWSER"), c.text) << c.current.value_or("<unset>");
  }
  ::unsetenv("ZORVIK_TEST_BROWSER");
  ::unsetenv("ROROV_PELLACOR_TEST_BROWSER");
}

TEST(EnvOverride, AbsolutePathOnlyFromAnAbsoluteValue) {
  const struct {
    std::optional<std::string> value;
    std::optional<std::filesystem::path> path;
  } cases[] = {
      {"/home/นก", std::filesystem::path("/home/นก")},
      {"relative/share", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    set_or_unset("ZORVIK_TEST_BASE_FOLDER", c.value);
    // Unlike the lookups above, this one is given the full variable name, prefix included.
    EXPECT_EQ(absolute_env_path("ZORVIK_TEST_BASE_FOLDER"), c.path) << c.value.value_or("<unset>");
  }
  ::unsetenv("ZORVIK_TEST_BASE_FOLDER");
}

}  // namespace
}  // namespace zorvik::core
