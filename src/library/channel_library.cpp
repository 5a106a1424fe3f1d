#include "library/channel_library.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "core/app_error.hpp"
#include "core/atomic_file.hpp"
#include "core/cancel.hpp"
#include "core/checked_file.hpp"
#include "core/clock.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/preview_frames.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"
#include "storage/paths.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace zorvik::library {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotFound = "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว";
constexpr std::string_view kNotLibraryFile = "ไฟล์นี้ไม่ใช่ไฟล์ในคลังสื่อ";
constexpr std::size_t kStemChars = 60;
constexpr auto kThumbLimit = std::chrono::seconds(30);

std::unexpected<std::string> fail(std::string_view text) {
  return std::unexpected(std::string(text));
}

std::unexpected<std::string> fail_os(std::string_view text, const std::error_code& error) {
  return std::unexpected(fmt::format("{}{}", text, error.message()));
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// The text of a path component, or `fallback` when it is empty or not valid UTF-8.
std::string component_text(const fs::path& component, std::string_view fallback) {
  const std::string text = component.string();
  if (text.empty() || !core::is_valid_utf8(text)) {
    return std::string(fallback);
  }
  return text;
}

bool exists_no_follow(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Places `source` at `target`, never over a file already there: a hard link, else a copy through
// a temporary file of this call's own ("<target>.part", numbered when another copy holds that
// name). EEXIST when the name was taken meanwhile, so the caller tries the next name.
std::error_code place_file(const fs::path& source, const core::CheckedFile* opened,
                           const fs::path& target) {
  std::error_code error;
  if (opened != nullptr) {
    // A hard link to the very file that was opened, through its descriptor's name.
    if (::linkat(AT_FDCWD, core::descriptor_path(opened->fd.get()).c_str(), AT_FDCWD,
                 target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return error;
    }
    error = std::error_code(errno, std::generic_category());
  } else {
    fs::create_hard_link(source, target, error);
  }
  if (!error || error == std::errc::file_exists) {
    return error;
  }
  auto part =
      core::TempOutput::create(target, core::part_suffix(target), core::TempNaming::fixed, 0644);
  if (!part) {
    return part.error();
  }
  error.clear();
  if (opened != nullptr) {
    auto copied = core::copy_into_file(opened->fd.get(), AT_FDCWD, part->path(), {.replace = true});
    if (!copied) {
      return copied.error().error;
    }
  } else {
    fs::copy_file(source, part->path(), fs::copy_options::overwrite_existing, error);
    if (error) {
      return error;
    }
  }
  return part->commit_as_new(target);
}

}  // namespace

const core::record::Table& LibraryItem::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LibraryItem::path>("path"),
      record::written<&LibraryItem::file_name>("fileName"),
      record::written<&LibraryItem::size>("size"),
      record::written<&LibraryItem::kind>("kind"),
  };
  static constexpr record::Table kTable{"LibraryItem", kFields};
  return kTable;
}

storage::TextResult<fs::path> channel_library_dir(const fs::path& data, std::string_view channel) {
  // A channel's identifier follows the same rule as a project's folder name.
  if (!storage::is_project_id(channel)) {
    return std::unexpected(fmt::format("รหัสช่องไม่ถูกต้อง: {}", channel));
  }
  return data / "channels" / std::string(channel) / "library";
}

std::optional<std::string> path_ext_lower_utf8(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext.size() <= 1 || !core::is_valid_utf8(ext)) {
    return std::nullopt;
  }
  return ascii_lower(ext.substr(1));
}

std::optional<std::string> library_kind(std::string_view ext) {
  for (const char* video : {"mp4", "mov", "m4v", "webm", "mkv", "avi"}) {
    if (ext == video) {
      return "video";
    }
  }
  for (const char* image : {"png", "jpg", "jpeg", "webp", "gif", "heic", "heif"}) {
    if (ext == image) {
      return "image";
    }
  }
  for (const char* audio : {"mp3", "wav", "m4a", "aac", "ogg", "flac"}) {
    if (ext == audio) {
      return "audio";
    }
  }
  return std::nullopt;
}

std::string library_stem(std::string_view stem) {
  std::string out;
  for (std::size_t i = 0; i < stem.size();) {
    const std::size_t start = i;
    const char32_t cp = core::next_code_point(stem, i);
    const bool kept_ascii = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                            (cp >= '0' && cp <= '9') || cp == '-' || cp == '_';
    if (kept_ascii) {
      out += static_cast<char>(cp);
    } else if (cp <= 0x9F || core::is_unicode_space(cp)) {
      out += '-';
    } else {
      out.append(stem, start, i - start);
    }
  }
  const auto first = out.find_first_not_of('-');
  if (first == std::string::npos) {
    return "file";
  }
  out = out.substr(first, out.find_last_not_of('-') - first + 1);
  // The first 60 characters, never cutting one in half.
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < out.size() && chars < kStemChars) {
    core::next_code_point(out, i);
    ++chars;
  }
  out.resize(std::min(i, out.size()));
  return out.empty() ? "file" : out;
}

storage::TextResult<fs::path> resolve_library_file(const fs::path& data, const fs::path& path) {
  const auto ext = path_ext_lower_utf8(path);
  if (!ext || !library_kind(*ext)) {
    return fail(kNotLibraryFile);
  }
  std::error_code error;
  const auto canonical = fs::canonical(path, error);
  if (error) {
    return fail(kNotFound);
  }
  const auto channels = fs::canonical(data / "channels", error);
  if (error) {
    return fail(kNotLibraryFile);
  }
  const auto rel = canonical.lexically_relative(channels);
  std::vector<fs::path> parts(rel.begin(), rel.end());
  if (rel.empty() || parts.size() != 3 || parts[0] == ".." || parts[1] != "library") {
    return fail(kNotLibraryFile);
  }
  if (!fs::is_regular_file(fs::status(canonical, error)) || error) {
    return fail(kNotFound);
  }
  return canonical;
}

namespace {

std::string library_unsupported_text(std::string_view ext) {
  return fmt::format(
      "ไม่รองรับไฟล์ .{} — คลังสื่อเก็บวิดีโอ (MP4, MOV, WebM) รูป (JPG, PNG, WebP, HEIC) "
      "และเสียง (MP3, WAV, M4A)",
      ext);
}

}  // namespace

namespace {

// `add_library_file`, made of `opened` when it is given (the open file behind `source`).
storage::TextResult<LibraryItem> add_file(const fs::path& data, std::string_view channel,
                                          const fs::path& source, const core::CheckedFile* opened) {
  const auto ext = path_ext_lower_utf8(source);
  if (!ext) {
    return fail("ไฟล์นี้ไม่มีนามสกุล จึงไม่รู้ว่าเป็นไฟล์ชนิดไหน");
  }
  const auto kind = library_kind(*ext);
  if (!kind) {
    return std::unexpected(library_unsupported_text(*ext));
  }
  std::error_code error;
  const auto own = fs::symlink_status(source, error);
  // Only a plain file: a link, a folder or a device (a pipe would block the copy) is refused.
  if (opened == nullptr && (error || !fs::is_regular_file(own))) {
    return fail(kNotFound);
  }
  const auto size = opened != nullptr ? opened->size() : fs::file_size(source, error);
  if (error && opened == nullptr) {
    return fail(kNotFound);
  }
  const auto folder = TRY(channel_library_dir(data, channel));
  if (const auto created = storage::create_folder_all(folder)) {
    return fail_os("สร้างโฟลเดอร์ไม่ได้: ", created);
  }
  const std::string picked = component_text(source.filename(), "file");
  const std::string stem = library_stem(component_text(source.stem(), "file"));

  auto candidate = folder / fmt::format("{}-{}.{}", stem, core::unix_millis_now(), *ext);
  for (std::uint64_t attempt = 1;; ++attempt) {
    if (!exists_no_follow(candidate)) {
      const auto placed = place_file(source, opened, candidate);
      if (!placed) {
        break;
      }
      if (placed != std::errc::file_exists) {
        return fail_os("คัดลอกไฟล์ไม่ได้: ", placed);
      }
    }
    candidate = folder / fmt::format("{}-{}-{}.{}", stem, core::unix_millis_now(), attempt, *ext);
  }
  // A picture is kept only when its bytes are the kind its name says: anything else under a
  // picture's name (a playlist, a video) is no picture of the library.
  if (*kind == "image" && !media::picture_matches_name(candidate, *ext)) {
    std::error_code ignored;
    fs::remove(candidate, ignored);
    return std::unexpected(library_unsupported_text(*ext));
  }
  return LibraryItem{candidate, picked, size, *kind};
}

}  // namespace

storage::TextResult<LibraryItem> add_library_file(const fs::path& data, std::string_view channel,
                                                  const fs::path& source) {
  return add_file(data, channel, source, nullptr);
}

storage::TextResult<LibraryItem> copy_library_file(const fs::path& data, std::string_view channel,
                                                   const fs::path& path) {
  const auto resolved = TRY(resolve_library_file(data, path));
  const auto opened = core::open_checked_file(data / "channels", resolved);
  if (!opened) {
    return fail(opened.error() == core::CheckedFileRefusal::outside ? kNotLibraryFile : kNotFound);
  }
  return add_file(data, channel, resolved, &*opened);
}

storage::TextResult<bool> remove_library_file(const fs::path& data, const fs::path& path) {
  const auto resolved = resolve_library_file(data, path);
  if (!resolved) {
    // Nothing there any more: removing it again is not a failure.
    std::error_code error;
    if (!fs::exists(fs::status(path, error)) || error) {
      return false;
    }
    return std::unexpected(resolved.error());
  }
  std::error_code error;
  fs::path preview = *resolved;
  preview += ".thumb.jpg";
  fs::remove(preview, error);
  error.clear();
  if (!fs::remove(*resolved, error) && error) {
    return fail_os("ลบไฟล์ไม่ได้: ", error);
  }
  return true;
}

bool is_nonempty_file(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return !error && size > 0;
}

storage::TextResult<fs::path> library_thumb(const fs::path& data, const fs::path& path) {
  const auto resolved = TRY(resolve_library_file(data, path));
  fs::path preview = resolved;
  preview += ".thumb.jpg";
  if (is_nonempty_file(preview)) {
    return preview;
  }
  const std::string kind =
      library_kind(path_ext_lower_utf8(resolved).value_or("")).value_or("video");
  // The file checked is opened once inside the channels folder, and ffmpeg reads that descriptor:
  // a link renamed over it since is never followed out of the library.
  const auto opened = core::open_checked_file(data / "channels", resolved);
  if (!opened) {
    return fail(opened.error() == core::CheckedFileRefusal::outside ? kNotLibraryFile : kNotFound);
  }
  const auto input = media::InputFile::opened(opened->fd.get());
  const auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(ffmpeg.error().message);
  }
  // The picture in the making, named by the clock and this process (the shape the start-up
  // sweep knows) and created here first: previews of two files begun in one millisecond would
  // otherwise write one file, and one of them would show the other's picture.
  fs::path temp;
  for (std::uint64_t millis = core::unix_millis_now();; ++millis) {
    temp = resolved.parent_path() / fmt::format(".{}-{}.thumb.jpg", millis, ::getpid());
    const core::UniqueFd made(
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (made) {
      break;
    }
    if (errno != EEXIST) {
      return fail_os("บันทึกภาพตัวอย่างไม่ได้: ", core::last_os_error());
    }
  }
  const std::vector<int> seeks = kind == "video" ? std::vector<int>{1, 0} : std::vector<int>{0};
  for (const int seek : seeks) {
    auto args = media::ffmpeg_base_args();
    if (kind == "video" && seek > 0) {
      args.insert(args.end(), {"-ss", media::seek_text(seek)});
    }
    if (kind == "image") {
      // A picture is read by the demuxer its bytes show; bytes of no picture make no preview.
      const auto picture = media::picture_input(input);
      if (!picture) {
        break;
      }
      args.insert(args.end(), picture->begin(), picture->end());
    } else {
      const auto door = media::media_input(input);
      args.insert(args.end(), door.begin(), door.end());
    }
    if (kind == "audio") {
      args.insert(args.end(),
                  {"-filter_complex",
                   "color=c=0x1E1B4B:s=480x480[bg];[0:a]aformat=channel_layouts=mono,"
                   "showwavespic=s=480x240:colors=0xA78BFA:scale=sqrt[w];[bg][w]overlay=0:120:"
                   "format=auto," +
                       media::jpeg_frame_filter({})});
    } else {
      args.insert(
          args.end(),
          {"-vf", media::jpeg_frame_filter("scale='if(gt(iw,ih),-2,360)':'if(gt(iw,ih),360,-2)'")});
    }
    args.insert(args.end(), {"-frames:v", "1", "-q:v", "4", "-update", "1", "-f", "image2",
                             media::ffmpeg_file_arg(temp)});

    media::FfmpegRun run;
    run.program = *ffmpeg;
    run.args = std::move(args);
    input.pass_to(run.passed_files);
    run.step = "ทำภาพตัวอย่าง";
    run.stdout_limit = 65'536;
    const auto deadline = std::chrono::steady_clock::now() + kThumbLimit;
    run.watch = [deadline]() -> std::optional<core::AppError> {
      if (std::chrono::steady_clock::now() >= deadline) {
        return core::app_error_new("timeout", "ทำภาพตัวอย่างนานเกินไป");
      }
      return std::nullopt;
    };
    // Whether this attempt worked is told by the picture it left, not by its exit.
    (void)media::run_ffmpeg(run);
    if (is_nonempty_file(temp)) {
      if (const auto error = core::move_into_place(temp, preview)) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail_os("บันทึกภาพตัวอย่างไม่ได้: ", error);
      }
      return preview;
    }
  }
  std::error_code ignored;
  fs::remove(temp, ignored);
  return fail("ทำภาพตัวอย่างของไฟล์นี้ไม่ได้");
}

}  // namespace zorvik::library
