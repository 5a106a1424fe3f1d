/*
 * Imports one clip from a link into a project's footage folder by running an external command-line
 * tool twice. The first pass only asks for the clip's details as JSON, which decide whether the
 * link is refused, already present or too large for the disk. The second pass is handed that same
 * JSON and downloads into a hidden work folder inside footage, from which the finished file is
 * moved to a free name and then recorded. The file name carries the clip's id in square brackets,
 * and that mark is how a later import recognises the clip. Cancellation is checked around each
 * pass, and the work folder is removed on success and failure alike. The one state shared between
 * calls is a locked cache of the tool's version.
 */
#include "linkimport/clip_downloader.hpp"

#include "core/app_error.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/jobs.hpp"
#include "core/json.hpp"
#include "core/subprocess.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "core/write_atomic.hpp"
#include "files/beneath.hpp"
#include "linkimport/clip_tool.hpp"
#include "linkimport/downloader_failure.hpp"
#include "media/tool_location.hpp"
#include "storage/paths.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace zorvik::linkimport {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr std::size_t kInfoOutputLimit = 64ull * 1024 * 1024;
// The two limits work as a pair: text is cut back to about 16,384 bytes only once it passes
// 32,768, so a long run does not shift the whole string on every new line.
constexpr std::size_t kErrorTextLimit = 32'768;
constexpr std::size_t kErrorTextKeep = 16'384;
// In bytes, and added even when no format states its size, so a download of unknown length still
// needs 100 MB free.
constexpr std::uint64_t kFreeSpaceMargin = 100'000'000;
// The first release that takes `--js-runtimes`; older ones refuse the option outright.
constexpr std::array<int, 3> kJsRuntimesSince = {2025, 11, 12};

core::AppError cancelled() {
  return core::app_error_new("cancelled", "ยกเลิกงานแล้ว");
}

// Missing keys, values that are not strings and blank strings all come back as nothing, so callers
// can chain value_or without telling these cases apart. The text returned is trimmed and never
// empty.
std::optional<std::string> text_rule(const json& object, const char* key) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  std::string text = core::trim_unicode(found->get_ref<const std::string&>());
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
}

// The order of `keys` is the order of preference; a blank value under an earlier key does not stop
// the search.
std::optional<std::string> first_text(const json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (auto text = text_rule(object, key)) {
      return text;
    }
  }
  return std::nullopt;
}

std::uint64_t size_from(const json& value) {
  if (!value.is_number()) {
    return 0;
  }
  return saturating_count(value.get<double>());
}

// A null or missing "filesize" falls through to the approximate one: {"filesize": null,
// "filesize_approx": 5000} uses 5000. A numeric "filesize" wins even when both are present.
ClipFormat format_from(const json& element) {
  ClipFormat format;
  if (auto id = text_rule(element, "format_id")) {
    format.format_id = std::move(*id);
  }
  if (element.is_object()) {
    const auto size = element.find("filesize");
    if (size != element.end() && size->is_number()) {
      format.expected_size = size_from(*size);
    } else if (const auto approx = element.find("filesize_approx");
               approx != element.end() && approx->is_number()) {
      format.expected_size = size_from(*approx);
    }
  }
  return format;
}

// Treating "/" and "\" as separators keeps a title or id from naming another folder. "%" matters
// because the stem is put into the tool's output template, where it would begin a field. "[" and
// "]" are left for clip_file_stem, whose brackets mark the id.
bool is_stem_separator(char32_t cp) {
  if (cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || core::is_unicode_space(cp)) {
    return true;
  }
  constexpr std::u32string_view kSeparators = U"\"%*/:<>?[]\\|";
  return kSeparators.find(cp) != std::u32string_view::npos;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Matches the whole stem without regard to ASCII case: "con" and "Lpt1" are reserved, "con 1" and
// "COM10" are not.
bool is_reserved_device_name(std::string_view stem) {
  const std::string upper = ascii_upper(stem);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
    return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '0' && upper[3] <= '9';
}

// Appends a line to the error text, keeping its end when it grows too long.
void append_error_line(std::string& text, std::string_view line) {
  text += line;
  text += '\n';
  if (text.size() > kErrorTextLimit) {
    // The cut moves forward over UTF-8 continuation bytes so the kept text begins at a whole
    // character. At 32,770 bytes the cut starts at 16,386, and it may land up to three bytes
    // later.
    std::size_t cut = text.size() - kErrorTextKeep;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
      ++cut;
    }
    text.erase(0, cut);
  }
}

// Reads three dotted numbers from the start and ignores what follows the third: "2025.11.12.1"
// gives {2025, 11, 12}, while "2025.11" gives nothing.
std::optional<std::array<int, 3>> parse_version(std::string_view text) {
  std::array<int, 3> parts{};
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    int value = 0;
    // The bound on `value` stops each number at six digits, at most 999,999, so the multiplication
    // cannot overflow an int.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000) {
      value = value * 10 + (text[i] - '0');
      ++i;
    }
    parts[static_cast<std::size_t>(k)] = value;
    if (k < 2) {
      if (i >= text.size() || text[i] != '.') {
        return std::nullopt;
      }
      ++i;
    }
  }
  return parts;
}

// The tool's `--version`, asked once per tool file (its path, size and change time).
std::string tool_version(const fs::path& tool) {
  struct stat info {};
  // A tool that cannot be examined yields an empty version, which parse_version rejects, so
  // version-dependent options are left out.
  if (::stat(tool.c_str(), &info) != 0) {
    return {};
  }
  using Key = std::tuple<std::string, std::uint64_t, std::int64_t, std::int64_t>;
  // Size and change time are part of the key, so a tool replaced at the same path is asked again
  // instead of getting the old file's answer.
  const Key key{tool.string(), static_cast<std::uint64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
  static std::mutex mutex;
  static std::map<Key, std::string> cache;
  {
    // The lock is released before the tool is started, so a slow start does not block other
    // callers. Two threads may then both ask; each stores its answer under the same key.
    std::lock_guard lock(mutex);
    if (const auto found = cache.find(key); found != cache.end()) {
      return found->second;
    }
  }
  core::SubprocessOptions options;
  options.program = tool.string();
  options.args = {"--version"};
  options.stdout_options = core::OutputOptions::captured(4096);
  options.timeout = std::chrono::seconds(30);
  const auto ran = core::run(std::move(options));
  // A run that fails or exits with an error counts as an empty version, and that empty answer is
  // cached under the key too.
  std::string version = ran && ran->success() ? core::trim_unicode(ran->stdout_text) : "";
  std::lock_guard lock(mutex);
  cache[key] = version;
  return version;
}

// Arguments that both passes share, built once per import. ffmpeg is given by its folder when its
// path has one, otherwise by its bare name.
std::vector<std::string> shared_extra_args(const fs::path& tool, const fs::path& ffmpeg) {
  std::vector<std::string> args;
  args.push_back("--ffmpeg-location");
  args.push_back(ffmpeg.has_parent_path() ? ffmpeg.parent_path().string() : ffmpeg.string());
  if (const auto dir = clip_tool_dir()) {
    args.push_back("--cache-dir");
    args.push_back((*dir / "cache").string());
  } else {
    args.push_back("--no-cache-dir");
  }
  if (version_supports_js_runtimes(tool_version(tool))) {
    // The option is repeated for each runtime found on the search path, as "name:path"; with none
    // found it is not passed at all.
    for (const char* runtime : {"deno", "node", "bun"}) {
      if (const auto found = core::find_on_path(runtime)) {
        args.push_back("--js-runtimes");
        args.push_back(fmt::format("{}:{}", runtime, found->string()));
      }
    }
  }
  return args;
}

struct PassOutput {
  std::string stdout_text;
  std::string error_text;
};

// Runs one pass of the tool. `on_line` (download pass) sees every line of both pipes; the info
// pass keeps standard output whole instead.
core::Result<PassOutput> run_pass(const fs::path& tool, std::vector<std::string> args,
                                  const core::CancelFlag& cancel,
                                  const std::function<void(std::string_view)>& on_line) {
  // Checked before anything is started, so a job cancelled while waiting does not launch the tool.
  if (auto ok = core::check_cancelled(cancel); !ok) {
    return std::unexpected(cancelled());
  }
  PassOutput output;
  std::mutex mutex;  // the reader thread and the final read here
  // Handles one line from either pipe: invalid UTF-8 is replaced, the ends are trimmed and blank
  // lines are dropped. Progress lines on standard error stay out of the error text, where they
  // would push out the messages that classify_downloader_failure needs. `on_line` is called with
  // the mutex held, so its calls never overlap and the tracker behind it needs no lock of its own;
  // it must not take this mutex again.
  const auto take_line = [&](std::string_view raw, bool from_stderr) {
    const std::string line = core::trim_unicode(core::utf8_lossy(raw));
    if (line.empty()) {
      return;
    }
    std::lock_guard lock(mutex);
    if (from_stderr && !line.starts_with("ZVPROG")) {
      append_error_line(output.error_text, line);
    }
    if (on_line) {
      on_line(line);
    }
  };

  core::SubprocessOptions options;
  options.program = tool.string();
  options.args = std::move(args);
  // Makes a Python program use UTF-8 for its text and pipes whatever the system locale is, so
  // titles and paths in Thai arrive intact.
  options.environment.set = {{"PYTHONUTF8", "1"}, {"PYTHONIOENCODING", "utf-8"}};
  if (on_line) {
    options.stdout_options =
        core::OutputOptions::lines([&](std::string_view line) { take_line(line, false); });
    // Progress that is redrawn with carriage returns then arrives line by line instead of as one
    // growing line.
    options.stdout_options.carriage_return_ends_line = true;
  } else {
    options.stdout_options = core::OutputOptions::captured(kInfoOutputLimit);
  }
  options.stderr_options =
      core::OutputOptions::lines([&](std::string_view line) { take_line(line, true); });
  options.stderr_options.carriage_return_ends_line = true;
  // Stopping the child stops its whole process group: the tool and the ffmpeg it started.
  options.cancel = cancel;

  // The line callbacks refer to `output`, `mutex` and `on_line` in this frame, so the child has to
  // be waited for before the function returns.
  auto child = core::Subprocess::start(std::move(options));
  if (!child) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("tool_missing",
                            "เปิดตัวดาวน์โหลดคลิปไม่ได้ ลองใหม่อีกครั้ง ถ้ายังไม่ได้ให้ติดตั้งแอปใหม่"),
        fmt::format("{}: {}", tool.string(), child.error().error.message())));
  }
  const auto& result = child->wait();
  // Tested before the exit status: a child stopped by cancellation also looks like a failed one
  // and would otherwise be reported as a download error. A flag set just as the tool finishes
  // counts as cancelled too.
  if (result.cancelled || cancel.is_set()) {
    return std::unexpected(cancelled());
  }
  std::lock_guard lock(mutex);
  if (!result.success()) {
    return std::unexpected(classify_downloader_failure(output.error_text));
  }
  output.stdout_text = result.stdout_text;
  return output;
}

LinkSource link_source_of(const fs::path& file, const ClipInfo& info, bool cached) {
  LinkSource source;
  source.path = file.string();
  source.file_name = file.filename().string();
  source.id = info.id;
  source.title = info.title;
  source.duration = info.duration;
  source.uploader = info.uploader;
  source.extractor = info.extractor;
  source.webpage_url = info.webpage_url.value_or("");
  source.license = info.license;
  std::error_code error;
  const auto size = fs::file_size(file, error);
  // An unreadable size is reported as 0 and does not fail an import whose file is already in
  // place.
  source.size = error ? 0 : size;
  source.cached = cached;
  return source;
}

// The status is taken without following links, so a symbolic link is refused even when it points
// to a regular file.
bool is_plain_regular_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error)) && !error;
}

// The downloaded file: the tool's last final-file line when it names a file inside the work
// folder, else the largest media file there.
std::optional<fs::path> downloaded_file(const fs::path& work,
                                        const std::optional<std::string>& last_file) {
  if (last_file) {
    const fs::path named(*last_file);
    std::error_code error;
    const auto canonical = fs::weakly_canonical(named, error);
    // Both sides are resolved before comparing, and only a direct child of the work folder passes.
    // "<footage>/.dl-7/../x.mp4" resolves to "<footage>/x.mp4", whose parent is footage, so it is
    // not accepted and the folder is searched instead.
    const auto work_canonical = fs::weakly_canonical(work, error);
    // A path outside the work folder is never moved into the project, whatever the tool says.
    if (!error && canonical.parent_path() == work_canonical && is_plain_regular_file(canonical)) {
      return canonical;
    }
  }
  std::error_code error;
  fs::directory_iterator entries(work, error);
  if (error) {
    return std::nullopt;
  }
  std::optional<fs::path> best;
  std::uint64_t best_size = 0;
  for (const auto& entry : entries) {
    const auto name = entry.path().filename().string();
    // The extension test also keeps info.json, which lies in the same folder, from being taken for
    // the clip.
    if (!is_plain_regular_file(entry.path()) || !has_media_extension(name)) {
      continue;
    }
    std::error_code size_error;
    const auto size = fs::file_size(entry.path(), size_error);
    const std::uint64_t length = size_error ? 0 : size;
    // Of several files with equal size, the last one listed wins; a file whose size cannot be read
    // counts as 0 and is chosen only if nothing larger follows or precedes it.
    if (!best || length >= best_size) {
      best = entry.path();
      best_size = length;
    }
  }
  return best;
}

// Links are not followed, so a dangling link still counts as a taken name.
bool name_taken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Numbering starts at 2: with "a.mp4" and "a (2).mp4" present the result is "a (3).mp4". Once the
// numbers up to 999 are used up, the current time in milliseconds takes their place.
fs::path target_name(const fs::path& footage, const std::string& stem, const std::string& ext) {
  auto target = footage / fmt::format("{}.{}", stem, ext);
  for (int n = 2; n <= 999 && name_taken(target); ++n) {
    target = footage / fmt::format("{} ({}).{}", stem, n, ext);
  }
  if (name_taken(target)) {
    target = footage / fmt::format("{} ({}).{}", stem, core::unix_millis_now(), ext);
  }
  return target;
}

// Makes up to ten attempts, 300 ms apart, so it can block for about three seconds; after that it
// gives up without an error. A missing folder returns at once, which makes repeated calls
// harmless. If the name is a symbolic link, the link itself is removed and not what it points to.
void remove_work_folder(const fs::path& work) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(work, error))) {
      return;
    }
    fs::remove_all(work, error);
    if (!error) {
      return;
    }
    // A file the tool's last child still holds open: give it a moment to let go.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// Ties the folder's removal to scope, so each early return out of a TRY also cleans up.
struct WorkFolderCleanup {
  fs::path folder;
  ~WorkFolderCleanup() { remove_work_folder(folder); }
};

}  // namespace

// Playlists and live streams are refused before any detail is read. A missing "_type" counts as a
// single video. JSON that parses but is not an object is not an error here: the id and title
// become "clip" and the extractor "generic".
core::Result<ClipInfo> read_clip_info(std::string_view text) {
  auto parsed = core::parse_json(core::trim_unicode(text));
  if (!parsed) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("download_failed", "อ่านข้อมูลคลิปจากลิงก์ไม่สำเร็จ ลองใหม่อีกครั้ง"),
        parsed.error()));
  }
  const json& top = *parsed;
  const std::string type = text_rule(top, "_type").value_or("video");
  if (type == "playlist" || type == "multi_video") {
    return std::unexpected(
        core::app_error_new("playlist", "ลิงก์นี้เป็นเพลย์ลิสต์หรือหลายคลิป วางลิงก์ของคลิปเดียว"));
  }
  if (top.is_object()) {
    const auto live = top.find("is_live");
    const auto status = text_rule(top, "live_status");
    // An absent status equals neither text, so it does not refuse the clip. Other values such as
    // "was_live" pass, which lets a finished broadcast be imported.
    if ((live != top.end() && live->is_boolean() && live->get<bool>()) || status == "is_upcoming" ||
        status == "is_live") {
      return std::unexpected(
          core::app_error_new("live", "ยังนำเข้าไลฟ์สดหรือคลิปที่ยังไม่เริ่มฉายไม่ได้ รอให้ไลฟ์จบแล้วลองใหม่"));
    }
  }
  ClipInfo info;
  info.id = text_rule(top, "id").value_or("clip");
  info.title = first_text(top, {"title", "fulltitle"}).value_or(info.id);
  if (top.is_object()) {
    // When video and audio come as separate streams each has its own entry here, and
    // check_download_space adds up their sizes.
    const auto requested = top.find("requested_formats");
    if (requested != top.end() && requested->is_array() && !requested->empty()) {
      for (const auto& element : *requested) {
        info.formats.push_back(format_from(element));
      }
    }
    const auto duration = top.find("duration");
    if (duration != top.end() && duration->is_number()) {
      const double seconds = duration->get<double>();
      // Non-finite, zero and negative lengths all become 0.
      info.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    }
  }
  // Without a list of parts the top object itself describes the single format, so `formats` holds
  // at least one entry on success.
  if (info.formats.empty()) {
    info.formats.push_back(format_from(top));
  }
  info.extractor = first_text(top, {"extractor_key", "extractor"}).value_or("generic");
  info.webpage_url = first_text(top, {"webpage_url", "original_url"});
  info.uploader = first_text(top, {"uploader", "channel", "creator"});
  info.license = text_rule(top, "license");
  return info;
}

std::optional<fs::path> find_existing_clip(const fs::path& footage, std::string_view clip_id) {
  // The id passes through the same cleaning and 40-character limit as in clip_file_stem; if the
  // two differed, stored clips would no longer be found. For id "abc" the pattern "[abc]" matches
  // both "Trip [abc].mp4" and "Trip [abc] (2).mp4", and a changed title makes no difference.
  const std::string pattern = "[" + safe_file_stem(clip_id, 40) + "]";
  std::error_code error;
  fs::directory_iterator entries(footage, error);
  if (error) {
    return std::nullopt;
  }
  // The iterator is advanced by hand because increment(error) reports a read failure through
  // `error`, where ++ would throw.
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error) {
      return std::nullopt;
    }
    const auto name = it->path().filename().string();
    // A name that is not text could not be named in the reply.
    if (core::is_valid_utf8(name) && name.find(pattern) != std::string::npos &&
        has_media_extension(name) && is_plain_regular_file(it->path())) {
      return it->path();
    }
  }
  return std::nullopt;
}

// Each run of separators becomes one space, and leading ones vanish because a gap is noted only
// once `out` has text. The limit counts code points, not bytes, so 60 Thai characters take 180
// bytes. With a limit of 3, "a//b: c" gives "a b": the gap and "b" fill places two and three, and
// "c" is counted but not written.
std::string safe_file_stem(std::string_view raw, std::size_t max_chars) {
  const std::string text = core::utf8_lossy(raw);
  std::string out;
  std::size_t chars = 0;
  bool pending_gap = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t cp = core::next_code_point(text, i);
    if (is_stem_separator(cp)) {
      pending_gap = !out.empty();
      continue;
    }
    if (pending_gap) {
      if (chars < max_chars) {
        out += ' ';
      }
      ++chars;
      pending_gap = false;
    }
    if (chars < max_chars) {
      out.append(text, start, i - start);
    }
    ++chars;
  }
  std::string trimmed = core::trim_unicode(out);
  // Trailing dots are removed and the result trimmed again, so "Wait ..." becomes "Wait". A name
  // made only of dots ends up empty and becomes "clip", so ".." can never be used as a path
  // component.
  while (!trimmed.empty() && trimmed.back() == '.') {
    trimmed.pop_back();
  }
  trimmed = core::trim_unicode(trimmed);
  if (trimmed.empty() || is_reserved_device_name(trimmed)) {
    return "clip";
  }
  return trimmed;
}

// Title "A/B" with id "x1" gives "A B [x1]". find_existing_clip depends on this bracketed form.
std::string clip_file_stem(const ClipInfo& info) {
  return fmt::format("{} [{}]", safe_file_stem(info.title, 60), safe_file_stem(info.id, 40));
}

// Looks only at the text after the last dot, without regard to ASCII case: "CLIP.MP4" passes,
// "clip.mp4.part" does not.
bool has_media_extension(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  const std::string ext = ascii_lower(file_name.substr(dot + 1));
  for (const char* media : {"mp4", "mkv", "webm", "mov", "m4a", "mp3", "ogg", "ogv"}) {
    if (ext == media) {
      return true;
    }
  }
  return false;
}

// Both passes start with these. Ignoring configuration files keeps a user's own settings from
// changing the output names or formats this code relies on.
std::vector<std::string> downloader_base_args() {
  return {"--ignore-config",
          "--no-playlist",
          "--no-warnings",
          "--socket-timeout",
          "30",
          "--retries",
          "3",
          "--extractor-retries",
          "2",
          "--encoding",
          "utf-8"};
}

// Asks for the best video with the best audio, or else the best single file, preferring up to 1080
// lines, H.264 and AAC. Both passes use the same choice, so the sizes checked against the free
// space belong to the formats that are downloaded. Merged files are mp4 or mkv, both of which
// has_media_extension accepts.
std::vector<std::string> downloader_format_args() {
  return {"-f",
          "bv*+ba/b",
          "-S",
          "res:1080,vcodec:h264,acodec:aac,ext:mp4:m4a",
          "--merge-output-format",
          "mp4/mkv"};
}

bool version_supports_js_runtimes(std::string_view version) {
  const auto parsed = parse_version(version);
  // Arrays compare number by number, so 2025.9.30 is older than 2025.11.12 although it would sort
  // later as text. An unreadable version counts as unsupported.
  return parsed && *parsed >= kJsRuntimesSince;
}

namespace {

std::vector<std::string> joined_args(std::vector<std::string> head,
                                     const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The clip's details as the tool wrote them (kept to hand back to it), and as read.
struct ClipInfoPass {
  std::string text;
  ClipInfo info;
};

// Asks the tool about the link without downloading anything.
core::Result<ClipInfoPass> read_link_info(const fs::path& tool, const std::string& url,
                                          const std::vector<std::string>& extra,
                                          const core::CancelFlag& cancel) {
  auto info_args =
      joined_args(joined_args(downloader_base_args(), downloader_format_args()), extra);
  // "--" ends the options, so the link cannot be read as one. The flat listing describes a
  // playlist without visiting its entries, which is enough for read_clip_info to refuse it.
  info_args.insert(info_args.end(), {"-J", "--flat-playlist", "--", url});
  const PassOutput info_pass = TRY(run_pass(tool, std::move(info_args), cancel, nullptr));
  ClipInfoPass out;
  out.text = core::utf8_lossy(info_pass.stdout_text);
  out.info = TRY(read_clip_info(out.text));
  return out;
}

// Room for the formats twice over (the parts and the merged file) and a margin.
core::Status check_download_space(const fs::path& footage, const ClipInfo& info) {
  std::uint64_t expected = 0;
  for (const auto& format : info.formats) {
    expected = saturating_add(expected, format.expected_size);
  }
  // Parts of 300,000,000 and 20,000,000 bytes need 2 × 320,000,000 + 100,000,000 = 740,000,000
  // bytes free. The sums saturate, so absurd sizes cannot wrap round to a small need. When the
  // free space is not known the check passes.
  const std::uint64_t need = saturating_add(saturating_add(expected, expected), kFreeSpaceMargin);
  if (const auto free = storage::disk_free_bytes(footage); free.known && free.bytes < need) {
    return std::unexpected(core::disk_full_error(need, free.bytes));
  }
  return {};
}

// A fresh work folder, whatever an earlier run of the same job left in it.
core::Status create_work_folder(const fs::path& work) {
  // Leftovers must go first, because downloaded_file may pick the largest media file here and
  // would take an old one for the new clip.
  remove_work_folder(work);
  std::error_code error;
  fs::create_directories(work, error);
  if (error) {
    return std::unexpected(core::app_error_io("สร้างโฟลเดอร์ดาวน์โหลด", error));
  }
  return {};
}

// The download pass: the formats the info pass chose, progress as lines the tracker reads, the
// file named by `stem` in the work folder.
std::vector<std::string> download_arguments(const std::vector<std::string>& extra,
                                            const fs::path& work, const std::string& stem,
                                            const fs::path& info_json) {
  auto download_args = joined_args(downloader_base_args(), downloader_format_args());
  // ZVPROG and ZVFILE mark the lines meant for this program among the tool's other output;
  // run_pass tests for the first, so the template and that test must change together. Printing a
  // field normally makes the tool only simulate, hence "--no-simulate".
  download_args.insert(
      download_args.end(),
      {"--newline", "--progress", "--progress-template",
       "download:ZVPROG %(progress.status)s %(progress.downloaded_bytes)s "
       "%(progress.total_bytes)s %(progress.total_bytes_estimate)s %(progress.speed)s "
       "%(info.format_id)s",
       "--progress-template",
       "postprocess:ZVPROG post %(progress.status)s %(progress.postprocessor)s", "--print",
       "after_move:ZVFILE %(filepath)s", "--no-simulate", "--no-mtime", "--no-part"});
  download_args = joined_args(std::move(download_args), extra);
  // "%(ext)s" is left for the tool to fill in, while the stem itself holds no "%". Loading the
  // saved JSON gives the tool the details of the first pass without asking the site for them
  // again.
  download_args.insert(download_args.end(),
                       {"--fragment-retries", "3", "-o", (work / (stem + ".%(ext)s")).string(),
                        "--load-info-json", info_json.string()});
  return download_args;
}

// Runs the download pass, reporting its progress, and finds the file it made.
core::Result<fs::path> download_clip(const fs::path& tool, std::vector<std::string> args,
                                     const ClipInfo& info, const fs::path& work,
                                     const ClipProgressSink& progress,
                                     const core::CancelFlag& cancel) {
  progress("download", 0.05, "กำลังดาวน์โหลดคลิป");
  DownloadTracker tracker(info.formats);
  std::optional<std::string> last_file;
  const PassOutput download_pass =
      TRY(run_pass(tool, std::move(args), cancel, [&](std::string_view line) {
        if (const auto event = parse_downloader_line(line)) {
          handle_downloader_event(*event, tracker, last_file, progress);
        }
      }));
  // A successful exit alone is not enough: a run that left no usable file is classified from its
  // error text like a failed one.
  auto found = downloaded_file(work, last_file);
  if (!found) {
    return std::unexpected(classify_downloader_failure(download_pass.error_text));
  }
  return std::move(*found);
}

// Moves the downloaded file into the footage folder under a name not yet taken there.
core::Result<fs::path> place_download(const fs::path& found, const fs::path& footage,
                                      const std::string& stem) {
  // The has_extension test guards substr(1), which throws on an empty string. A name ending in a
  // bare dot gives an empty extension and becomes "mp4" below.
  std::string ext = found.has_extension() ? ascii_lower(found.extension().string().substr(1)) : "";
  if (ext.empty() || !core::is_valid_utf8(ext)) {
    ext = "mp4";
  }
  auto target = target_name(footage, stem, ext);
  if (const auto moved = core::move_into_place(found, target)) {
    return std::unexpected(core::app_error_io("ย้ายไฟล์ที่ดาวน์โหลด", moved));
  }
  return target;
}

}  // namespace

core::Result<LinkSource> run_clip_downloader(const ClipProgressSink& progress, const fs::path& tool,
                                             const fs::path& project, std::string_view link,
                                             std::string_view job_id,
                                             const core::CancelFlag& cancel) {
  // The link, ffmpeg and the footage folder are settled before the tool is first run, so a bad
  // link or missing program fails without network work.
  const std::string url = TRY(validate_link_url(link));
  const fs::path ffmpeg = TRY(media::ffmpeg_path());
  const fs::path footage =
      TRY(files::checked_folder_beneath(project, "footage", true, "สร้างโฟลเดอร์ footage"));
  const auto extra = shared_extra_args(tool, ffmpeg);

  progress("info", 0, "กำลังอ่านข้อมูลคลิปจากลิงก์");
  const ClipInfoPass info_pass = TRY(read_link_info(tool, url, extra, cancel));
  const ClipInfo& info = info_pass.info;
  // Looked up only now because the id comes from the info pass, and before the space check so that
  // a full disk does not refuse a clip already here.
  if (const auto existing = find_existing_clip(footage, info.id)) {
    progress("done", 1, "คลิปนี้ดาวน์โหลดไว้ในโปรเจกต์แล้ว");
    return link_source_of(*existing, info, true);
  }
  TRY(check_download_space(footage, info));

  // The job id is cleaned like a title, so it stays one folder name. Being inside footage, the
  // work folder shares its parent with the final file, and the move stays within that tree.
  const auto work = footage / (".dl-" + safe_file_stem(job_id, 64));
  TRY(create_work_folder(work));
  // Must follow the creation and stay in scope to the end: from here on each return, including
  // those inside TRY, removes the folder.
  const WorkFolderCleanup cleanup{work};
  const auto info_json = work / "info.json";
  TRY(core::write_atomic(info_json, info_pass.text, "บันทึกข้อมูลคลิป"));

  const std::string stem = clip_file_stem(info);
  const fs::path found = TRY(download_clip(tool, download_arguments(extra, work, stem, info_json),
                                           info, work, progress, cancel));
  const fs::path target = TRY(place_download(found, footage, stem));
  // Removed before the import is recorded and reported as done; the cleanup object then finds
  // nothing left to delete.
  remove_work_folder(work);

  // Recorded after the move because only then is the final name known, which may have gained a
  // number such as " (2)".
  record_link_source(footage, SourceRecord{
                                  .file_name = target.filename().string(),
                                  .id = info.id,
                                  .title = info.title,
                                  .extractor = info.extractor,
                                  .url = info.webpage_url.value_or(""),
                                  .uploader = info.uploader,
                                  .license = info.license,
                                  .downloaded_at_ms = core::unix_millis_now(),
                              });
  progress("done", 1, "ดาวน์โหลดคลิปเสร็จแล้ว");
  return link_source_of(target, info, false);
}

}  // namespace zorvik::linkimport
