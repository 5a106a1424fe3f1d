#include "fontlib/font_library.hpp"

#include <fcntl.h>

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/base64.hpp"
#include "core/beneath.hpp"
#include "core/cancel.hpp"
#include "core/download_verified.hpp"
#include "core/folder_walk.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/json.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "sample/sample_download.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace zorvik::fontlib {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNamePart = 80;
// A bad byte replaced by U+FFFD grows from one byte to three, so an index accepted at the download
// limit can be larger once stored.
constexpr std::uint64_t kMaxCachedIndexBytes = kIndexMaxBytes * 4;  // replaced text may grow

// One name between slashes, in ASCII only. ".." is refused anywhere, even in "a..b", and the first
// character must be a letter or digit, which rules out hidden names such as ".ttf".
bool part_ok(std::string_view part) {
  if (part.empty() || part.size() > kMaxNamePart || part.find("..") != std::string_view::npos) {
    return false;
  }
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (!alnum(part.front())) {
    return false;
  }
  return std::all_of(part.begin(), part.end(),
                     [&](char c) { return alnum(c) || c == '-' || c == '.' || c == '_'; });
}

// The limit as shown in a message: 2097152 gives "2" and 1572864 gives "1.5".
std::string megabytes(std::uint64_t limit) {
  constexpr std::uint64_t kMiB = 1'048'576;
  if (limit % kMiB == 0) {
    return std::to_string(limit / kMiB);
  }
  return fmt::format("{:.1f}", static_cast<double>(limit) / static_cast<double>(kMiB));
}

// A missing, unreadable or oversize file all read as none, so the caller simply goes on without a
// cache.
std::optional<std::string> read_small_file(const fs::path& path, std::uint64_t limit) {
  auto bytes = core::read_file(path, limit);
  if (!bytes) {
    return std::nullopt;
  }
  return std::move(*bytes);
}

// Reads a stored file of the library through the library folder, never through a link out.
std::expected<std::string, std::error_code> read_stored(const fs::path& folder, const fs::path& rel,
                                                        std::uint64_t limit) {
  // The file's folder is opened first and the file is then read by name from that descriptor, so a
  // later change of the path above it does not redirect the read.
  auto inner =
      core::open_inside(folder, (folder / rel).parent_path(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (!inner) {
    return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  }
  return core::read_file_at(inner->fd.get(), rel.filename(), limit);
}

// The catalogue file `file` into `target`, of exactly the declared size and digest. Nothing can
// cancel it and nothing shows its progress.
core::Result<void> download(std::string_view base_url, std::string_view file,
                            const fs::path& target, std::string_view sha256, std::int64_t bytes) {
  const core::CancelSource never;
  // The cast relies on `font_check_entry` having refused sizes below 1; a negative one would turn
  // into a huge unsigned number.
  return core::download_verified(fmt::format("{}{}", base_url, file), target,
                                 static_cast<std::uint64_t>(bytes), sha256, {}, never.flag());
}

}  // namespace

const core::record::Table& ClearedFonts::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ClearedFonts::files>("files"),
      record::written<&ClearedFonts::bytes>("bytes"),
  };
  static constexpr record::Table kTable{"ClearedFonts", kFields};
  return kTable;
}

// Only names the folder; it is not created here and may not exist yet.
core::Result<fs::path> font_dir() {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("internal", "หาโฟลเดอร์ข้อมูลแอปไม่พบ"), data.error()));
  }
  return *data / "fonts";
}

// Fixed when the program is built. File names are appended with nothing in between, so the base
// has to end in "/".
std::string_view font_base_url() {
  return ZORVIK_FONT_BASE_URL;
}

core::Result<fs::path> font_check_file_name(std::string_view name,
                                            std::initializer_list<std::string_view> extensions) {
  const auto refuse = [&] {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("bad_path", "ชื่อไฟล์ฟอนต์ไม่ถูกต้อง"), std::string(name)));
  };
  const auto slash = name.find('/');
  if (slash == std::string_view::npos || name.find('/', slash + 1) != std::string_view::npos) {
    return refuse();
  }
  const auto folder = name.substr(0, slash);
  const auto file = name.substr(slash + 1);
  // Capital letters are refused in the family folder but allowed in the file name.
  if (!part_ok(folder) || !part_ok(file) ||
      std::any_of(folder.begin(), folder.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return refuse();
  }
  const auto dot = file.rfind('.');
  const std::string ext =
      dot == std::string_view::npos ? std::string() : core::ascii_lower(file.substr(dot + 1));
  if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) {
    return refuse();
  }
  return fs::path(std::string(folder)) / std::string(file);
}

// Checks the name, then the digest's form, then the size, and answers the relative path that the
// name check built. The content itself is checked only by the download.
core::Result<fs::path> font_check_entry(std::string_view name, std::string_view sha256,
                                        std::int64_t bytes,
                                        std::initializer_list<std::string_view> extensions,
                                        std::uint64_t limit) {
  auto rel = font_check_file_name(name, extensions);
  if (!rel) {
    return rel;
  }
  if (!sample::is_sha256_hex(sha256)) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("bad_index", "ข้อมูลฟอนต์ไม่ครบ (sha256)"), std::string(name)));
  }
  // The test for less than 1 has to come before the cast to unsigned; an empty or negative size
  // gets the same `too_large` answer.
  if (bytes < 1 || static_cast<std::uint64_t>(bytes) > limit) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("too_large",
                            fmt::format("ไฟล์ฟอนต์ใหญ่เกินกำหนด (สูงสุด {} MB)", megabytes(limit))),
        fmt::format("{} bytes", bytes)));
  }
  return rel;
}

bool font_index_valid(std::string_view text) {
  const auto parsed = core::parse_json(text);
  if (!parsed || !parsed->is_object()) {
    return false;
  }
  const auto schema = parsed->find("schema");
  const auto families = parsed->find("families");
  // Only the whole number 1 is accepted as schema: 1.0 and "1" are refused. The entries of
  // `families` are not looked at, and an empty list is valid.
  return schema != parsed->end() && schema->is_number_unsigned() &&
         schema->get<std::uint64_t>() == 1 && families != parsed->end() && families->is_array();
}

// Answers the fresh index when a valid one arrives, otherwise the valid cached one, otherwise
// none. Network trouble is never an error here, so a caller has to handle the empty answer.
core::Result<std::optional<std::string>> font_lib_index(const fs::path& folder,
                                                        const core::http::Client& client,
                                                        std::string_view base_url) {
  std::optional<std::string> cached = read_small_file(folder / "index.json", kMaxCachedIndexBytes);
  // A damaged cache is dropped before the request, so it is neither answered nor used to ask for
  // changes only.
  if (cached && !font_index_valid(*cached)) {
    cached.reset();
  }
  const auto tag = read_small_file(folder / "index.etag", 4096);

  core::http::ServiceRequest request;
  request.method = core::http::Method::get;
  request.url = fmt::format("{}index.json", base_url);
  // The tag goes out only with a usable cache: a 304 brings no body, and without the cache there
  // would be nothing to answer.
  if (cached && tag) {
    request.headers.push_back({"If-None-Match", std::string(core::trim_ascii_space(*tag))});
  }
  // A 304 or any other status, a failure and an oversize body all leave the cache as it is.
  auto reply = core::http::service_send(
      client, std::move(request), {},
      {.max_body_bytes = kIndexMaxBytes, .error_body_bytes = 0, .clean_utf8 = true});
  if (!reply || reply->head.status < 200 || reply->head.status > 299) {
    return cached;
  }
  std::string text = std::move(reply->body);
  std::optional<std::string> new_tag = reply->head.header("ETag");
  // Only a tag of tabs and printable ASCII is kept, because it is sent back later as a header
  // value.
  if (new_tag && !std::all_of(new_tag->begin(), new_tag->end(),
                              [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); })) {
    new_tag.reset();
  }
  // A success status is not enough: a page that is not an index must not replace a good cache.
  if (!font_index_valid(text)) {
    return cached;
  }
  // The cache is only a saving: a failure to keep it changes nothing of the reply.
  if (!storage::create_folder_all(folder)) {
    (void)core::write_file_replace(folder / "index.json", text);
    if (new_tag) {
      (void)core::write_file_replace(folder / "index.etag", *new_tag);
    } else {
      // The old tag belongs to an earlier reply; left in place, it would be sent next time as if
      // it described this index.
      core::remove_quietly(folder / "index.etag");
    }
  }
  return text;
}

core::Result<void> font_lib_download(const fs::path& folder, std::string_view base_url,
                                     std::string_view file, std::string_view sha256,
                                     std::int64_t bytes) {
  const auto rel = font_check_entry(file, sha256, bytes, {"ttf", "otf"}, kFontMaxBytes);
  if (!rel) {
    return std::unexpected(rel.error());
  }
  const auto target = folder / *rel;
  // A stored file with the right digest is the whole answer, without any request; a changed or
  // damaged one is downloaded again.
  if (sample::file_sha256_matches(target, sha256)) {
    return {};
  }
  return download(base_url, file, target, sha256, bytes);
}

core::Result<std::string> font_lib_preview(const fs::path& folder, std::string_view base_url,
                                           std::string_view file, std::string_view sha256,
                                           std::int64_t bytes) {
  const auto rel = font_check_entry(file, sha256, bytes, {"png"}, kPreviewMaxBytes);
  if (!rel) {
    return std::unexpected(rel.error());
  }
  const auto previews = folder / "previews";
  const auto target = previews / *rel;
  // The same rule as for fonts, but the picture goes on to be read and answered as a data URL,
  // whether it was just downloaded or already there.
  if (!sample::file_sha256_matches(target, sha256)) {
    if (auto done = download(base_url, file, target, sha256, bytes); !done) {
      return std::unexpected(std::move(done.error()));
    }
  }
  auto picture = read_stored(previews, *rel, kPreviewMaxBytes);
  if (!picture) {
    return std::unexpected(core::app_error_io("อ่านภาพตัวอย่างฟอนต์", picture.error()));
  }
  return "data:image/png;base64," + core::base64_encode(*picture);
}

// Lists by name alone, without checking digests. A library folder that is missing or cannot be
// opened gives an empty list.
std::vector<std::string> font_lib_installed(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto& top = *it;
    std::error_code status_error;
    // `is_directory` follows links, so links are ruled out separately; `previews` holds pictures,
    // not fonts.
    if (!top.is_directory(status_error) || top.is_symlink(status_error) ||
        top.path().filename() == "previews") {
      continue;
    }
    const std::string family = core::utf8_lossy(top.path().filename().string());
    std::error_code inner_error;
    for (fs::directory_iterator file(top.path(), inner_error), stop; !inner_error && file != stop;
         file.increment(inner_error)) {
      const std::string name = family + "/" + core::utf8_lossy(file->path().filename().string());
      // The same check as for reading, so a listed name is one `font_lib_read` accepts. A name
      // with invalid UTF-8 now holds U+FFFD, which is not ASCII, and drops out here.
      if (font_check_file_name(name, {"ttf", "otf"})) {
        out.push_back(name);
      }
    }
  }
  // Directory order is not defined; sorting by bytes gives a stable list, with capitals before
  // small letters.
  std::sort(out.begin(), out.end());
  return out;
}

// Answers bare base64, without the data URL prefix that the preview has.
core::Result<std::string> font_lib_read(const fs::path& folder, std::string_view file) {
  const auto rel = font_check_file_name(file, {"ttf", "otf"});
  if (!rel) {
    return std::unexpected(rel.error());
  }
  auto bytes = read_stored(folder, *rel, kFontMaxBytes);
  if (!bytes) {
    return std::unexpected(core::app_error_io("อ่านไฟล์ฟอนต์", bytes.error()));
  }
  return core::base64_encode(*bytes);
}

ClearedFonts font_lib_clear(const fs::path& folder) {
  ClearedFonts cleared;
  // `O_NOFOLLOW` makes a library folder that is itself a link fail to open; nothing is then
  // removed and both totals stay 0.
  core::UniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!top) {
    return cleared;
  }
  // Every folder at the top (the font folders and `previews`) goes with everything below it;
  // the catalogue cache beside them stays.
  std::vector<std::string> folders;
  // The walk only counts and collects names; removal waits until it is over, so the tree does not
  // change under it.
  core::walk_folder(
      top.get(),
      {.enter = [&](const core::WalkEntry& entry) -> std::expected<bool, std::error_code> {
         // An empty `folder` marks an entry directly at the top. Deeper folders are entered too
         // but not collected, since they go with their top folder.
         if (entry.folder.empty()) {
           folders.emplace_back(entry.name);
         }
         return true;
       },
       .entry =
           [&](const core::WalkEntry& entry) {
             // Entries at the top are not counted because they stay. With `index.json`, a font of
             // 1000 bytes and a preview of 200, the totals are 2 files and 1200 bytes.
             if (!entry.folder.empty()) {
               ++cleared.files;
               // Anything else, such as a link, counts as a file but adds no bytes.
               if (S_ISREG(entry.info.st_mode)) {
                 cleared.bytes += static_cast<std::uint64_t>(entry.info.st_size);
               }
             }
             return std::error_code();
           },
       .on_failure = core::WalkFailure::skip});
  for (const auto& name : folders) {
    (void)core::remove_tree_at(top.get(), name);
  }
  return cleared;
}

}  // namespace zorvik::fontlib
