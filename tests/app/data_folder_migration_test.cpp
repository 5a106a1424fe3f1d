/*
 * Runs the move of a former data folder to its current name against real files in temporary
 * folders. The migration builds a staging folder beside the old one, re-points JSON strings that
 * name the old folder, adds a marker file and then renames the staging into place. OldFolder
 * supplies the starting tree, and the tests compare the new tree, the marker and the reported line
 * with it. The path rewriting that the migration relies on is also tested alone, with Windows
 * paths that could not be created here.
 */
#include "app/data_folder_migration.hpp"
#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"
#include "storage/json_repoint.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;
using storage::path_prefix_variants;
using storage::rewrite_json_paths;
using testing::read_file;
using testing::ScopedTempFolder;
using testing::write_file;

// Equal inode numbers show that two names are hard links to one file, and different ones within a
// file system show a separate copy. lstat looks at the entry itself, so a symbolic link would not
// pass for its target.
ino_t inode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

TEST(JsonPathRewrite, VariantsAndPrefixMatching) {
  // The trailing backslash is dropped, and a second form with forward slashes is added because
  // stored paths may use either. A Unix path yields one form only, with all its trailing slashes
  // removed.
  const auto old_variants =
      path_prefix_variants(R"(C:\Users\a\AppData\Roaming\com.velquorin.rudiroviderad\)");
  const auto new_variants =
      path_prefix_variants(R"(C:\Users\a\AppData\Roaming\com.velquorin.zorvik)");
  ASSERT_EQ(old_variants,
            (std::vector<std::string>{R"(C:\Users\a\AppData\Roaming\com.velquorin.rudiroviderad)",
                                      "C:/Users/a/AppData/Roaming/com.velquorin.rudiroviderad"}));
  EXPECT_EQ(path_prefix_variants("/home/a/.local/share/x//"),
            std::vector<std::string>{"/home/a/.local/share/x"});

  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {R"(C:\Users\a\AppData\Roaming\com.velquorin.rudiroviderad\projects\p1\project.json)",
       R"(C:\Users\a\AppData\Roaming\com.velquorin.zorvik\projects\p1\project.json)"},
      {"C:/Users/a/AppData/Roaming/com.velquorin.rudiroviderad/x.png",
       "C:/Users/a/AppData/Roaming/com.velquorin.zorvik/x.png"},
      {R"(C:\Users\a\AppData\Roaming\com.velquorin.rudiroviderad)",
       R"(C:\Users\a\AppData\Roaming\com.velquorin.zorvik)"},
      {R"(C:\Users\a\AppData\Roaming\com.velquorin.rudiroviderad-backup)",
       R"(C:\Users\a\AppData\Roaming\com.velquorin.rudiroviderad-backup)"},
      {R"(c:\users\a\AppData\Roaming\com.velquorin.rudiroviderad\x)",
       R"(c:\users\a\AppData\Roaming\com.velquorin.rudiroviderad\x)"},
  };
  for (const auto& [in, out] : cases) {
    nlohmann::json value = {{"deep", {{"list", {1, in, nullptr}}}}, {"other", in}};
    // The return value must be true only if something changed, since the count of re-pointed files
    // depends on telling the two apart. The same string sits inside a nested array and at the top
    // level to show that the whole value is walked.
    EXPECT_EQ(rewrite_json_paths(value, old_variants, new_variants), in != out) << in;
    EXPECT_EQ(value["deep"]["list"][1], out);
    EXPECT_EQ(value["other"], out);
  }
}

// An old data folder as a former version left it.
struct OldFolder {
  // Members are initialised in this order and each path is built from the ones above it, so temp
  // must stay first.
  ScopedTempFolder temp;
  fs::path base = temp.path();
  fs::path old_folder = base / kFormerIdentifier;
  fs::path new_folder = base / kCurrentIdentifier;
  std::string old_text = old_folder.string();

  // Writes seven regular files, of which three get re-pointed: storage.json, project.json and
  // UPPER.JSON. The empty folder and the two links are not part of that count. old_text is pasted
  // into the JSON unescaped, which works as long as the temporary path has no quotes or
  // backslashes.
  OldFolder() {
    write_file(old_folder / "storage.json", R"({"projectsRoot":")" + old_text + R"(/projects"})");
    write_file(old_folder / "projects/p1/project.json", R"({"z":1,"a":{"poster":")" + old_text +
                                                            R"(/projects/p1/p.jpg","backup":")" +
                                                            old_text + R"(-backup/p.jpg"}})");
    write_file(old_folder / "projects/p1/UPPER.JSON", R"([")" + old_text + R"("])");
    write_file(old_folder / "projects/p1/plain.json", R"({ "b": 2,  "a": 1 })");
    write_file(old_folder / "broken.json", old_text + " is not JSON");
    write_file(old_folder / "bom.json", "\xEF\xBB\xBF[\"" + old_text + "\"]");
    write_file(old_folder / "projects/p1/media/clip.mp4", "video bytes");
    fs::create_directories(old_folder / "empty");
    fs::create_symlink(old_folder / "storage.json", old_folder / "link.json");
    fs::create_directory_symlink(old_folder / "projects", old_folder / "projects-link");
  }
};

TEST(DataFolderMigration, CopiesRepointsAndLeavesAMarker) {
  OldFolder old;
  const std::string old_plain = read_file(old.old_folder / "projects/p1/plain.json");

  const MigrationOutcome outcome = migrate_data_folder_in(old.base);

  ASSERT_EQ(outcome.kind, MigrationOutcome::Kind::migrated) << outcome.line;
  EXPECT_EQ(outcome.line, "zorvik: migrated 7 files (3 JSON re-pointed) from " + old.old_text);
  const std::string new_text = old.new_folder.string();
  EXPECT_EQ(read_file(old.new_folder / "storage.json"),
            "{\n  \"projectsRoot\": \"" + new_text + "/projects\"\n}");
  // A re-pointed file is written out again with two-space indentation and sorted keys, so `z`
  // before `a` in the source becomes `a` before `z` here. The `-backup` path still names the old
  // folder.
  EXPECT_EQ(read_file(old.new_folder / "projects/p1/project.json"),
            "{\n  \"a\": {\n    \"backup\": \"" + old.old_text + "-backup/p.jpg\",\n" +
                "    \"poster\": \"" + new_text + "/projects/p1/p.jpg\"\n  },\n  \"z\": 1\n}");
  EXPECT_EQ(read_file(old.new_folder / "projects/p1/UPPER.JSON"), "[\n  \"" + new_text + "\"\n]");
  // Nothing to re-point, not JSON, or refused by the reader: the bytes as they were.
  EXPECT_EQ(read_file(old.new_folder / "projects/p1/plain.json"), old_plain);
  EXPECT_EQ(read_file(old.new_folder / "broken.json"), old.old_text + " is not JSON");
  EXPECT_EQ(read_file(old.new_folder / "bom.json"), "\xEF\xBB\xBF[\"" + old.old_text + "\"]");
  // Media shares its content with the old folder; JSON files never do, so a later in-place
  // write into the new folder cannot reach the old one.
  EXPECT_EQ(inode(old.new_folder / "projects/p1/media/clip.mp4"),
            inode(old.old_folder / "projects/p1/media/clip.mp4"));
  EXPECT_NE(inode(old.new_folder / "projects/p1/plain.json"),
            inode(old.old_folder / "projects/p1/plain.json"));
  EXPECT_TRUE(fs::is_directory(old.new_folder / "empty"));
  // symlink_status does not follow links, so even a dangling link left in the new folder would be
  // found.
  EXPECT_FALSE(fs::exists(fs::symlink_status(old.new_folder / "link.json")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(old.new_folder / "projects-link")));
  EXPECT_FALSE(fs::exists(old.base / (std::string(kCurrentIdentifier) + kStagingSuffix)));

  // The old folder is only read.
  EXPECT_EQ(read_file(old.old_folder / "storage.json"),
            R"({"projectsRoot":")" + old.old_text + R"(/projects"})");

  const std::string marker_text = read_file(old.new_folder / kMigrationMarkerFile);
  EXPECT_NE(marker_text.back(), '\n');
  // ordered_json keeps the keys as they stand in the file; the plain json type would sort them and
  // hide a wrong order.
  const auto marker = nlohmann::ordered_json::parse(marker_text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : marker.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"at", "files", "from", "rewrittenJson"}));
  EXPECT_EQ(marker["files"], 7);
  EXPECT_EQ(marker["rewrittenJson"], 3);
  EXPECT_EQ(marker["from"], old.old_text);
  EXPECT_GT(marker["at"].get<std::uint64_t>(), 1'600'000'000u);
  EXPECT_EQ(marker_text, marker.dump(2));

  // Once done, later starts leave everything alone.
  EXPECT_EQ(migrate_data_folder_in(old.base).kind, MigrationOutcome::Kind::skipped);
}

TEST(DataFolderMigration, RunsOnlyIntoAnAbsentOrEmptyNewFolder) {
  {
    ScopedTempFolder base;
    EXPECT_EQ(migrate_data_folder_in(base.path()).line, "");  // no old folder at all
  }
  {
    OldFolder old;
    // One unrelated file is enough to make the new folder count as in use. The migration then
    // stays silent and creates no staging folder.
    write_file(old.new_folder / "channels.json", "[]");
    const MigrationOutcome outcome = migrate_data_folder_in(old.base);
    EXPECT_EQ(outcome.kind, MigrationOutcome::Kind::skipped);
    EXPECT_EQ(outcome.line, "");
    EXPECT_EQ(fs::directory_iterator(old.new_folder)->path().filename(), "channels.json");
    EXPECT_FALSE(fs::exists(old.base / (std::string(kCurrentIdentifier) + kStagingSuffix)));
  }
  {
    OldFolder old;
    // An empty new folder does not block the migration, although the final rename has to take its
    // place.
    fs::create_directory(old.new_folder);
    EXPECT_EQ(migrate_data_folder_in(old.base).kind, MigrationOutcome::Kind::migrated);
    EXPECT_TRUE(fs::exists(old.new_folder / kMigrationMarkerFile));
  }
}

TEST(DataFolderMigration, AFailedFinalRenameLeavesTheStagingForTheNextStart) {
  OldFolder old;
  const fs::path staging = old.base / (std::string(kCurrentIdentifier) + kStagingSuffix);
  MigrationSteps refusing;
  // Replaces just the last step, so the copying and the marker are real and only the move into
  // place fails.
  refusing.rename_into_place = [](const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::device_or_resource_busy);
  };

  const MigrationOutcome outcome = migrate_data_folder_in(old.base, refusing);

  EXPECT_EQ(outcome.kind, MigrationOutcome::Kind::failed);
  EXPECT_EQ(outcome.line, "zorvik: could not migrate " + old.old_text + " → " +
                              old.new_folder.string() + ": " +
                              std::make_error_code(std::errc::device_or_resource_busy).message());
  EXPECT_FALSE(fs::exists(old.new_folder));
  // The marker is written before the rename, so a new folder that appears through it is already
  // complete.
  EXPECT_TRUE(fs::exists(staging / kMigrationMarkerFile));
  // This stray file must vanish on the next run: the leftover staging is not reused as it stands,
  // and the count is again seven.
  write_file(staging / "left-by-the-crash", "x");

  const MigrationOutcome next = migrate_data_folder_in(old.base);

  EXPECT_EQ(next.kind, MigrationOutcome::Kind::migrated) << next.line;
  EXPECT_EQ(next.files, 7u);
  EXPECT_FALSE(fs::exists(old.new_folder / "left-by-the-crash"));
  EXPECT_FALSE(fs::exists(staging));
}

TEST(DataFolderMigration, AJsonFileOverTheLimitIsCarriedAsItIs) {
  ScopedTempFolder temp;
  const fs::path old_folder = temp.path() / kFormerIdentifier;
  // Valid JSON that names the old folder: only its size keeps it from being re-pointed.
  std::string big = "\"" + old_folder.string() + "\"";
  // Trailing spaces are legal JSON whitespace, so the text stays valid while its size ends one
  // byte over the limit.
  big.resize(kMaxRepointedJsonBytes + 1, ' ');
  write_file(old_folder / "big.json", big);

  const MigrationOutcome outcome = migrate_data_folder_in(temp.path());

  ASSERT_EQ(outcome.kind, MigrationOutcome::Kind::migrated) << outcome.line;
  EXPECT_EQ(outcome.files, 1u);
  EXPECT_EQ(outcome.rewritten_json, 0u);
  const fs::path carried = temp.path() / kCurrentIdentifier / "big.json";
  EXPECT_EQ(fs::file_size(carried), kMaxRepointedJsonBytes + 1);
  // The extra 2 covers the quotes around the path.
  EXPECT_EQ(read_file(carried).substr(0, old_folder.string().size() + 2),
            "\"" + old_folder.string() + "\"");
}

}  // namespace
}  // namespace zorvik::app
