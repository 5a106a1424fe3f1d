/*
 * Checks how a browser is found, how its profile folder and command line are put together, and who
 * owns a running one and its temporary files. The search runs against stub scripts on a private
 * PATH, while one launch test needs a real Chromium. A launched browser is held through shared
 * handles: its profile stays claimed until the last handle goes, even when the browser is already
 * closed. Several tests change environment variables of the whole process, so guard objects
 * restore them and these tests must not run side by side in threads.
 */
#include "web/browser.hpp"
#include "web/browser_temp.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace zorvik::web {
namespace {

using namespace std::chrono_literals;
using zorvik::testing::ScopedTempFolder;

void make_program(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, so the script is written and closed before its permissions change.
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Puts PATH and the override back when the test ends.
struct SavedEnvironment {
  // A copy, because the pointer from getenv may no longer be valid once setenv has replaced the
  // variable.
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ~SavedEnvironment() {
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("ZORVIK_BROWSER");
  }
};

TEST(FindBrowser, TakesAnOverrideThatIsAFileElseTheFirstOnPath) {
  SavedEnvironment saved;
  ScopedTempFolder temp;
  const auto bin = temp.path() / "bin";
  make_program(bin / "chromium");
  make_program(bin / "google-chrome");
  ::setenv("PATH", bin.c_str(), 1);
  ::setenv("ZORVIK_BROWSER", temp.path().c_str(), 1);  // a folder: skipped silently
  // Both programs lie in the same folder and chromium was made first, so google-chrome wins by its
  // rank among the known names.
  auto found = find_browser();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, (bin / "google-chrome").string());
  EXPECT_EQ(found->kind, "chrome");

  make_program(bin / "microsoft-edge");
  // Edge ranks above Chrome: adding it changes the answer although nothing else moved.
  EXPECT_EQ(find_browser()->kind, "edge");

  ::setenv("ZORVIK_BROWSER", (bin / "chromium").c_str(), 1);
  found = find_browser();
  EXPECT_EQ(found->path, (bin / "chromium").string());
  // The kind tells where the choice came from, so an override is "env" even when it points to a
  // known program.
  EXPECT_EQ(found->kind, "env");

  ::setenv("ZORVIK_BROWSER", (temp.path() / "missing").c_str(), 1);
  ::setenv("PATH", (temp.path() / "empty").c_str(), 1);
  // A missing override falls back to the search, and PATH now names a folder that does not exist,
  // so neither source has an answer.
  EXPECT_FALSE(find_browser());
}

TEST(BrowserProfileDir, KeepsOnlyTheSafeCharactersOfTheKey) {
  const std::filesystem::path data = "/data";
  struct Case {
    std::string key;
    std::optional<std::string> folder;
  };
  // Characters are dropped, not replaced: "abc/../x y" loses its dots, slashes and space and
  // becomes "abcxy", which cannot climb out of the profiles folder. Longer results are cut to 64.
  // When nothing is left the key is refused, because an empty name would mean the profiles folder
  // itself, shared by all channels.
  const Case cases[] = {
      {"main_01", "main_01"},
      {"abc/../x y", "abcxy"},
      {"../..//.", std::nullopt},
      {std::string(70, 'k'), std::string(64, 'k')},
      {"ช่อง-1", "-1"},
      {"ช่องหลัก", std::nullopt},
  };
  for (const auto& test : cases) {
    const auto folder = browser_profile_dir_in(data, test.key);
    if (test.folder) {
      ASSERT_TRUE(folder) << test.key;
      EXPECT_EQ(*folder, data / "screenrec" / "profiles" / *test.folder);
    } else {
      ASSERT_FALSE(folder) << test.key;
      EXPECT_STREQ(folder.error().code, "invalid_request");
      EXPECT_EQ(folder.error().message, "รหัสช่องไม่ถูกต้อง");
    }
  }
}

TEST(BrowserArguments, PutTheCallersSwitchesAfterTheWindowAndTheAddressLast) {
  LaunchOptions options;
  options.browser_path = "chromium";
  options.profile_dir = "/p";
  options.width = 1200;
  options.height = 900;
  options.extra_args = {"--one", "--two"};
  options.headless = false;
  // Starts with a visible browser and no start address, then changes one option at a time and
  // builds the list again.
  auto args = browser_arguments(options);
  EXPECT_EQ(args.front(), "--user-data-dir=/p");
  EXPECT_EQ(args.back(), "about:blank");  // visible without a start address
  const auto window = std::find(args.begin(), args.end(), "--window-size=1200,900");
  const auto one = std::find(args.begin(), args.end(), "--one");
  ASSERT_NE(window, args.end());
  ASSERT_NE(one, args.end());
  // Order matters because Chromium takes the last value of a repeated switch, so the caller's
  // switches can override the fixed ones.
  EXPECT_LT(window, one);
  EXPECT_EQ(*(one + 1), "--two");
  EXPECT_EQ(std::find(args.begin(), args.end(), "--headless=new"), args.end());

  options.start_url = "https://shop.example/login";
  EXPECT_EQ(browser_arguments(options).back(), "https://shop.example/login");
  options.headless = true;
  args = browser_arguments(options);
  EXPECT_EQ(args.back(), "about:blank");  // a headless browser ignores the start address
  EXPECT_NE(std::find(args.begin(), args.end(), "--headless=new"), args.end());

  // The caller's features join the fixed ones in the one switch the browser reads.
  options.disabled_features = {"IsolateSandboxedIframes"};
  args = browser_arguments(options);
  const auto is_features = [](const std::string& arg) {
    return arg.starts_with("--disable-features=");
  };
  // For the same reason there must be exactly one such switch: a second would replace the fixed
  // list instead of adding to it.
  ASSERT_EQ(std::ranges::count_if(args, is_features), 1);
  EXPECT_TRUE(std::ranges::find_if(args, is_features)
                  ->ends_with(",AutofillServerCommunication,MediaRouter,IsolateSandboxedIframes"));
}

// Signal 0 delivers nothing and only asks whether the group still has a member. Only ESRCH means
// gone; another error, such as EPERM, means something is still there, so the loop goes on. A dead
// process that has not been reaped still counts as a member.
bool group_gone(pid_t group) {
  // A hang guard only: the killed group's members are gone within a moment.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Puts TMPDIR back when the test ends.
struct SavedTempDir {
  // An optional keeps an unset variable apart from one set to an empty string, so each can be
  // restored as it was.
  std::optional<std::string> value = std::getenv("TMPDIR") != nullptr
                                         ? std::optional<std::string>(std::getenv("TMPDIR"))
                                         : std::nullopt;
  ~SavedTempDir() {
    if (value) {
      ::setenv("TMPDIR", value->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
};

// Closed or killed, the browser leaves nothing in the temporary folder.
TEST(LaunchBrowser, RealChromiumAnswersAndOwnsItsProfileUntilReleased) {
  ScopedTempFolder temp;
  // Declared after `temp` and so destroyed before it: TMPDIR stops pointing into the folder before
  // the folder is removed.
  SavedTempDir saved;
  const auto system_temp = temp.path() / "tmp";
  std::filesystem::create_directories(system_temp);
  ::setenv("TMPDIR", system_temp.c_str(), 1);
  const auto browser = find_browser();
  ASSERT_TRUE(browser) << "Debian's chromium is needed";
  LaunchOptions options;
  options.browser_path = browser->path;
  options.profile_dir = temp.path() / "profiles" / "main_01";
  options.width = 800;
  options.height = 600;

  auto launched = launch_browser(options);
  ASSERT_TRUE(launched) << launched.error();
  // A second reference to the same browser. Both this one and the one inside `launched` have to be
  // dropped before the profile is free.
  auto handle = *launched;
  struct stat info {};
  ASSERT_EQ(::stat(options.profile_dir.c_str(), &info), 0);
  // The profile can hold a channel's login, so only the owner may enter it.
  EXPECT_EQ(info.st_mode & 0777, 0700U);

  // A reply over the connection shows that the browser really works, not merely that a process was
  // started.
  const auto version = cdp_call(handle->connection(), "Browser.getVersion",
                                nlohmann::json::object(), std::nullopt, 30s);
  ASSERT_TRUE(version) << version.error().text();
  EXPECT_NE(json_str(*version, "product").find("Chrome"), std::string_view::npos);

  // Two browsers must not share a profile. The second launch is refused with a message for the
  // user, and the first goes on running.
  const auto second = launch_browser(options);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "เบราว์เซอร์ของช่องนี้เปิดอยู่แล้ว (กำลังล็อกอิน สำรวจ หรืออัดอยู่) ปิดอันเดิมก่อน");

  // Read before closing, for use afterwards. The browser's process id is also its group id, so the
  // check covers its helper processes too.
  const pid_t group = *handle->process_id();
  close_browser(*handle);
  EXPECT_TRUE(browser_exited(*handle));
  EXPECT_TRUE(group_gone(group));
  // A closed handle still holds the folder until it is released.
  EXPECT_TRUE(channel_browser_claimed(options.profile_dir));
  handle.reset();
  launched->reset();
  EXPECT_FALSE(channel_browser_claimed(options.profile_dir));

  // Released without closing: the browser is killed and the folder is free at once.
  auto again = launch_browser(options);
  ASSERT_TRUE(again) << again.error();
  const pid_t second_group = *(*again)->process_id();
  // No copy of this handle was made, so this drops the last reference and must end the browser by
  // itself.
  again->reset();
  EXPECT_TRUE(group_gone(second_group));
  EXPECT_FALSE(channel_browser_claimed(options.profile_dir));
  // Covers both endings above, the orderly close and the release without one.
  EXPECT_TRUE(std::filesystem::is_empty(system_temp));
}

TEST(BrowserTemp, OnlyFoldersOfGoneProcessesAreSwept) {
  ScopedTempFolder base;
  // An id above every pid the kernel hands out: no process has it.
  const std::string gone = "zva-4194305-";
  const std::string ours = "zva-" + std::to_string(::getpid()) + "-";
  std::filesystem::create_directories(base.path() / (gone + "a1") / "org.chromium.Chromium.x");
  std::filesystem::create_directories(base.path() / (ours + "b2"));
  std::filesystem::create_directories(base.path() / "zva-1-c3");
  std::filesystem::create_directories(base.path() / "zva-x-d4");
  std::filesystem::create_directories(base.path() / "elsewhere");
  std::filesystem::create_symlink(base.path() / "elsewhere", base.path() / (gone + "e5"));
  // Only the first folder goes, together with its contents. The others stay for different reasons:
  // this process is running, process 1 always exists, "x" is no process id, "elsewhere" lacks the
  // prefix, and the last is a symbolic link, not a folder.
  EXPECT_EQ(remove_stale_browser_temp_folders(base.path()), 1u);
  EXPECT_FALSE(std::filesystem::exists(base.path() / (gone + "a1")));
  for (const std::string& kept : {ours + "b2", std::string("zva-1-c3"), std::string("zva-x-d4"),
                                  gone + "e5", std::string("elsewhere")}) {
    // symlink_status looks at the link itself; exists() on the plain path would follow it and pass
    // or fail by its target.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(base.path() / kept)))
        << kept;
  }

  auto folder = BrowserTempFolder::create();
  ASSERT_TRUE(folder) << folder.error().message();
  const std::filesystem::path made = folder->path();
  EXPECT_EQ((std::filesystem::status(made).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_all);
  // Gives the folder some content, so its removal has to be recursive.
  std::filesystem::create_directories(made / "org.chromium.Chromium.y");
  { const BrowserTempFolder gone_with_scope = std::move(*folder); }
  // The folder went with the object it was moved into, although the moved-from `folder` is still
  // alive: ownership passes on with the move.
  EXPECT_FALSE(std::filesystem::exists(made));
}

TEST(LaunchBrowser, AProgramThatFailsAtOnceIsReported) {
  ScopedTempFolder temp;
  const auto program = temp.path() / "failing-browser";
  std::filesystem::create_directories(temp.path());
  // The script starts properly and then ends with code 3, which tests the early exit and not a
  // failure to start. The code must show up in the message.
  std::ofstream(program) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  LaunchOptions options;
  options.browser_path = program.string();
  options.profile_dir = temp.path() / "profile";
  const auto launched = launch_browser(options);
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error(), "เบราว์เซอร์ปิดตัวทันทีหลังเปิด (exit code: 3) อาจมีหน้าต่างของโปรไฟล์นี้ค้างอยู่");
  // A failed launch gives its claim back, or the channel could not be opened again.
  EXPECT_FALSE(channel_browser_claimed(options.profile_dir));

  options.browser_path = (temp.path() / "no-such-browser").string();
  const auto missing = launch_browser(options);
  ASSERT_FALSE(missing);
  // Here the program cannot be started at all, which has its own message. Only the start is
  // compared, since the rest gives a reason that may vary.
  EXPECT_TRUE(missing.error().starts_with("เปิดเบราว์เซอร์ไม่ได้: ")) << missing.error();
}

}  // namespace
}  // namespace zorvik::web
