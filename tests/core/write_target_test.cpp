// The one rule for a write at a path the page names: a save dialog's answer, or inside the
// project the command works in, as the real folders resolve.
#include "core/write_target.hpp"

#include "core/dialog_paths.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;

TEST(WriteTarget, ASaveDialogsAnswerOrAPlaceInsideTheProject) {
  forget_dialog_paths_for_testing();
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path base = fs::canonical(temp.path());
  const fs::path project = base / "projects" / "p1";
  fs::create_directories(project / "render");
  fs::create_directories(base / "outside");
  fs::create_symlink(base / "outside", project / "render" / "link");
  record_dialog_paths(std::vector<std::string>{(base / "outside" / "saved.xml").string(),
                                               (base / "picked" / "a.xml").string()},
                      DialogKind::saved);
  record_dialog_paths(std::vector<std::string>{(base / "outside" / "opened.xml").string(),
                                               (base / "outside").string()},
                      DialogKind::opened);

  const struct {
    fs::path target;
    bool with_project;
    bool allowed;
  } cases[] = {
      {base / "outside" / "saved.xml", false, true},
      {base / "outside" / "." / "saved.xml", false, true},
      {base / "outside" / "opened.xml", false, false},  // an open dialog's answer
      {base / "outside" / "other.xml", true, false},
      {"saved.xml", false, false},
      // ".." after a link is resolved past the link: never compared lexically.
      {base / "picked" / "x" / ".." / "a.xml", false, false},
      {project / "render" / "out.mp4", true, true},
      {project / "render" / "v2" / "deep" / "out.mp4", true, true},  // folders still to be made
      {project / "out.mp4", true, true},
      {project / "render" / "out.mp4", false, false},  // no project: only a dialog's answer
      {project / "render" / "link" / "out.mp4", true, false},
      {project / "render" / ".." / ".." / "p2" / "out.mp4", true, false},
      {project, true, false},  // the project folder itself is no file to write
      {base / "projects" / "p10" / "out.mp4", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        write_target_allowed(c.target, c.with_project ? std::optional(project) : std::nullopt),
        c.allowed)
        << c.target;
  }

  EXPECT_TRUE(write_folder_allowed(base / "outside"));
  EXPECT_TRUE(write_folder_allowed(base / "outside" / ""));
  EXPECT_FALSE(write_folder_allowed(base / "picked"));
  EXPECT_FALSE(write_folder_allowed(base / "outside" / "x" / ".."));
  EXPECT_FALSE(write_folder_allowed(base / "outside" / "saved.xml" / ".."));
  forget_dialog_paths_for_testing();
}

}  // namespace
}  // namespace zorvik::core
