// The run's record of the paths the file dialogs returned, by kind of dialog.
#include "core/dialog_paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::core {
namespace {

TEST(DialogPaths, WhatADialogOfEachKindReturned) {
  // The record outlives a single test, so it is emptied first.
  forget_dialog_paths_for_testing();
  record_dialog_paths(std::vector<std::string>{"/home/u/logo.png", "relative.png", ""},
                      DialogKind::opened);
  record_dialog_paths(std::vector<std::string>{"/home/u/out/"}, DialogKind::saved);

  EXPECT_TRUE(dialog_returned("/home/u/logo.png", DialogKind::opened));
  // Matching works on the normalized path: dropping "." and "x/.." gives /home/u/logo.png.
  EXPECT_TRUE(dialog_returned("/home/u/./x/../logo.png", DialogKind::opened));
  EXPECT_FALSE(dialog_returned("/home/u/logo.png", DialogKind::saved));
  EXPECT_FALSE(dialog_returned("relative.png", DialogKind::opened));
  EXPECT_FALSE(dialog_returned("/home/u/other.png", DialogKind::opened));
  // Recorded with a trailing slash and found without one.
  EXPECT_TRUE(dialog_returned("/home/u/out", DialogKind::saved));

  // Only the latest 4096 are kept.
  std::vector<std::string> many;
  // These 4096 paths fill the record, which pushes out logo.png from before. /p/0 is the oldest of
  // the batch and must still fit, so the two checks below pin the limit from both sides.
  for (int i = 0; i < 4096; ++i) {
    many.push_back("/p/" + std::to_string(i));
  }
  record_dialog_paths(many, DialogKind::opened);
  EXPECT_FALSE(dialog_returned("/home/u/logo.png", DialogKind::opened));
  EXPECT_TRUE(dialog_returned("/p/0", DialogKind::opened));
  forget_dialog_paths_for_testing();
  EXPECT_FALSE(dialog_returned("/p/0", DialogKind::opened));
}

}  // namespace
}  // namespace zorvik::core
