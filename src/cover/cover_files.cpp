/*
 * Saves a cover picture, lays one over the opening of a clip, and shows a project file's folder on
 * the desktop. Each command resolves the project folder first and checks the other paths against
 * it. Saving decodes the picture and compares its real type with the file name before writing.
 * Baking holds the checked descriptors of clip and picture open, has ffprobe and then ffmpeg read
 * through them, and commits the temporary output only once the encode has succeeded.
 */
#include "cover/cover_files.hpp"

#include "core/base64.hpp"
#include "core/beneath.hpp"
#include "core/desktop_open.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "cover/clip_colour.hpp"
#include "cover/cover_frames.hpp"
#include "files/beneath.hpp"
#include "files/path_guard.hpp"
#include "files/project_files.hpp"
#include "files/write_beneath.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/tool_location.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <system_error>
#include <vector>

namespace zorvik::cover {
namespace fs = std::filesystem;
using storage::TextResult;

namespace {

constexpr std::string_view kNotInRender = "ไฟล์ปกต้องอยู่ในโฟลเดอร์ render/";
constexpr std::string_view kTempLikeName = "ไฟล์ปกต้องไม่ตั้งชื่อลงท้ายด้วย .part (ชื่อแบบนี้ใช้กับไฟล์ที่กำลังสร้าง)";
constexpr std::string_view kOnlyProjectFiles = "ใช้ได้เฉพาะไฟล์ในโปรเจกต์";
constexpr std::string_view kBakeStep = "ใส่ปกเฟรมแรก";
// 24 MiB, measured on the decoded bytes rather than on the longer base64 text.
constexpr std::size_t kMaxCoverBytes = 25'165'824;
constexpr std::size_t kBakeStdoutLimit = 65'536;

enum class PictureKind { jpeg = 1, png };

// A cover is a JPEG or a PNG, told by the one picture sniffer; a WebP is no cover.
std::optional<PictureKind> picture_kind(std::string_view bytes) {
  const auto mime = media::sniff_image_mime(bytes);
  if (mime == "image/jpeg") {
    return PictureKind::jpeg;
  }
  if (mime == "image/png") {
    return PictureKind::png;
  }
  return std::nullopt;
}

// The payload of a data URL ("data:...," and what follows), or the whole text.
std::string_view data_url_payload(std::string_view data_url) {
  // The comma must stand at index 5 or later, just past "data:" at the earliest: "data:,AAAA"
  // gives "AAAA". Text without that prefix comes back whole, so bare base64 is taken too.
  const auto comma = data_url.find(',');
  if (comma != std::string_view::npos && comma >= 5 && data_url.starts_with("data:")) {
    return data_url.substr(comma + 1);
  }
  return data_url;
}

// A failed `stat` also gives 0, so a reported size of 0 does not prove the file is empty.
std::uint64_t size_or_zero(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// W and H of a bake: at least 2, even.
std::uint32_t bake_side(std::uint32_t side) {
  // Integer division drops the odd pixel: 1081 becomes 1080, while 0 and 1 become 2. The yuv420p
  // output stores colour at half size both ways, which needs even sides.
  return std::max<std::uint32_t>(side, 2) / 2 * 2;
}

// Handed to `TRY_MAP` in `cover_bake`, where the helpers' plain-text refusals must become an
// `AppError`.
core::AppError invalid(std::string text) {
  return core::app_error_new("invalid_request", std::move(text));
}

}  // namespace

const core::record::Table& SavedFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SavedFile::path>("path"),
      record::written<&SavedFile::size>("size"),
  };
  static constexpr record::Table kTable{"SavedFile", kFields};
  return kTable;
}

TextResult<fs::path> validate_cover_rel(std::string_view rel_path,
                                        std::initializer_list<std::string_view> extensions) {
  auto rel = files::validate_rel_path(rel_path);
  if (!rel) {
    return rel;
  }
  const auto first = rel->begin();
  // Compared by whole path components, and something must follow the folder: "render/a.jpg"
  // passes, "renders/a.jpg" and "render" alone do not.
  if (first == rel->end() || *first != "render" || std::next(first) == rel->end()) {
    return std::unexpected(std::string(kNotInRender));
  }
  const std::string extension = files::path_ext_lower(*rel);
  if (std::ranges::find(extensions, extension) == extensions.end()) {
    std::string allowed;
    for (const auto wanted : extensions) {
      allowed += allowed.empty() ? "" : " / ";
      allowed += wanted;
    }
    return std::unexpected("ไฟล์ปกต้องเป็น " + allowed);
  }
  return rel;
}

TextResult<core::CheckedFile> resolve_project_file(const fs::path& project, std::string_view path) {
  fs::path file(path);
  // Only a relative path goes through the relative-path check; for either form it is
  // `open_checked_file` that decides whether the file lies in the project.
  if (!file.is_absolute()) {
    auto rel = TRY(files::validate_rel_path(path));
    file = project / rel;
  }
  auto opened = core::open_checked_file(project, file);
  // A missing file is the one refusal with a text of its own; the others share the project-only
  // message.
  if (!opened && opened.error() == core::CheckedFileRefusal::missing) {
    return std::unexpected("ไม่พบไฟล์: " + file.string());
  }
  if (!opened) {
    return std::unexpected(std::string(kOnlyProjectFiles));
  }
  return std::move(*opened);
}

TextResult<SavedFile> cover_save(std::string_view project_dir, std::string_view rel_path,
                                 std::string_view data_url) {
  auto project = TRY(files::resolve_in_project(project_dir));
  auto rel = TRY(validate_cover_rel(rel_path, {"jpg", "jpeg", "png"}));
  const auto bytes = core::base64_decode(data_url_payload(data_url));
  if (!bytes) {
    return std::unexpected(std::string("ข้อมูลรูปไม่ถูกต้อง (base64)"));
  }
  if (bytes->size() > kMaxCoverBytes) {
    return std::unexpected(std::string("รูปใหญ่เกินไป"));
  }
  const auto kind = picture_kind(*bytes);
  if (!kind) {
    return std::unexpected(std::string("ข้อมูลไม่ใช่รูป JPG / PNG"));
  }
  // Both sides must agree, so PNG bytes named .jpg and JPEG bytes named .png are refused alike;
  // .jpg and .jpeg count as the same type.
  if ((files::path_ext_lower(rel) == "png") != (*kind == PictureKind::png)) {
    return std::unexpected(std::string("นามสกุลไฟล์ไม่ตรงกับชนิดรูป"));
  }
  // Through a temporary file of this call's own beside the target, renamed over it.
  TRY(files::write_file_beneath(project.folder, rel, *bytes));
  return SavedFile{.path = (project.folder / rel).string(), .size = bytes->size()};
}

core::Result<SavedFile> cover_bake(const BakeRequest& request) {
  auto project = TRY_MAP(files::resolve_in_project(request.project_dir), invalid);
  // `video` and `picture` must live until ffmpeg has finished: the `InputFile` objects below are
  // made from their raw descriptor numbers.
  auto video = TRY_MAP(resolve_project_file(project.folder, request.video), invalid);
  auto picture = TRY_MAP(resolve_project_file(project.folder, request.cover), invalid);
  auto rel = TRY_MAP(validate_cover_rel(request.out_rel, {"mp4"}), invalid);
  // A bake writes "<stem>.part.mp4" until it is done, as the render does beside its outputs: an
  // output of that form would, once finished, take another run's temporary file.
  if (core::is_fixed_part_name(rel)) {
    return std::unexpected(invalid(std::string(kTempLikeName)));
  }
  // Catches the same path before any folder is made; the device and inode test further down needs
  // the folder resolved first.
  if (project.folder / rel == video.path) {
    return std::unexpected(invalid("ไฟล์ปลายทางต้องไม่ใช่คลิปเดิม"));
  }
  auto folder =
      TRY(files::checked_folder_beneath(project.folder, rel.parent_path(), true, "สร้างโฟลเดอร์"));
  const fs::path output = folder / rel.filename();
  // The clip may also be reached by another name, such as a hard link, which comparing paths
  // cannot show; equal device and inode numbers do. An output that does not exist yet fails `stat`
  // and goes on.
  if (struct stat there{}; ::stat(output.c_str(), &there) == 0 &&
                           there.st_dev == video.info.st_dev && there.st_ino == video.info.st_ino) {
    return std::unexpected(invalid("ไฟล์ปลายทางต้องไม่ใช่คลิปเดิม"));
  }
  const auto ffmpeg = TRY(media::ffmpeg_path());
  // Exclusive, and numbered when another bake holds the name, so two bakes never share it.
  auto part = core::TempOutput::create(output, "part.mp4", core::TempNaming::fixed, 0644);
  if (!part) {
    return std::unexpected(core::app_error_io("บันทึกคลิปที่มีปก", part.error()));
  }
  // Clamping does not bring NaN into range, hence the test on the next line: 0 gives "0.100", 3
  // gives "0.500" and NaN gives "0.100".
  const double cover_seconds = std::clamp(request.seconds, 0.1, 0.5);
  const std::string x = fmt::format("{:.3f}", std::isnan(cover_seconds) ? 0.1 : cover_seconds);
  const std::uint32_t w = bake_side(request.width);
  const std::uint32_t h = bake_side(request.height);
  const auto ffprobe = TRY(media::ffprobe_path());
  // The cover is converted into the clip's own colour space: platforms often show these first
  // frames as the thumbnail, and a cover in another matrix would shift every colour of it.
  // Both are read through the descriptors opened when they were checked.
  const auto video_file = media::InputFile::opened(video.fd.get());
  const auto picture_file = media::InputFile::opened(picture.fd.get());
  const ClipColour colour = clip_colour(ffprobe, video_file);
  // Order matters here: ffmpeg numbers inputs as they come, so the clip is `[0:v]` and the picture
  // `[1:v]` in the filter. `-loop 1 -t` applies to the input that follows it, turning the still
  // picture into a stream of `x` seconds.
  std::vector<std::string> args = media::ffmpeg_base_args();
  const auto video_input = media::media_input(video_file);
  args.insert(args.end(), video_input.begin(), video_input.end());
  args.insert(args.end(), {"-loop", "1", "-t", x});
  const auto picture_input = media::media_input(picture_file);
  args.insert(args.end(), picture_input.begin(), picture_input.end());
  // The cover is scaled until it fills `w` by `h`, then cropped at the centre: a 1000x1000 picture
  // for 1080x1920 grows to 1920x1920 and loses 420 columns on each side. The clip itself is not
  // scaled. `eof_action=pass` lets it run on after the picture ends, and `0:a?` accepts a clip
  // without sound.
  args.insert(
      args.end(),
      {"-filter_complex",
       fmt::format("[1:v]scale={0}:{1}:force_original_aspect_ratio=increase,crop={0}:{1},"
                   "setsar=1,{3}[c];[0:v][c]overlay=0:0:eof_action=pass:enable='lt(t,{2})'[v]",
                   w, h, x, media::yuv_filter(colour.matrix, colour.range, "yuv420p")),
       "-map",
       "[v]",
       "-map",
       "0:a?",
       "-c:v",
       "libx264",
       "-preset",
       "veryfast",
       "-crf",
       "18",
       "-pix_fmt",
       "yuv420p",
       "-c:a",
       "copy",
       "-movflags",
       "+faststart",
       "-f",
       "mp4",
       media::ffmpeg_file_arg(part->path())});
  std::vector<int> passed;
  video_file.pass_to(passed);
  picture_file.pass_to(passed);
  // A failure or timeout returns here, before `commit`, so an unfinished encode never takes the
  // output's name.
  TRY(run_ffmpeg_with_timeout(std::chrono::seconds(120), kBakeStep, std::move(args), ffmpeg,
                              kBakeStdoutLimit, std::move(passed)));
  // `commit` answers with an error code, so a true value here means failure.
  if (const auto error = part->commit()) {
    return std::unexpected(core::app_error_io("บันทึกคลิปที่มีปก", error));
  }
  return SavedFile{.path = output.string(), .size = size_or_zero(output)};
}

storage::TextStatus cover_reveal(std::string_view project_dir, std::string_view path) {
  auto project = TRY(files::resolve_in_project(project_dir));
  std::error_code ec;
  // `canonical` fails on a path that does not exist and resolves links, so the check below
  // compares the real location with the project folder.
  const auto resolved = fs::canonical(fs::path(path), ec);
  if (ec) {
    return std::unexpected(std::string("ไม่พบไฟล์"));
  }
  if (!core::path_within(resolved, project.folder)) {
    return std::unexpected(std::string("เปิดได้เฉพาะไฟล์ในโปรเจกต์"));
  }
  // The desktop's file manager has no portable way to select a file: it is shown its folder.
  const fs::path folder = fs::is_directory(resolved, ec) ? resolved : resolved.parent_path();
  if (auto opened = core::open_with_desktop(folder.string()); !opened) {
    return std::unexpected("เปิดโฟลเดอร์ไม่ได้: " + opened.error().message());
  }
  return {};
}

}  // namespace zorvik::cover
