/*
 * Checks the readable system version made from os-release text and a kernel release. It first
 * tests single values read from the text, then the whole result over temporary root folders, and
 * last the real machine.
 */
#include "platform/os_version.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvik::platform {
namespace {

using testing::ScopedTempFolder;

TEST(OsVersion, OsReleaseValues) {
  const std::string text =
      "NAME=\"Debian GNU/Linux\"\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "VERSION_ID='12'\n"
      "ID=debian\n"
      "QUOTED=\"say \\\"hi\\\" \\$x\"\n"
      "EMPTY=\"\"\n";
  // Double, single and no quotes all give the bare value, and backslash escapes are resolved. An
  // empty value counts as missing, and "NAM" must not match the start of "NAME".
  EXPECT_EQ(os_release_value(text, "PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(os_release_value(text, "VERSION_ID"), "12");
  EXPECT_EQ(os_release_value(text, "ID"), "debian");
  EXPECT_EQ(os_release_value(text, "QUOTED"), "say \"hi\" $x");
  EXPECT_EQ(os_release_value(text, "EMPTY"), std::nullopt);
  EXPECT_EQ(os_release_value(text, "NAM"), std::nullopt);
}

TEST(OsVersion, TextFromFixtureRoots) {
  const struct {
    const char* etc;      // etc/os-release, or null
    const char* usr_lib;  // usr/lib/os-release, or null
    std::optional<std::string> kernel;
    std::optional<std::string> text;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", nullptr, "6.1.0-18-amd64",
       "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"},
      {nullptr, "PRETTY_NAME='Fedora Linux 40'\n", "6.8.5", "Fedora Linux 40 (6.8.5)"},
      {"NAME=Arch\nVERSION=rolling\n", nullptr, std::nullopt, "Arch rolling"},
      {"ID=x\n", nullptr, "6.1", "Linux (6.1)"},
      {nullptr, nullptr, "6.1", "Linux (6.1)"},
      {nullptr, nullptr, std::nullopt, std::nullopt},
  };
  // Each case gets a new root, so no os-release file is left over from the case before.
  // PRETTY_NAME is used when present, then NAME with VERSION, then plain "Linux", which needs a
  // kernel release to go with it.
  for (const auto& c : cases) {
    ScopedTempFolder root;
    const auto write = [&](const std::filesystem::path& relative, const char* text) {
      if (text != nullptr) {
        std::filesystem::create_directories((root.path() / relative).parent_path());
        std::ofstream(root.path() / relative) << text;
      }
    };
    write("etc/os-release", c.etc);
    write("usr/lib/os-release", c.usr_lib);
    EXPECT_EQ(os_version_text_from(root.path(), c.kernel), c.text);
  }
}

TEST(OsVersion, ThisMachineHasOne) {
  const auto text = os_version_text();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(os_version_text(), text);
  // The closing bracket shows that the kernel release was added at the end.
  EXPECT_TRUE(text->ends_with(")"));
}

}  // namespace
}  // namespace zorvik::platform
