/*
 * Sorts the shared files a project names into a list to remove and a count of those still in use,
 * deleting nothing itself. The strings of the project's JSON become comparable keys, narrowed to
 * files in the shared folders. The same collecting and keying, run over the channels document and
 * the other projects, then builds the set of keys in use. Choosing starts only after every such
 * read has succeeded, so a failure part way leaves the removal list empty.
 */
#include "store/shared_media.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "storage/path_text.hpp"
#include "store/envelope.hpp"
#include "store/project_store.hpp"

#include <algorithm>
#include <set>
#include <system_error>

namespace zorvik::store {
namespace fs = std::filesystem;

std::optional<std::string> path_key(std::string_view text) {
  const std::string trimmed = core::trim_unicode(text);
  if (!trimmed.starts_with('/')) {
    return std::nullopt;
  }
  // The text is cut at each "/", and empty and "." pieces are dropped: "/a//./b/" gives "", "a",
  // "", ".", "b", "" and so the key "/a/b".
  std::string key;
  std::size_t start = 0;
  while (start <= trimmed.size()) {
    const auto end = std::min(trimmed.find('/', start), trimmed.size());
    const std::string_view name(trimmed.data() + start, end - start);
    if (name == "..") {
      return std::nullopt;
    }
    if (!name.empty() && name != ".") {
      key += '/';
      key += name;
    }
    start = end + 1;
  }
  // A text such as "/" or "/./" leaves no names and stands for the root.
  return key.empty() ? std::string("/") : key;
}

std::expected<std::vector<std::string>, std::string> collect_json_strings(const fs::path& file) {
  auto text = core::read_file(file, kMaxStoreFileBytes);
  if (!text) {
    const auto error = text.error();
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
      return std::vector<std::string>{};
    }
    return std::unexpected(error.message());
  }
  auto value = TRY(core::parse_json(*text));
  std::vector<std::string> strings;
  // An explicit stack, so deep nesting does not deepen the call stack. The pointers lead into
  // `value`, which must stay unchanged until the loop ends.
  std::vector<const nlohmann::json*> pending = {&value};
  while (!pending.empty()) {
    const auto* current = pending.back();
    pending.pop_back();
    if (current->is_string()) {
      strings.push_back(current->get<std::string>());
    } else if (current->is_structured()) {
      // Pushed in reverse so the strings come out in document order.
      for (auto it = current->crbegin(); it != current->crend(); ++it) {
        pending.push_back(&*it);
      }
    }
  }
  return strings;
}

SharedFileChoice choose_shared_files(const fs::path& data_dir, const fs::path& projects_root,
                                     std::string_view id) {
  SharedFileChoice choice;
  const auto named = collect_json_strings(projects_root / id / kProjectFile);
  if (!named) {
    return choice;
  }
  std::vector<std::string> folder_keys;
  for (const auto folder : kSharedMediaFolders) {
    if (auto key = path_key(storage::path_text(data_dir / folder))) {
      // The closing "/" keeps "/d/music" from matching "/d/musical/a.mp3". With "/d/music/a.mp3",
      // cutting off the folder's key leaves just "a.mp3".
      folder_keys.push_back(std::move(*key) + '/');
    }
  }
  std::vector<std::pair<std::string, fs::path>> candidates;  // key, path as the project names it
  for (const auto& text : *named) {
    auto key = path_key(text);
    if (!key) {
      continue;
    }
    const auto folder = std::ranges::find_if(
        folder_keys, [&](const std::string& folder_key) { return key->starts_with(folder_key); });
    if (folder == folder_keys.end()) {
      continue;
    }
    // Only a file directly in the shared folder: never one below it, nor the folder itself.
    const std::string_view name = std::string_view(*key).substr(folder->size());
    if (name.empty() || name.find('/') != std::string_view::npos) {
      continue;
    }
    // Two spellings of one path share a key, so the file is counted once, under the spelling met
    // first.
    if (std::ranges::none_of(candidates, [&](const auto& known) { return known.first == *key; })) {
      candidates.emplace_back(std::move(*key), fs::path(core::trim_unicode(text)));
    }
  }
  if (candidates.empty()) {
    return choice;
  }

  // When what another file names is unknown, every shared file may be in use.
  const auto keep_all = [&] {
    choice.kept = static_cast<std::uint32_t>(candidates.size());
    return choice;
  };
  std::vector<fs::path> users = {data_dir / kChannelsFile};
  std::error_code error;
  for (fs::directory_iterator it(projects_root, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code type_error;
    // The project's own folder is passed over, since its document names every candidate and would
    // keep them all.
    if (it->path().filename() != id && it->is_directory(type_error) && !type_error) {
      users.push_back(it->path() / kProjectFile);
    }
  }
  if (error) {
    return keep_all();  // a project folder may have gone unseen
  }
  std::set<std::string, std::less<>> used;
  for (const auto& user : users) {
    const auto strings = collect_json_strings(user);
    if (!strings) {
      return keep_all();
    }
    for (const auto& text : *strings) {
      if (auto key = path_key(text)) {
        used.insert(std::move(*key));
      }
    }
  }
  for (auto& [key, path] : candidates) {
    if (used.contains(key)) {
      ++choice.kept;
    } else {
      choice.to_remove.push_back(std::move(path));
    }
  }
  return choice;
}

}  // namespace zorvik::store
