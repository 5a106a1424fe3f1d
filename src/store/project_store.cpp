#include "store/project_store.hpp"

#include "core/test_point.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_flag.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/project_folders.hpp"
#include "store/store_errors.hpp"

#include <algorithm>

namespace zorvik::store {

nlohmann::ordered_json to_json(const ProjectEntry& entry) {
  nlohmann::ordered_json out;
  out["id"] = entry.id;
  out["dir"] = entry.dir;
  out["schemaVersion"] = entry.schema_version;
  out["savedAt"] = entry.saved_at;
  out["data"] = entry.data;
  return out;
}

nlohmann::ordered_json to_json(const ProjectList& list) {
  nlohmann::ordered_json projects = nlohmann::ordered_json::array();
  for (const auto& entry : list.projects) {
    projects.push_back(to_json(entry));
  }
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  for (const auto& error : list.errors) {
    nlohmann::ordered_json item;
    item["id"] = error.id;
    item["message"] = error.message;
    errors.push_back(std::move(item));
  }
  nlohmann::ordered_json out;
  out["projects"] = std::move(projects);
  out["errors"] = std::move(errors);
  return out;
}

nlohmann::ordered_json to_json(const ProjectSaveReply& reply) {
  nlohmann::ordered_json out;
  out["id"] = reply.id;
  out["dir"] = reply.dir;
  out["savedAt"] = reply.saved_at;
  return out;
}

nlohmann::ordered_json to_json(const ChannelsDocument& document) {
  nlohmann::ordered_json out;
  out["schemaVersion"] = document.schema_version;
  out["savedAt"] = document.saved_at;
  out["data"] = document.data;
  return out;
}

nlohmann::ordered_json to_json(const StoreInfo& info) {
  nlohmann::ordered_json out;
  out["root"] = info.root;
  out["envelopeVersion"] = info.envelope_version;
  return out;
}

TextStatus validate_project_id(std::string_view id) {
  if (!storage::is_project_id(id)) {
    return std::unexpected(bad_project_id_text(id));
  }
  return {};
}

TextResult<std::filesystem::path> ensure_project_dir(const std::filesystem::path& root,
                                                     std::string_view id) {
  if (auto valid = validate_project_id(id); !valid) {
    return std::unexpected(valid.error());
  }
  const auto folder = root / id;
  if (const auto error = storage::create_folder_all(folder / kMediaFolder)) {
    return std::unexpected(project_folder_failed_text(error.message()));
  }
  return folder;
}

ProjectEntry project_list_entry(const std::filesystem::path& root, std::string_view id,
                                StoreEnvelope envelope) {
  return ProjectEntry{.id = std::string(id),
                      .dir = storage::path_text(root / id),
                      .schema_version = envelope.schema_version,
                      .saved_at = envelope.saved_at,
                      .data = std::move(envelope.data)};
}

namespace {

// Appends the compact JSON text of `value`, written as `value.dump()` writes it.
void append_json(std::string& out, const nlohmann::json& value) {
  nlohmann::detail::serializer<nlohmann::json> writer(
      nlohmann::detail::output_adapter<char, std::string>(out), ' ');
  writer.dump(value, false, false, 0);
}

// A record's compact JSON text, appended to `out` member by member in the record's declared
// order.
class RecordText {
 public:
  explicit RecordText(std::string& out) : out_(out), start_(out.size()) { out_ += '{'; }
  RecordText& member(std::string_view key, const nlohmann::json& value) {
    out_ += out_.size() == start_ + 1 ? "\"" : ",\"";
    out_ += key;
    out_ += "\":";
    append_json(out_, value);
    return *this;
  }
  void finish() { out_ += '}'; }

 private:
  std::string& out_;
  std::size_t start_;
};

void append_entry(std::string& out, const ProjectEntry& entry) {
  RecordText(out)
      .member("id", entry.id)
      .member("dir", entry.dir)
      .member("schemaVersion", entry.schema_version)
      .member("savedAt", entry.saved_at)
      .member("data", entry.data)
      .finish();
}

// Room left at the end of a large reply, so that a transport can wrap it where it lies.
constexpr std::size_t kReplyRoom = 64;

// The listing's order: newest first, then by id in byte order.
bool listed_before(std::uint64_t saved_at, std::string_view id, std::uint64_t other_saved_at,
                   std::string_view other_id) {
  if (saved_at != other_saved_at) {
    return saved_at > other_saved_at;
  }
  return id < other_id;
}

// Reads each project folder's `project.json` under `root` in the order the file system lists
// them: `found(name, envelope)` for a document, `failed(name, text)` for one that cannot be read.
// Folders without the file are skipped.
template <typename Found, typename Failed>
void walk_projects(const std::filesystem::path& root, Found&& found, Failed&& failed) {
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec) {
    return;
  }
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      break;
    }
    const std::string name = it->path().filename().native();
    if (!storage::is_project_id(name)) {
      continue;
    }
    std::error_code type_error;
    if (!it->is_directory(type_error) || type_error) {
      continue;  // a link counts when it leads to a folder
    }
    core::test_point(kProjectListReadPoint);
    auto envelope = store_read_envelope(it->path() / kProjectFile, kProjectKind);
    if (!envelope) {
      failed(name, std::move(envelope.error()));
    } else if (*envelope) {
      found(name, std::move(**envelope));
    }
  }
}

}  // namespace

std::string to_json_text(const ProjectEntry& entry) {
  std::string out;
  append_entry(out, entry);
  return out;
}

std::string to_json_text(const ChannelsDocument& document) {
  std::string out;
  RecordText(out)
      .member("schemaVersion", document.schema_version)
      .member("savedAt", document.saved_at)
      .member("data", document.data)
      .finish();
  return out;
}

ProjectList list_projects(const std::filesystem::path& root) {
  ProjectList list;
  walk_projects(
      root,
      [&](const std::string& name, StoreEnvelope envelope) {
        list.projects.push_back(project_list_entry(root, name, std::move(envelope)));
      },
      [&](const std::string& name, std::string message) {
        list.errors.push_back({.id = name, .message = std::move(message)});
      });
  std::ranges::stable_sort(list.projects, [](const ProjectEntry& a, const ProjectEntry& b) {
    return listed_before(a.saved_at, a.id, b.saved_at, b.id);
  });
  return list;
}

std::string list_projects_json_text(const std::filesystem::path& root) {
  struct Written {
    std::uint64_t saved_at = 0;
    std::string id;
    std::size_t offset = 0;  // of the entry's text in `entries`
    std::size_t size = 0;
  };
  std::vector<Written> projects;
  // Every entry's text in the order read, in one buffer: the reply is then held twice at most
  // while it is put in order, and once when this returns.
  std::string entries;
  std::string errors;
  walk_projects(
      root,
      [&](const std::string& name, StoreEnvelope envelope) {
        const auto entry = project_list_entry(root, name, std::move(envelope));
        const std::size_t offset = entries.size();
        append_entry(entries, entry);
        projects.push_back({entry.saved_at, entry.id, offset, entries.size() - offset});
      },
      [&](const std::string& name, const std::string& message) {
        errors += errors.empty() ? "" : ",";
        RecordText(errors).member("id", name).member("message", message).finish();
      });
  std::ranges::stable_sort(projects, [](const Written& a, const Written& b) {
    return listed_before(a.saved_at, a.id, b.saved_at, b.id);
  });
  std::string out;
  out.reserve(entries.size() + projects.size() + errors.size() + kReplyRoom);
  out += R"({"projects":[)";
  for (const auto& project : projects) {
    out += out.back() == '[' ? "" : ",";
    out.append(entries, project.offset, project.size);
  }
  out += R"(],"errors":[)";
  out += errors;
  out += "]}";
  return out;
}

namespace {

// The project's folder, created when missing, for a command that writes into it; refused while
// the storage moves. The hold keeps a move from starting until the write is over.
struct WritableProject {
  storage::ProjectWriteHold hold;
  std::filesystem::path folder;
};

TextResult<WritableProject> writable_project_dir(std::string_view id) {
  auto hold = storage::hold_project_writes();
  if (!hold) {
    return std::unexpected(std::move(hold.error()));
  }
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  auto folder = ensure_project_dir(*root, id);
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  return WritableProject{.hold = std::move(*hold), .folder = std::move(*folder)};
}

}  // namespace

TextResult<StoreInfo> store_info() {
  auto data_dir = storage::resolve_app_data_dir();
  if (!data_dir) {
    return std::unexpected(data_dir.error());
  }
  return StoreInfo{.root = storage::path_text(*data_dir)};
}

TextResult<ProjectList> store_list_projects() {
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  return list_projects(*root);
}

TextResult<std::string> store_list_projects_json_text() {
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  return list_projects_json_text(*root);
}

TextResult<std::optional<ProjectEntry>> store_read_project(std::string_view id) {
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  if (auto valid = validate_project_id(id); !valid) {
    return std::unexpected(valid.error());
  }
  auto envelope = store_read_envelope(*root / id / kProjectFile, kProjectKind);
  if (!envelope) {
    return std::unexpected(envelope.error());
  }
  if (!*envelope) {
    return std::optional<ProjectEntry>();
  }
  return project_list_entry(*root, id, std::move(**envelope));
}

TextResult<ProjectSaveReply> store_write_project(std::string_view id, std::uint32_t schema_version,
                                                 nlohmann::json data) {
  auto project = writable_project_dir(id);
  if (!project) {
    return std::unexpected(project.error());
  }
  core::test_point(storage::kProjectWritePoint);
  auto saved_at = store_write_envelope(project->folder / kProjectFile, kProjectKind, schema_version,
                                       std::move(data));
  if (!saved_at) {
    return std::unexpected(saved_at.error());
  }
  return ProjectSaveReply{
      .id = std::string(id), .dir = storage::path_text(project->folder), .saved_at = *saved_at};
}

TextResult<std::string> store_project_dir(std::string_view id) {
  auto project = writable_project_dir(id);
  if (!project) {
    return std::unexpected(project.error());
  }
  return storage::path_text(project->folder);
}

TextResult<std::optional<ChannelsDocument>> store_read_channels() {
  auto data_dir = storage::resolve_app_data_dir();
  if (!data_dir) {
    return std::unexpected(data_dir.error());
  }
  auto envelope = store_read_envelope(*data_dir / kChannelsFile, kChannelsKind);
  if (!envelope) {
    return std::unexpected(envelope.error());
  }
  if (!*envelope) {
    return std::optional<ChannelsDocument>();
  }
  return ChannelsDocument{.schema_version = (*envelope)->schema_version,
                          .saved_at = (*envelope)->saved_at,
                          .data = std::move((*envelope)->data)};
}

TextResult<std::uint64_t> store_write_channels(std::uint32_t schema_version, nlohmann::json data) {
  auto data_dir = storage::resolve_app_data_dir();
  if (!data_dir) {
    return std::unexpected(data_dir.error());
  }
  return store_write_envelope(*data_dir / kChannelsFile, kChannelsKind, schema_version,
                              std::move(data));
}

}  // namespace zorvik::store
