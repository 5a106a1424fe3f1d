// One `project.json` per project folder under the projects root and one `channels.json` in
// the data folder, each in its envelope. The back end never looks inside the documents.
#pragma once

#include "core/record.hpp"
#include "storage/paths.hpp"
#include "store/envelope.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::store {

using storage::TextStatus;

using storage::kProjectFile;  // storage knows it too: a folder holding it is a project
inline constexpr char kChannelsFile[] = "channels.json";
// Reached by the listing before it reads each project's document (`core/test_point.hpp`): a test
// holds a listing there while other work goes on.
inline constexpr std::string_view kProjectListReadPoint = "project-list-read";
inline constexpr char kProjectKind[] = "project";
inline constexpr char kChannelsKind[] = "channels";

// The replies, each written by its table in its members' order. Those that carry a document go
// out as text written straight from it (`core::record::write_text`).
struct ProjectEntry {
  std::string id;
  std::string dir;
  std::uint32_t schema_version = 0;
  std::uint64_t saved_at = 0;
  nlohmann::json data;
  static const core::record::Table& fields();
};

struct ProjectLoadError {
  std::string id;
  std::string message;
  static const core::record::Table& fields();
};

struct ProjectList {
  std::vector<ProjectEntry> projects;  // newest first, then by id
  std::vector<ProjectLoadError> errors;
  static const core::record::Table& fields();
};

struct ProjectSaveReply {
  std::string id;
  std::string dir;
  std::uint64_t saved_at = 0;
  static const core::record::Table& fields();
};

struct ChannelsDocument {
  std::uint32_t schema_version = 0;
  std::uint64_t saved_at = 0;
  nlohmann::json data;
  static const core::record::Table& fields();
};

struct StoreInfo {
  std::string root;  // the data folder
  std::uint32_t envelope_version = kEnvelopeVersion;
  static const core::record::Table& fields();
};

// "รหัสโปรเจกต์ไม่ถูกต้อง: {}" naming the rejected text.
TextStatus validate_project_id(std::string_view id);

// Creates `<root>/<id>/media` with every missing folder and answers `<root>/<id>`.
TextResult<std::filesystem::path> ensure_project_dir(const std::filesystem::path& root,
                                                     std::string_view id);

ProjectEntry project_list_entry(const std::filesystem::path& root, std::string_view id,
                                StoreEnvelope envelope);

// Every project with a readable `project.json` under `root`; unreadable ones go to `errors`.
ProjectList list_projects(const std::filesystem::path& root);

// The same listing as the text of its `ProjectList`, `write_text(list_projects(root))` byte for
// byte. Each document is written out as soon as it is read, so no more than one of them is
// held as a parsed value at a time.
std::string list_projects_json_text(const std::filesystem::path& root);

// The command bodies.
TextResult<StoreInfo> store_info();
TextResult<ProjectList> store_list_projects();
TextResult<std::string> store_list_projects_json_text();
TextResult<std::optional<ProjectEntry>> store_read_project(std::string_view id);
TextResult<ProjectSaveReply> store_write_project(std::string_view id, std::uint32_t schema_version,
                                                 nlohmann::json data);
TextResult<std::string> store_project_dir(std::string_view id);
TextResult<std::optional<ChannelsDocument>> store_read_channels();
TextResult<std::uint64_t> store_write_channels(std::uint32_t schema_version, nlohmann::json data);

}  // namespace zorvik::store
