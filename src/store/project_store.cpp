#include "store/project_store.hpp"

#include "core/test_point.hpp"
#include "core/try.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_flag.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/page_buffer.hpp"
#include "store/project_folders.hpp"
#include "store/store_errors.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zorvik::store {

const core::record::Table& ProjectEntry::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProjectEntry::id>("id"),
      record::written<&ProjectEntry::dir>("dir"),
      record::written<&ProjectEntry::schema_version>("schemaVersion"),
      record::written<&ProjectEntry::saved_at>("savedAt"),
      record::written<&ProjectEntry::data>("data"),
  };
  static constexpr record::Table kTable{"ProjectEntry", kFields};
  return kTable;
}

const core::record::Table& ProjectLoadError::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProjectLoadError::id>("id"),
      record::written<&ProjectLoadError::message>("message"),
  };
  static constexpr record::Table kTable{"ProjectLoadError", kFields};
  return kTable;
}

const core::record::Table& ProjectList::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProjectList::projects>("projects"),
      record::written<&ProjectList::errors>("errors"),
  };
  static constexpr record::Table kTable{"ProjectList", kFields};
  return kTable;
}

const core::record::Table& ProjectSaveReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProjectSaveReply::id>("id"),
      record::written<&ProjectSaveReply::dir>("dir"),
      record::written<&ProjectSaveReply::saved_at>("savedAt"),
  };
  static constexpr record::Table kTable{"ProjectSaveReply", kFields};
  return kTable;
}

const core::record::Table& ChannelsDocument::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ChannelsDocument::schema_version>("schemaVersion"),
      record::written<&ChannelsDocument::saved_at>("savedAt"),
      record::written<&ChannelsDocument::data>("data"),
  };
  static constexpr record::Table kTable{"ChannelsDocument", kFields};
  return kTable;
}

const core::record::Table& StoreInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StoreInfo::root>("root"),
      record::written<&StoreInfo::envelope_version>("envelopeVersion"),
  };
  static constexpr record::Table kTable{"StoreInfo", kFields};
  return kTable;
}

TextStatus validate_project_id(std::string_view id) {
  if (!storage::is_project_id(id)) {
    return std::unexpected(bad_project_id_text(id));
  }
  return {};
}

namespace {

// The entry itself is a link (not followed), whatever it leads to.
bool is_link(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

TextResult<std::filesystem::path> ensure_project_dir(const std::filesystem::path& root,
                                                     std::string_view id) {
  TRY(validate_project_id(id));
  const auto folder = root / id;
  if (is_link(folder)) {
    return std::unexpected(project_folder_link_text(storage::path_text(folder)));
  }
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
      continue;
    }
    // A link to a folder is no project of this root: it is named, and nothing is read through it.
    if (it->is_symlink(type_error)) {
      failed(name, project_folder_link_text(storage::path_text(it->path())));
      continue;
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
  // Every entry's text in the order read, in pages that go back to the system as the reply takes
  // them in listing order: the text is held about once, never as a second ordered copy.
  PageBuffer entries;
  std::string entry_text;  // one entry at a time, its room kept from one to the next
  std::string errors;
  walk_projects(
      root,
      [&](const std::string& name, StoreEnvelope envelope) {
        const auto entry = project_list_entry(root, name, std::move(envelope));
        entry_text.clear();
        core::record::append_text(entry_text, entry);
        projects.push_back({entry.saved_at, entry.id, entries.size(), entry_text.size()});
        entries.append(entry_text);
      },
      [&](const std::string& name, std::string message) {
        errors += errors.empty() ? "" : ",";
        core::record::append_text(errors,
                                  ProjectLoadError{.id = name, .message = std::move(message)});
      });
  entry_text = std::string();
  std::ranges::stable_sort(projects, [](const Written& a, const Written& b) {
    return listed_before(a.saved_at, a.id, b.saved_at, b.id);
  });
  // `ProjectList`'s text, its members in the order of its table (the store's reply tests hold
  // the two to the same bytes), around the entries now in listing order.
  std::string out;
  out.reserve(entries.size() + projects.size() + errors.size() + kReplyRoom);
  out += R"({"projects":[)";
  for (const auto& project : projects) {
    out += out.back() == '[' ? "" : ",";
    out.append(entries.view(project.offset, project.size));
    entries.release(project.offset, project.size);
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
  bool created = false;  // this call made the project's folder

  // A new project whose first write failed (a full disk, a document too large) leaves nothing:
  // the folders this call made go again, each only while empty.
  void undo_creation() const {
    if (created) {
      ::rmdir((folder / kMediaFolder).c_str());
      ::rmdir(folder.c_str());
    }
  }
};

TextResult<WritableProject> writable_project_dir(std::string_view id) {
  auto hold = TRY(storage::hold_project_writes());
  auto root = TRY(storage::projects_root());
  const bool existed = storage::is_project_id(id) && storage::exists_no_follow(root / id);
  auto folder = TRY(ensure_project_dir(root, id));
  return WritableProject{.hold = std::move(hold), .folder = std::move(folder), .created = !existed};
}

}  // namespace

TextResult<StoreInfo> store_info() {
  auto data_dir = TRY(storage::resolve_app_data_dir());
  return StoreInfo{.root = storage::path_text(data_dir)};
}

TextResult<ProjectList> store_list_projects() {
  auto root = TRY(storage::projects_root());
  return list_projects(root);
}

TextResult<std::string> store_list_projects_json_text() {
  auto root = TRY(storage::projects_root());
  return list_projects_json_text(root);
}

TextResult<std::optional<ProjectEntry>> store_read_project(std::string_view id) {
  auto root = TRY(storage::projects_root());
  TRY(validate_project_id(id));
  if (is_link(root / id)) {
    return std::unexpected(project_folder_link_text(storage::path_text(root / id)));
  }
  auto envelope = TRY(store_read_envelope(root / id / kProjectFile, kProjectKind));
  if (!envelope) {
    return std::optional<ProjectEntry>();
  }
  return project_list_entry(root, id, std::move(*envelope));
}

TextResult<ProjectSaveReply> store_write_project(std::string_view id, std::uint32_t schema_version,
                                                 nlohmann::json data) {
  auto project = TRY(writable_project_dir(id));
  core::test_point(storage::kProjectWritePoint);
  auto saved_at = store_write_envelope(project.folder / kProjectFile, kProjectKind, schema_version,
                                       std::move(data));
  if (!saved_at) {
    project.undo_creation();
    return std::unexpected(saved_at.error());
  }
  return ProjectSaveReply{
      .id = std::string(id), .dir = storage::path_text(project.folder), .saved_at = *saved_at};
}

TextResult<std::string> store_project_dir(std::string_view id) {
  auto project = TRY(writable_project_dir(id));
  return storage::path_text(project.folder);
}

TextResult<std::optional<ChannelsDocument>> store_read_channels() {
  auto data_dir = TRY(storage::resolve_app_data_dir());
  auto envelope = TRY(store_read_envelope(data_dir / kChannelsFile, kChannelsKind));
  if (!envelope) {
    return std::optional<ChannelsDocument>();
  }
  return ChannelsDocument{.schema_version = envelope->schema_version,
                          .saved_at = envelope->saved_at,
                          .data = std::move(envelope->data)};
}

TextResult<std::uint64_t> store_write_channels(std::uint32_t schema_version, nlohmann::json data) {
  auto data_dir = TRY(storage::resolve_app_data_dir());
  return store_write_envelope(data_dir / kChannelsFile, kChannelsKind, schema_version,
                              std::move(data));
}

}  // namespace zorvik::store
