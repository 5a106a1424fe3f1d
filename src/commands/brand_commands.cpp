/*
 * Connects the page's brand kit and font commands to the `brandkit` and `fontlib` functions that
 * do the work. Each call arrives as an argument struct decoded through its `fields()` list, and
 * the handler finds the folder it needs, calls one library function and hands back that function's
 * value or error. Brand handlers that work on stored files get the data folder through
 * `with_data`, while font handlers ask for the font folder themselves. The handlers share no state
 * here. Order between quick commands rests on the work keys given at registration, so commands
 * that touch the same files need keys that agree.
 */
#include "commands/brand_commands.hpp"

#include "brandkit/brand_files.hpp"
#include "brandkit/doc_read.hpp"
#include "brandkit/web_resources.hpp"
#include "core/http.hpp"
#include "core/record.hpp"
#include "fontlib/font_library.hpp"
#include "storage/data_dir.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::brandkit {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;
using core::record::Bytes;

// Shared by `brandkit_read`, `brand_read_file`, `brandkit_remove` and `brandkit_doc_read`, so a
// change to this list must suit the table rows of all four.
struct PathArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple(arg::path("path", &PathArgs::path)); }
};

struct ImportArgs {
  std::string channel_id;
  std::string src;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &ImportArgs::channel_id),
                      arg::path("src", &ImportArgs::src));
  }
};

struct DocImageArgs {
  std::string path;
  std::string entry;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &DocImageArgs::path),
                      arg::path("entry", &DocImageArgs::entry));
  }
};

// The tuple order is both the table's parameter order and the decoding order: when `channelId` and
// `entry` are both bad, the page hears about `channelId`.
struct DocSaveArgs {
  std::string channel_id;
  std::string path;
  std::string entry;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &DocSaveArgs::channel_id),
                      arg::path("path", &DocSaveArgs::path),
                      arg::path("entry", &DocSaveArgs::entry));
  }
};

// The address is declared with the path type, so `CallContext::value_failure` refuses a value that
// is not a string or that holds a NUL.
struct UrlArgs {
  std::string url;
  static constexpr auto fields() { return std::tuple(arg::path("url", &UrlArgs::url)); }
};

struct WebSaveArgs {
  std::string channel_id;
  std::string url;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &WebSaveArgs::channel_id),
                      arg::path("url", &WebSaveArgs::url));
  }
};

struct FontFileArgs {
  std::string file;
  static constexpr auto fields() { return std::tuple(arg::path("file", &FontFileArgs::file)); }
};

// Used by both the download and the preview. `bytes` is a required argument in spite of its
// initializer: the 0 only fills the member until decoding, and an optional argument would need
// `arg::defaulted`.
struct FontEntryArgs {
  std::string file;
  std::string sha256;
  std::int64_t bytes = 0;
  static constexpr auto fields() {
    return std::tuple(arg::path("file", &FontEntryArgs::file),
                      arg::text("sha256", &FontEntryArgs::sha256),
                      arg::integer("bytes", &FontEntryArgs::bytes));
  }
};

template <typename T>
using TextResult = storage::TextResult<T>;

// Runs `work` with the data folder, or answers the resolver's text.
template <typename Work>
auto with_data(Work&& work) -> decltype(work(std::filesystem::path())) {
  // Resolved anew on each call, before `work` runs, so a handler whose folder cannot be found
  // never starts its file work.
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    // The return type is taken from `work` itself, so `work` must return an expected whose error
    // can be built from the resolver's error.
    return std::unexpected(data.error());
  }
  return work(*data);
}

// Takes the result by value so that both the content and the error can be moved on; a large file
// is not copied just to change its type. Handlers registered with a `Bytes` answer go through this
// or build `Bytes` themselves, as `on_web_image` does.
TextResult<Bytes> as_bytes(TextResult<std::string> bytes) {
  if (!bytes) {
    return std::unexpected(std::move(bytes.error()));
  }
  return Bytes{std::move(*bytes)};
}

TextResult<BrandFile> on_import(const ImportArgs& args) {
  return with_data(
      [&](const auto& data) { return brandkit_import_file(data, args.channel_id, args.src); });
}

TextResult<Bytes> on_read(const PathArgs& args) {
  return as_bytes(with_data([&](const auto& data) { return brandkit_read_file(data, args.path); }));
}

// Answers plain text where `on_read` answers `Bytes`, and calls `brand_read_file`, not
// `brandkit_read_file`; the two similar names are separate functions behind separate commands.
TextResult<std::string> on_read_file(const PathArgs& args) {
  return with_data([&](const auto& data) { return brand_read_file(data, args.path); });
}

TextResult<bool> on_remove(const PathArgs& args) {
  return with_data([&](const auto& data) { return brandkit_remove_file(data, args.path); });
}

TextResult<DocReadResult> on_doc_read(const PathArgs& args) {
  return with_data([&](const auto& data) { return brandkit_doc_read(data, args.path); });
}

TextResult<Bytes> on_doc_image(const DocImageArgs& args) {
  return as_bytes(
      with_data([&](const auto& data) { return doc_extract_image(data, args.path, args.entry); }));
}

TextResult<BrandFile> on_doc_save_image(const DocSaveArgs& args) {
  return with_data([&](const auto& data) {
    return doc_save_image(data, args.channel_id, args.path, args.entry);
  });
}

// The page, stylesheet and image fetches take no data folder, so they still answer when that
// folder cannot be resolved. Only `on_web_save` needs both the address and the folder.
TextResult<WebText> on_web_page(const UrlArgs& args) {
  return brandkit_web_page(args.url);
}

TextResult<WebText> on_web_css(const UrlArgs& args) {
  return brandkit_web_css(args.url);
}

// The fetched image is kept non-const so its content can be moved out; only the `bytes` member
// reaches the page.
TextResult<Bytes> on_web_image(const UrlArgs& args) {
  auto image = fetch_web_image(args.url);
  if (!image) {
    return std::unexpected(std::move(image.error()));
  }
  return Bytes{std::move(image->bytes)};
}

TextResult<BrandFile> on_web_save(const WebSaveArgs& args) {
  return with_data(
      [&](const auto& data) { return brandkit_web_save(data, args.channel_id, args.url); });
}

// A missing font folder is reported before the HTTP client is asked for, so when both fail the
// page sees the folder's error.
core::Result<std::optional<std::string>> on_font_index() {
  const auto folder = fontlib::font_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const auto client = core::http::http_client();
  if (!client) {
    return std::unexpected(client.error());
  }
  // The first star unwraps the result and the second the handle inside it. `client` stays in scope
  // until the call returns, which keeps the referenced client alive during the request.
  return fontlib::font_lib_index(*folder, **client, fontlib::font_base_url());
}

core::Result<void> on_font_download(const FontEntryArgs& args) {
  const auto folder = fontlib::font_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return fontlib::font_lib_download(*folder, fontlib::font_base_url(), args.file, args.sha256,
                                    args.bytes);
}

// Takes the same file name, hash and size as the download, but answers a string where the download
// answers only success or an error.
core::Result<std::string> on_font_preview(const FontEntryArgs& args) {
  const auto folder = fontlib::font_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return fontlib::font_lib_preview(*folder, fontlib::font_base_url(), args.file, args.sha256,
                                   args.bytes);
}

core::Result<std::vector<std::string>> on_font_installed() {
  const auto folder = fontlib::font_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return fontlib::font_lib_installed(*folder);
}

core::Result<std::string> on_font_read(const FontFileArgs& args) {
  // The name is judged before the folder is looked for.
  if (auto rel = fontlib::font_check_file_name(args.file, {"ttf", "otf"}); !rel) {
    // When the name is refused and the folder is missing too, the page therefore gets the error
    // about the name. The list admits the extensions `ttf` and `otf`.
    return std::unexpected(rel.error());
  }
  const auto folder = fontlib::font_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return fontlib::font_lib_read(*folder, args.file);
}

core::Result<fontlib::ClearedFonts> on_font_clear() {
  const auto folder = fontlib::font_dir();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  return fontlib::font_lib_clear(*folder);
}

// The brand kit's quick commands touch one file each; removals and reads of one path keep the
// order they were called in.
commands::WorkKey brand_path_key(const PathArgs& args) {
  // Reads and removals build the same key for the same path, with `read_only` false even for the
  // read. Marking the read as read-only would make the two keys differ.
  return commands::WorkKey{.group = "brandkit", .item = args.path, .read_only = false};
}

// The font library's folder as a whole: a clear waits for the reads before it.
commands::WorkKey fonts_read_key(const FontFileArgs&) {
  return commands::WorkKey{.group = "fontlib", .item = {}, .read_only = true};
}

}  // namespace

// The template arguments name the argument struct and the answer type. Registration compares each
// struct's `fields()` with the command's table row, so a renamed or reordered argument must be
// changed in both places or start-up stops.
void register_brand_commands(commands::CommandRegistry& registry) {
  registry.add_long<ImportArgs, BrandFile>("brandkit_import", on_import);
  // Registered as a long command without a work key, unlike `brand_read_file` below, so
  // `brand_path_key` sets no order between this read and a removal.
  registry.add_long<PathArgs, Bytes>("brandkit_read", on_read);
  registry.add_quick_off_thread<PathArgs, std::string>("brand_read_file", on_read_file,
                                                       brand_path_key);
  registry.add_quick_off_thread<PathArgs, bool>("brandkit_remove", on_remove, brand_path_key);
  registry.add_long<PathArgs, DocReadResult>("brandkit_doc_read", on_doc_read);
  registry.add_long<DocImageArgs, Bytes>("brandkit_doc_image", on_doc_image);
  registry.add_long<DocSaveArgs, BrandFile>("brandkit_doc_save_image", on_doc_save_image);
  registry.add_long<UrlArgs, WebText>("brandkit_web_page", on_web_page);
  registry.add_long<UrlArgs, WebText>("brandkit_web_css", on_web_css);
  registry.add_long<UrlArgs, Bytes>("brandkit_web_image", on_web_image);
  registry.add_long<WebSaveArgs, BrandFile>("brandkit_web_save", on_web_save);
  registry.add_long<NoArgs, std::optional<std::string>>("font_lib_index", on_font_index);
  registry.add_long<FontEntryArgs, void>("font_lib_download", on_font_download);
  registry.add_long<FontEntryArgs, std::string>("font_lib_preview", on_font_preview);
  registry.add_quick_off_thread<NoArgs, std::vector<std::string>>(
      "font_lib_installed", on_font_installed, [](const NoArgs&) {
        // The same group and item as `fonts_read_key`, so listing and reading count as the same
        // kind of work on the folder.
        return commands::WorkKey{.group = "fontlib", .item = {}, .read_only = true};
      });
  registry.add_quick_off_thread<FontFileArgs, std::string>("font_lib_read", on_font_read,
                                                           fonts_read_key);
  registry.add_quick_off_thread<NoArgs, fontlib::ClearedFonts>(
      "font_lib_clear", on_font_clear, [](const NoArgs&) {
        // Differs from the two reading keys only in `read_only`. Group and item must stay equal to
        // theirs, or the clear would no longer be matched with the reads it has to wait for.
        return commands::WorkKey{.group = "fontlib", .item = {}, .read_only = false};
      });
}

}  // namespace zorvik::brandkit
