// The application id that keeps one run per data folder: valid for GApplication whatever the
// bundle identifier, the same for one folder however it is named, different for two folders.
#include "shell/single_instance.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace zorvik::shell {
namespace {

using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;

TEST(ApplicationId, IsValidAndNamesTheFolder) {
  ScopedTempFolder home;
  const fs::path folder = home.path() / "data" / "com.velquorin.zorvik";
  const std::string id = application_id_for("com.velquorin.zorvik", folder);
  EXPECT_TRUE(id.starts_with("com.velquorin.zorvik.data_")) << id;
  EXPECT_EQ(id.size(), std::string("com.velquorin.zorvik.data_").size() + 16) << id;
  EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;

  // Another folder, another id; the same folder through a link or with "." and "..", the same.
  EXPECT_NE(application_id_for("com.velquorin.zorvik", home.path() / "other"), id);
  fs::create_directories(folder);
  fs::create_directory_symlink(home.path() / "data", home.path() / "link");
  EXPECT_EQ(
      application_id_for("com.velquorin.zorvik", home.path() / "link" / "com.velquorin.zorvik"),
      id);
  EXPECT_EQ(application_id_for("com.velquorin.zorvik",
                               home.path() / "data" / "." / "x" / ".." / "com.velquorin.zorvik"),
            id);
}

TEST(ApplicationId, AnyBundleIdentifierBecomesAValidId) {
  for (const char* bundle : {"com.velquorin.zorvik", "zorvik", "", "com.4k.tools", "com..double",
                             "com.velquorin.ซอร์วิก", "a b.c$d"}) {
    const std::string id = application_id_for(bundle, "/tmp/folder");
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << bundle << " -> " << id;
  }
  const std::string long_bundle(300, 'a');
  const std::string id = application_id_for(long_bundle + ".b", "/tmp/folder");
  EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
}

}  // namespace
}  // namespace zorvik::shell
