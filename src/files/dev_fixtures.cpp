#include "files/dev_fixtures.hpp"

#include "core/env.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "files/file_errors.hpp"
#include "files/project_files.hpp"
#include "files/transcript.hpp"
#include "files/write_beneath.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace zorvik::files {
namespace {

bool is_content_hash(std::string_view hash) {
  return hash.size() == 32 && std::ranges::all_of(hash, [](char ch) {
           return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
         });
}

std::string join_word_texts(const std::vector<Word>& words) {
  std::string text;
  for (const auto& word : words) {
    if (word.type != "audio_event") {
      text += word.text;
    }
  }
  return text;
}

// The values an object fixture may give beside its words. A value of another type counts as
// absent: a fixture is a developer's hand-made file, and what it leaves out is made from its
// words.
struct FixtureValues {
  std::optional<std::string> language;  // "th" when none
  std::optional<double> duration;       // the last word's end when none
  std::optional<std::string> text;      // the words' texts joined when none
  static const core::record::Table& fields();
};

const core::record::Table& FixtureValues::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&FixtureValues::language, record::read_or_none<std::string>>("language"),
      record::optional<&FixtureValues::duration, record::read_or_none<double>>("duration"),
      record::optional<&FixtureValues::text, record::read_or_none<std::string>>("text"),
  };
  static constexpr record::Table kTable{"FixtureValues", kFields};
  return kTable;
}

// What decides whether a stored transcript may be replaced: its model.
struct StoredModel {
  std::optional<std::string> model;  // none, or not a text: not a fixture's
  static const core::record::Table& fields();
};

const core::record::Table& StoredModel::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&StoredModel::model, record::read_or_none<std::string>>("model"),
  };
  static constexpr record::Table kTable{"StoredModel", kFields};
  return kTable;
}

Transcript fixture_transcript(const nlohmann::json& fixture, std::vector<Word> words) {
  // A bare list of words gives nothing but them; an object's values are all optional, so its
  // table always reads it.
  const FixtureValues values =
      fixture.is_object() ? core::record::read<FixtureValues>(fixture).value_or(FixtureValues{})
                          : FixtureValues{};
  Transcript transcript;
  transcript.model = "fixture";
  transcript.language = values.language.value_or("th");
  if (values.duration) {
    transcript.duration = *values.duration;
  } else {
    for (const auto& word : words) {
      transcript.duration = std::max(transcript.duration, word.end);
    }
  }
  transcript.text = values.text ? *values.text : join_word_texts(words);
  transcript.words = std::move(words);
  return transcript;
}

bool is_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::filesystem::path> find_fixture(std::string_view source_path) {
  const std::filesystem::path appended(core::utf8_lossy(source_path) + ".transcript.json");
  if (is_file(appended)) {
    return appended;
  }
  auto replaced = std::filesystem::path(source_path);
  replaced.replace_extension("transcript.json");
  if (is_file(replaced)) {
    return replaced;
  }
  return std::nullopt;
}

// A transcript that real transcription wrote is the user's work: only one that came from a
// fixture, or none at all, may be replaced.
bool may_replace(const std::filesystem::path& target) {
  const auto text = core::read_file(target, kMaxTranscriptFileBytes);
  if (!text || !core::is_valid_utf8(*text)) {
    return true;
  }
  const auto parsed = core::parse_json(*text);
  if (!parsed) {
    return false;
  }
  const auto stored = core::record::read<StoredModel>(*parsed);
  return stored && stored->model == "fixture";
}

}  // namespace

bool dev_fixtures_enabled() {
  return core::env_override_utf8("DEV_FIXTURES") == "1";
}

const core::record::Table& DevFlags::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DevFlags::fixtures>("fixtures"),
      record::written<&DevFlags::stub_llm>("stubLlm"),
  };
  static constexpr record::Table kTable{"DevFlags", kFields};
  return kTable;
}

DevFlags files_dev_flags() {
  return {.fixtures = dev_fixtures_enabled(), .stub_llm = false};
}

TextResult<bool> files_dev_transcript(std::string_view project_dir, std::string_view hash,
                                      std::string_view source_path) {
  if (!dev_fixtures_enabled()) {
    return false;
  }
  auto in_use = TRY(resolve_in_project(project_dir));
  const auto& project = in_use.folder;
  if (!is_content_hash(hash)) {
    return std::unexpected(std::string(kBadSourceHash));
  }
  const auto fixture_path = find_fixture(source_path);
  if (!fixture_path) {
    return false;
  }
  const auto media_folder = project / "media" / hash;
  std::error_code ec;
  if (!std::filesystem::is_directory(media_folder, ec)) {
    return std::unexpected(std::string(kSourceNotImported));
  }
  const auto target = media_folder / kTranscriptFileName;
  if (!may_replace(target)) {
    return false;
  }
  // The developer's file beside the source, which may be a link like the source itself.
  const auto text = core::read_file(*fixture_path, kMaxTranscriptFileBytes, core::LastLink::follow);
  if (!text) {
    return std::unexpected(fixture_unreadable_text(text.error().message()));
  }
  if (!core::is_valid_utf8(*text)) {
    return std::unexpected(fixture_unreadable_text("stream did not contain valid UTF-8"));
  }
  // A key given twice would leave it unclear which one the developer meant.
  const auto fixture = core::parse_json(*text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!fixture) {
    return std::unexpected(fmt::format("transcript fixture: {}", fixture.error()));
  }
  nlohmann::json words_value;  // null unless the fixture names its words
  if (fixture->is_array()) {
    words_value = *fixture;
  } else if (fixture->is_object()) {
    if (const auto it = fixture->find("words"); it != fixture->end()) {
      words_value = *it;
    }
  }
  auto words = core::record::message_of(core::record::list_of<Word>(words_value));
  if (!words) {
    return std::unexpected(fmt::format("transcript fixture words: {}", words.error()));
  }
  const auto transcript = fixture_transcript(*fixture, std::move(*words));
  TRY(write_file_beneath(project, std::filesystem::path("media") / hash / kTranscriptFileName,
                         transcript_json_text(transcript)));
  return true;
}

}  // namespace zorvik::files
