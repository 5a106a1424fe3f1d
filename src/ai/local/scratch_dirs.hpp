// The private scratch folder of the local agents under the system's temporary folder:
// "zorvik-local-ai" (the consoles' scripts, exit and log files), its "prompts" (one system prompt
// file per Claude Code run) and its "work", where every agent command gets a fresh folder of its
// own as its current folder. The temporary folder is shared with other users, so each of our
// folders is made with mode 0700, must be a real folder (never a link) owned by us, and loses any
// access that others were given.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/temp_folder.hpp"

#include <filesystem>

namespace zorvik::ai::local {

// The temporary folder joined with "zorvik-local-ai".
std::filesystem::path local_ai_work_dir();

// Makes `folder` (its parent must exist) or checks the one there: a folder, not a link, ours,
// then mode 0700. The error is the system's.
std::error_code ensure_private_dir(const std::filesystem::path& folder);

// The folders of one agent command. The run folder is removed, with what the agent left in it,
// when this is dropped.
struct ScratchFolders {
  std::filesystem::path base;
  std::filesystem::path prompts;
  core::TempFolder run;  // the agent's current folder

  const std::filesystem::path& work() const { return run.path(); }
};

// Creates the scratch folders and a fresh, empty run folder in "work"; removes the run folders
// that processes no longer running left behind. `internal` "สร้างโฟลเดอร์ชั่วคราวไม่ได้ (…)" when
// a folder cannot be made or is not ours.
aicore::AiKindResult<ScratchFolders> prepare_local_ai_dirs();

}  // namespace zorvik::ai::local
