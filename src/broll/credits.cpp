/*
 * Keeps a project's attribution entries in one JSON file and turns them into credit lines. A
 * download builds an entry with credit_from_result and hands it to append_broll_credit, which
 * locks, reads, merges and rewrites the whole file; broll_credits only reads it and formats a line
 * per entry. Both go through the same bounded reader and the same all-or-nothing parser, but a
 * file that does not parse is moved aside by the writer and merely read as empty by the readers.
 * The locks are shared by the whole process and keyed by the file's path.
 */
#include "broll/credits.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/stock_text.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/keyed_lock.hpp"
#include "core/quiet_fs.hpp"
#include "core/unique_fd.hpp"
#include "files/beneath.hpp"
#include "files/project_files.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <expected>
#include <system_error>

namespace zorvik::broll {
namespace {

// The whole file named `name` in the open folder (or at `name` itself when the folder is
// AT_FDCWD), not through a link, at most kMaxCreditsFileBytes; ENOENT when it is missing.
std::expected<std::string, std::error_code> read_credits_text(int folder_fd,
                                                              const std::filesystem::path& name) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, so such a file
  // counts as present but unreadable, not as missing.
  const core::UniqueFd fd(::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    return std::unexpected(core::last_os_error());
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return std::unexpected(core::last_os_error());
  }
  // Checked on the open descriptor, so the answer is about the very file read below. A directory
  // or a device gets the same error as an oversized file; callers only tell ENOENT from the rest.
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxCreditsFileBytes) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  std::string text;
  char buffer[65536];
  // The size is counted again while reading, because the file can grow after fstat. A file of
  // exactly 16,777,216 bytes goes round once more, reads 0 and is returned; one byte more ends the
  // loop and is refused.
  while (text.size() <= kMaxCreditsFileBytes) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      // A read interrupted by a signal has delivered nothing, so it is simply repeated.
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(core::last_os_error());
    }
    if (got == 0) {
      return text;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return std::unexpected(std::make_error_code(std::errc::file_too_large));
}

// All or nothing: one entry that does not read loses the whole result. The empty optional lets
// append_broll_credit tell a malformed file from a valid one without items.
std::optional<CreditsFile> parse_credits(const std::string& text) {
  auto file = core::record::read_text<CreditsFile>(text);
  if (!file) {
    return std::nullopt;
  }
  return std::move(*file);
}

// One set of locks for the process, built on first use; a set per call would exclude nobody.
core::KeyedLocks& credits_locks() {
  static core::KeyedLocks locks;
  return locks;
}

// The entry's own site wins, so an image found through Openverse can be credited to Flickr.
// Entries without a site fall back on the provider's display name, and an unlisted provider is
// shown by its id.
std::string source_name(const Credit& credit) {
  if (!credit.site.empty()) {
    return credit.site;
  }
  if (credit.provider == "pexels") {
    return "Pexels";
  }
  if (credit.provider == "pixabay") {
    return "Pixabay";
  }
  if (credit.provider == "wikimedia") {
    return "Wikimedia Commons";
  }
  if (credit.provider == "openverse") {
    return "Openverse";
  }
  return credit.provider;
}

}  // namespace

const core::record::Table& Credit::fields() {
  namespace record = core::record;
  // The strings are the keys in the stored file, so renaming one cuts off existing files. A field
  // added later belongs among the defaulted or optional ones: as a required field it would make
  // older files unreadable, and the next append would move them aside.
  static constexpr record::Field kFields[] = {
      record::required<&Credit::provider>("provider"),
      record::required<&Credit::id>("id"),
      record::required<&Credit::file>("file"),
      record::required<&Credit::author>("author"),
      record::required<&Credit::author_url>("authorUrl"),
      record::required<&Credit::page_url>("pageUrl"),
      record::required<&Credit::license>("license"),
      record::required<&Credit::downloaded_at>("downloadedAt"),
      record::defaulted<&Credit::kind>("kind"),
      record::defaulted<&Credit::title>("title"),
      record::defaulted<&Credit::license_url>("licenseUrl"),
      record::defaulted<&Credit::share_alike>("shareAlike"),
      record::defaulted<&Credit::site>("site"),
      record::optional<&Credit::motion_file>("motionFile", record::Empty::omit),
  };
  static constexpr record::Table kTable{"Credit", kFields};
  return kTable;
}

const core::record::Table& CreditsFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&CreditsFile::version>("version"),
      record::defaulted<&CreditsFile::items>("items"),
  };
  static constexpr record::Table kTable{"CreditsFile", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& BrollCreditsReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BrollCreditsReply::items>("items"),
      record::written<&BrollCreditsReply::lines>("lines"),
  };
  static constexpr record::Table kTable{"BrollCreditsReply", kFields};
  return kTable;
}

CreditsFile read_credits_file(const std::filesystem::path& file) {
  auto text = read_credits_text(AT_FDCWD, file);
  if (!text) {
    return {};
  }
  return parse_credits(*text).value_or(CreditsFile{});
}

Credit credit_from_result(const BrollResult& hit, std::string file,
                          std::optional<std::string> motion_file) {
  Credit credit;
  // Provider and id are copied uncut because append_broll_credit matches entries by them; the
  // descriptive texts and addresses are cut.
  credit.provider = hit.provider;
  credit.id = hit.id;
  credit.file = std::move(file);
  credit.author = catalogue::first_chars(hit.author, 200);
  credit.author_url = catalogue::first_chars(hit.author_url, 500);
  credit.page_url = catalogue::first_chars(hit.page_url, 500);
  credit.license = catalogue::first_chars(hit.license, 200);
  credit.downloaded_at = core::now_unix_secs();
  credit.kind = hit.kind;
  credit.title = catalogue::first_chars(hit.title, 200);
  credit.license_url = catalogue::first_chars(hit.license_url, 500);
  credit.share_alike = hit.share_alike;
  credit.site = catalogue::first_chars(hit.site, 80);
  credit.motion_file = std::move(motion_file);
  return credit;
}

core::Result<CreditsFile> append_broll_credit(const std::filesystem::path& project,
                                              const Credit& credit, std::string_view io_context,
                                              const core::CancelFlag& cancel) {
  auto folder = files::open_folder_beneath(project, "broll", true);
  if (!folder) {
    return std::unexpected(files::folder_beneath_error(folder.error(), io_context));
  }
  // Held until the function returns, so it spans both the read and the write. Without it two
  // downloads could read the same list, and the later write would drop the other's entry.
  auto held = credits_locks().lock_path(folder->path() / kCreditsFileName, cancel);
  if (!held) {
    return std::unexpected(std::move(held.error()));
  }
  CreditsFile file;
  auto text = read_credits_text(folder->fd(), kCreditsFileName);
  // Three outcomes: a parsed file is extended, a missing one starts as an empty list, and anything
  // else is moved aside first. The error is looked at only when there is no text, since a text
  // that failed to parse already satisfies the condition.
  std::optional<CreditsFile> parsed = text ? parse_credits(*text) : std::nullopt;
  if (parsed) {
    file = std::move(*parsed);
  } else if (text || text.error() != std::errc::no_such_file_or_directory) {
    // There, but not a credits file this program can read: kept for the user, not replaced.
    const std::string aside = fmt::format("{}.bad-{}", kCreditsFileName, core::now_unix_secs());
    // If the move fails, nothing has been written yet and the unreadable file stays where it was.
    if (const auto error = core::move_into_place_at(folder->fd(), std::string(kCreditsFileName),
                                                    folder->fd(), aside)) {
      return std::unexpected(core::app_error_io(io_context, error));
    }
  }
  // Both parts must match: downloading pexels 123 again overwrites its entry in place and keeps
  // its position, while pixabay 123 is appended as another entry.
  const auto same = std::ranges::find_if(file.items, [&](const Credit& item) {
    return item.provider == credit.provider && item.id == credit.id;
  });
  if (same != file.items.end()) {
    *same = credit;
  } else {
    file.items.push_back(credit);
  }
  file.version = 1;
  const std::string bytes = core::to_pretty(core::record::write(file));
  if (auto written = core::write_file_replace_in(folder->fd(), folder->path(),
                                                 std::string(kCreditsFileName), bytes);
      !written) {
    return std::unexpected(core::app_error_io(io_context, written.error().error));
  }
  return file;
}

std::string credit_line(const Credit& credit) {
  const std::string_view what = credit.kind == MediaKind::image ? "Photo" : "Video";
  const std::string source = source_name(credit);
  // These two carry title and licence, for example: Photo "Barn" by Ann, CC BY 4.0 (licence
  // address), via Flickr: page address. A blank title leaves out the quotes, and a missing licence
  // address leaves out the brackets.
  if (credit.provider == "wikimedia" || credit.provider == "openverse") {
    const std::string title = core::trim_unicode(credit.title);
    const std::string title_part = title.empty() ? "" : fmt::format(" \"{}\"", title);
    const std::string licence = credit.license_url.empty()
                                    ? credit.license
                                    : fmt::format("{} ({})", credit.license, credit.license_url);
    return fmt::format("{}{} by {}, {}, via {}: {}", what, title_part, credit.author, licence,
                       source, credit.page_url);
  }
  return fmt::format("{} by {} on {}: {}", what, credit.author, source, credit.page_url);
}

core::Result<BrollCreditsReply> broll_credits(std::string_view project_dir) {
  auto project = files::require_project_dir(project_dir);
  if (!project) {
    return std::unexpected(std::move(project.error()));
  }
  BrollCreditsReply reply;
  // A broll folder that leads out of the project is read as no credits at all.
  if (auto folder = files::open_folder_beneath(*project, "broll", false)) {
    // Read without the lock: the writer replaces the file by a rename, so this sees either the old
    // list or the new one, whole. A read or parse failure leaves the reply empty instead of
    // failing the command.
    auto text = read_credits_text(folder->fd(), kCreditsFileName);
    if (text) {
      reply.items = parse_credits(*text).value_or(CreditsFile{}).items;
    }
  }
  for (const auto& item : reply.items) {
    reply.lines.push_back(credit_line(item));
  }
  return reply;
}

}  // namespace zorvik::broll
