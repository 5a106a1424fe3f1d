/*
 * Builds the path of a channel's kit folder, cleans base names, and puts files into the folder by
 * one route. A temporary output is created beside the target with `brand_temp`, filled by
 * `write_temp` or by ffmpeg in `convert_to_png`, and handed to `move_into_place`, which asks
 * `unique_brand_path` for names until one can be taken. `save_brand_image` runs that whole route
 * for bytes held in memory, and the file import uses the same steps for files on disk. The final
 * name appears only after the content is finished, so the move has to stay last. No state is
 * shared between calls except the folder itself, which is why name clashes are settled at the
 * move.
 */
#include "brandkit/brand_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "brandkit/brandkit_texts.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/cancel.hpp"
#include "core/clock.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"
#include "storage/paths.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <chrono>

namespace zorvik::brandkit {
namespace {

namespace fs = std::filesystem;

// Counted in code points, not bytes: 60 Thai letters take 180 bytes in UTF-8.
constexpr std::size_t kSlugChars = 60;
constexpr auto kConvertLimit = std::chrono::seconds(30);

// Bounds the retries in `move_into_place`; only a name clash uses up another try.
constexpr int kPlaceTries = 1000;

// The link itself is looked at, so a dangling link still counts as taken. A status that cannot be
// read counts as free, which leaves the decision to the move.
bool taken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// `bytes` written into a new temporary output beside `target`.
storage::TextResult<core::TempOutput> write_temp(const fs::path& target, std::string_view suffix,
                                                 std::string_view bytes) {
  auto temp = brand_temp(target, suffix);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  // No O_CREAT, since `brand_temp` has already made the file; O_NOFOLLOW makes the open fail if a
  // link now stands at that name.
  core::UniqueFd fd(::open(temp->path().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  std::error_code error = fd ? core::write_all(fd.get(), bytes) : core::last_os_error();
  if (error) {
    return std::unexpected(fmt::format(texts::kSaveFileFailed, error.message()));
  }
  return std::move(*temp);
}

}  // namespace

const core::record::Table& BrandFile::fields() {
  namespace record = core::record;
  // Static, so the reference handed out stays valid after the call returns.
  static constexpr record::Field kFields[] = {
      record::written<&BrandFile::path>("path"),
      record::written<&BrandFile::file_name>("fileName"),
      record::written<&BrandFile::size>("size"),
      record::written<&BrandFile::kind>("kind"),
      record::optional<&BrandFile::converted_from>("convertedFrom", record::Empty::omit),
  };
  static constexpr record::Table kTable{"BrandFile", kFields};
  return kTable;
}

storage::TextResult<fs::path> brandkit_dir(const fs::path& data, std::string_view channel) {
  // Checked before joining: ".." would climb out of the channels folder, and an absolute path on
  // the right of "/" would replace the data folder altogether.
  if (!storage::is_project_id(channel)) {
    return std::unexpected(fmt::format(texts::kBadChannelId, channel));
  }
  return data / "channels" / std::string(channel) / "brandkit";
}

// Expects valid UTF-8, which the callers check first. For example " My Logo! " becomes
// "-My-Logo--" and is then trimmed to "My-Logo".
std::string brand_file_slug(std::string_view base) {
  std::string out;
  for (std::size_t i = 0; i < base.size();) {
    const std::size_t start = i;
    // Moves `i` past the character, so `start` to `i` spans its source bytes and the last branch
    // can copy them unchanged.
    const char32_t cp = core::next_code_point(base, i);
    const bool kept_ascii = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                            (cp >= '0' && cp <= '9') || cp == '-' || cp == '_';
    if (kept_ascii) {
      out += static_cast<char>(cp);
    } else if (cp < 0xA0 || core::is_unicode_space(cp)) {
      // This takes in "/" and ".", so a slug cannot add a path component or a second extension.
      out += '-';
    } else {
      out.append(base, start, i - start);
    }
  }
  const auto first = out.find_first_not_of('-');
  // Covers an empty result as well as one made only of "-"; past this point at least one other
  // character exists.
  if (first == std::string::npos) {
    return "file";
  }
  out = out.substr(first, out.find_last_not_of('-') - first + 1);
  // Stepping by whole characters keeps the cut from splitting a multi-byte one. The cut follows
  // the trim, so a long name may still end in "-".
  std::size_t chars = 0;
  std::size_t end = 0;
  while (end < out.size() && chars < kSlugChars) {
    core::next_code_point(out, end);
    ++chars;
  }
  out.resize(std::min(end, out.size()));
  return out.empty() ? "file" : out;
}

fs::path unique_brand_path(const fs::path& folder, std::string_view slug, std::string_view ext) {
  auto candidate = folder / fmt::format("{}-{}.{}", slug, core::unix_millis_now(), ext);
  // The counter alone makes each candidate new, so the search moves on even if the clock stands
  // still.
  for (std::uint64_t counter = 1; taken(candidate); ++counter) {
    candidate = folder / fmt::format("{}-{}-{}.{}", slug, core::unix_millis_now(), counter, ext);
  }
  return candidate;
}

storage::TextResult<void> convert_to_png(const fs::path& input, const fs::path& output,
                                         std::string_view ext) {
  const auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(ffmpeg.error().message);
  }
  // Every failure from here on goes through this, so no partial PNG is left at `output`.
  const auto failed = [&output] {
    core::remove_quietly(output);
    return std::unexpected(std::string(texts::kConvertToPngFailed));
  };
  // The bytes must show the claimed kind (an ISO picture may carry either brand), and ffmpeg
  // is told that kind's demuxer: never left to guess, it would take a playlist or a container in
  // a picture's name for what it is and follow what it names.
  const auto input_args = [&]() -> std::optional<media::InputArgs> {
    if (ext == "heic" || ext == "heif" || ext == "avif") {
      return media::picture_input(input, {"heif", "avif"});
    }
    if (ext == "tif" || ext == "tiff") {
      return media::picture_input(input, {"tiff"});
    }
    if (ext == "gif" || ext == "bmp" || ext == "ico") {
      return media::picture_input(input, {ext});
    }
    // An extension outside the lists, or one not in lower case, ends in failure before ffmpeg is
    // started.
    return std::nullopt;
  }();
  if (!input_args) {
    return failed();
  }
  media::FfmpegRun run;
  run.program = *ffmpeg;
  run.args = media::ffmpeg_base_args();
  run.args.insert(run.args.end(), input_args->begin(), input_args->end());
  // An animated GIF gives just its first frame. The format and codec are named because a temporary
  // name ending in ".part.tmp" tells ffmpeg neither, and "-update 1" makes image2 write to that
  // one name instead of a numbered series.
  run.args.insert(run.args.end(), {"-frames:v", "1", "-update", "1", "-f", "image2", "-c:v", "png",
                                   media::ffmpeg_file_arg(output)});
  run.step = std::string(texts::kConvertToPngStep);
  run.watch = media::deadline_watch(std::chrono::steady_clock::now() + kConvertLimit,
                                    std::string(texts::kConvertToPngTooSlow));
  const auto ran = media::run_ffmpeg(run);
  // The callers' output already exists as an empty file, so its presence proves nothing; it must
  // have content too.
  if (ran && core::is_non_empty_file(output)) {
    return {};
  }
  return failed();
}

storage::TextResult<core::TempOutput> brand_temp(const fs::path& target, std::string_view suffix) {
  auto temp = core::TempOutput::create(target, suffix, core::TempNaming::per_process, 0644);
  if (!temp) {
    return std::unexpected(fmt::format(texts::kSaveFileFailed, temp.error().message()));
  }
  return std::move(*temp);
}

storage::TextResult<fs::path> move_into_place(core::TempOutput& temp, const fs::path& folder,
                                              std::string_view slug, std::string_view ext) {
  // Starts as a clash so that the loop is entered; any other error ends it at once.
  std::error_code error = std::make_error_code(std::errc::file_exists);
  for (int tries = 0; tries < kPlaceTries && error == std::errc::file_exists; ++tries) {
    // Never over a file: two saves may be given one free name, and the second then takes the
    // next one instead of replacing the first.
    auto target = unique_brand_path(folder, slug, ext);
    error = temp.commit_as_new(target);
    if (!error) {
      return target;
    }
  }
  temp.remove();
  return std::unexpected(fmt::format(texts::kCopyFailed, error.message()));
}

std::string normal_image_ext(std::string_view ext) {
  std::string lower = core::ascii_lower(ext);
  return lower == "jpeg" ? std::string("jpg") : lower;
}

// Expects the result of `normal_image_ext`: "jpeg" or "PNG" passed directly gives none.
std::optional<ImageStore> image_store_of(std::string_view ext) {
  for (const std::string_view kept : {"png", "jpg", "webp", "svg"}) {
    if (ext == kept) {
      return ImageStore::unchanged;
    }
  }
  for (const std::string_view converted :
       {"gif", "bmp", "ico", "tif", "tiff", "heic", "heif", "avif"}) {
    if (ext == converted) {
      return ImageStore::converted;
    }
  }
  return std::nullopt;
}

storage::TextResult<BrandFile> save_brand_image(const fs::path& data, std::string_view channel,
                                                std::string_view base_name, std::string_view ext,
                                                std::string_view bytes) {
  // Kind and size are settled before the folder is created, so a refusal on either leaves nothing
  // on disk.
  const std::string normal = normal_image_ext(ext);
  const auto store = image_store_of(normal);
  if (!store) {
    return std::unexpected(std::string(texts::kNotSupportedPicture));
  }
  if (bytes.size() > kMaxBrandFileBytes) {
    return std::unexpected(std::string(kTooLarge100));
  }
  const auto folder = brandkit_dir(data, channel);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  if (const auto error = storage::create_folder_all(*folder)) {
    return std::unexpected(fmt::format(texts::kMakeFolderFailed, error.message()));
  }
  // "logo.v2.png" has the stem "logo.v2" and the slug "logo-v2". A stem of punctuation alone, such
  // as "!!!", becomes "file", not "logo".
  const std::string stem = fs::path(std::string(base_name)).stem().string();
  const std::string slug =
      brand_file_slug(stem.empty() || !core::is_valid_utf8(stem) ? std::string("logo") : stem);

  // The temporary outputs take the final name's stem; the name itself is chosen as they move.
  if (*store == ImageStore::unchanged) {
    // Kept as it came, so its bytes must be the picture its name says (a document's "logo.png"
    // may hold anything).
    if (media::recognise_picture(bytes.substr(0, media::kPictureHeadBytes)) != normal) {
      return std::unexpected(std::string(texts::kNotSupportedPicture));
    }
    auto temp = write_temp(*folder / fmt::format("{}.{}", slug, normal), kPartSuffix, bytes);
    if (!temp) {
      return std::unexpected(temp.error());
    }
    auto target = move_into_place(*temp, *folder, slug, normal);
    if (!target) {
      return std::unexpected(target.error());
    }
    // The reported name leaves out the time stamp that the stored path carries.
    return BrandFile{target->string(), fmt::format("{}.{}", slug, normal), bytes.size(), "image",
                     std::nullopt};
  }
  // Both temporary files are gone when this returns.
  const auto beside = *folder / fmt::format("{}.png", slug);
  // Both outputs are made from the same target, so this one needs its own suffix. It ends in a
  // convertible extension, which `brandkit_kind` does not list.
  auto raw = write_temp(beside, fmt::format("raw.part.{}", normal), bytes);
  if (!raw) {
    return std::unexpected(raw.error());
  }
  auto converted = brand_temp(beside);
  if (!converted) {
    return std::unexpected(converted.error());
  }
  auto made = convert_to_png(raw->path(), converted->path(), normal);
  // Removed before the result is looked at, so the source bytes go on success and failure alike.
  raw->remove();
  if (!made) {
    return std::unexpected(made.error());
  }
  auto target = move_into_place(*converted, *folder, slug, "png");
  if (!target) {
    return std::unexpected(target.error());
  }
  std::error_code error;
  // The PNG's size differs from that of `bytes`, so it is read from disk. If that fails the reply
  // says 0, as the picture is already stored.
  const auto size = fs::file_size(*target, error);
  return BrandFile{target->string(), fmt::format("{}.png", slug), error ? 0 : size, "image",
                   normal};
}

}  // namespace zorvik::brandkit
