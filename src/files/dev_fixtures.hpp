// Developer fixtures: with the override DEV_FIXTURES set to exactly "1", a ready transcript
// lying beside a source file (clip.mp4.transcript.json or clip.transcript.json) becomes that
// source's `transcript.json`, so the front end can be worked on without real transcription.
#pragma once

#include "core/record.hpp"
#include "files/path_guard.hpp"

#include <string_view>

namespace zorvik::files {

// Read at every call, never cached.
bool dev_fixtures_enabled();

struct DevFlags {
  bool fixtures = false;
  bool stub_llm = false;  // no stub model exists in this program; always false
  static const core::record::Table& fields();
};

DevFlags files_dev_flags();

// True when a transcript was written from a fixture. False, without looking further, when the
// switch is off, there is no fixture, or the source already has a transcript that did not come
// from a fixture.
TextResult<bool> files_dev_transcript(std::string_view project_dir, std::string_view hash,
                                      std::string_view source_path);

}  // namespace zorvik::files
