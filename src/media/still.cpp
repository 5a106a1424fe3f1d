/*
 * Produces the upright JPEG still that is used in place of an imported photo. HEIC pictures are
 * converted, by ffmpeg or failing that by heif-convert, and JPEG files are turned when their EXIF
 * data asks for it; other files get no still. The orientation is read straight from the first
 * bytes of the file, through the JPEG segments and the TIFF block inside them, and is then mapped
 * to an ffmpeg filter. Results are written to a temporary output beside the still and committed
 * only once complete.
 */
#include "media/still.hpp"

#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/subprocess.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "files/path_guard.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/media_errors.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// Goes through unsigned char so that bytes from 0x80 up do not turn into huge values.
unsigned byte_at(std::string_view data, std::size_t at) {
  return static_cast<unsigned char>(data[at]);
}

// The bytes 01 12 read as 0x1201 in little endian and 0x0112 in big endian.
std::uint16_t read_u16(std::string_view data, std::size_t at, bool little_endian) {
  const unsigned a = byte_at(data, at);
  const unsigned b = byte_at(data, at + 1);
  return static_cast<std::uint16_t>(little_endian ? (b << 8) | a : (a << 8) | b);
}

std::uint32_t read_u32(std::string_view data, std::size_t at, bool little_endian) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    // Visits the most significant byte first: from at + 3 downwards in little endian, from at
    // upwards in big endian.
    const std::size_t index = little_endian ? at + 3 - k : at + k;
    value = (value << 8) | byte_at(data, index);
  }
  return value;
}

// When the absolute form cannot be found, the path is used as given and the program that receives
// it reports any trouble.
fs::path absolute_or_same(const fs::path& path) {
  std::error_code error;
  auto absolute = fs::absolute(path, error);
  return error ? path : absolute;
}

// The temporary output of a still beside `target`, removed unless committed.
core::Result<core::TempOutput> still_temp(const fs::path& target, std::string_view suffix) {
  auto temp = core::TempOutput::create(target, suffix, core::TempNaming::per_process);
  if (!temp) {
    return std::unexpected(core::app_error_io(kSaveStillContext, temp.error()));
  }
  return std::move(*temp);
}

core::Status commit_still(core::TempOutput& temp) {
  if (const auto error = temp.commit()) {
    return std::unexpected(core::app_error_io(kSaveStillContext, error));
  }
  return {};
}

// Makes one attempt at writing the JPEG to `temp`. Both methods share the run and the output check
// below and differ only in program and arguments.
core::Status run_heic_method(HeicMethod method, const fs::path& imported, const fs::path& temp,
                             const core::CancelFlag& cancel) {
  FfmpegRun run;
  run.step = std::string(kHeicStep);
  run.cancel = cancel;
  if (method == HeicMethod::ffmpeg) {
    const auto input = picture_input(imported, {"heif", "avif"});
    if (!input) {
      return std::unexpected(ffmpeg_failed_error(kHeicStep, "not a HEIF picture"));
    }
    // No filter is passed, which leaves ffmpeg's own rotation on.
    run.args = image_convert_args(*input, std::nullopt, temp);
  } else {
    // Looked up at every use, like the program would be on the user's search path.
    const auto program = core::find_on_path("heif-convert");
    if (!program) {
      return std::unexpected(ffmpeg_missing_error("heif-convert"));
    }
    // The output's ".jpg" ending selects JPEG; "--" keeps any name from reading as an option.
    run.program = *program;
    run.args = {"-q", "92", "--", absolute_or_same(imported).string(),
                absolute_or_same(temp).string()};
  }
  TRY(run_ffmpeg(run));
  // A converter may end without an error and still have written nothing, so the file itself is
  // checked.
  if (!core::is_non_empty_file(temp)) {
    return std::unexpected(ffmpeg_failed_error(kHeicStep, "no output"));
  }
  return {};
}

core::Result<std::optional<std::string>> convert_heic(const fs::path& imported,
                                                      const fs::path& still_path,
                                                      const core::CancelFlag& cancel) {
  auto output = TRY(still_temp(still_path, "part.jpg"));
  const fs::path temp = output.path();
  std::string failure_lines;
  bool converted = false;
  // The second method runs only when the first has failed; both write to the same temporary path.
  for (const auto method : {HeicMethod::ffmpeg, HeicMethod::heif_convert}) {
    auto attempt = run_heic_method(method, imported, temp, cancel);
    if (attempt) {
      converted = true;
      break;
    }
    // What a failed attempt wrote is no output of the next one.
    core::remove_quietly(temp);
    // Being cancelled is not a failed method: going on would start the other converter after the
    // user asked to stop.
    if (std::strcmp(attempt.error().code, "cancelled") == 0) {
      return std::unexpected(std::move(attempt.error()));
    }
    if (!failure_lines.empty()) {
      failure_lines += '\n';
    }
    // Collects one entry per method, so the final error tells why each of them failed.
    failure_lines += std::string(heic_method_name(method)) + ": " +
                     attempt.error().detail.value_or(attempt.error().message);
  }
  if (!converted) {
    return std::unexpected(core::error_with_detail(heic_convert_error(), std::move(failure_lines)));
  }

  // The converted JPEG may itself carry an orientation. Then it only serves as input for a second
  // pass that writes the still; otherwise it becomes the still as it is.
  if (const auto filter = orientation_filter(jpeg_exif_orientation(read_file_head(temp)))) {
    auto rotated = rotate_upright(temp, *filter, still_path, cancel);
    // Removed before the result is looked at, so the intermediate file goes away after a failed
    // rotation too.
    output.remove();
    TRY(rotated);
  } else {
    TRY(commit_still(output));
  }
  return std::optional<std::string>(kStillName);
}

}  // namespace

std::string_view heic_method_name(HeicMethod method) {
  return method == HeicMethod::ffmpeg ? "Ffmpeg" : "HeifConvert";
}

// A still is recorded as a name inside the source folder and is joined to it; the original path is
// used as recorded.
fs::path source_input_path(const fs::path& source_folder, const Manifest& manifest) {
  if (manifest.still) {
    return source_folder / *manifest.still;
  }
  return fs::path(manifest.original_path);
}

bool is_heic_path(const fs::path& path) {
  const auto extension = files::path_ext_lower(path);
  return extension == "heic" || extension == "heif";
}

// Returns at most kFileHeadBytes bytes, fewer for a short file and none when it cannot be opened.
// jpeg_exif_orientation takes an empty head for an upright picture.
std::string read_file_head(const fs::path& path) {
  // The user's file, opened without blocking: a named pipe in its place has no head.
  auto file = core::open_regular_file(AT_FDCWD, path, core::LastLink::follow);
  if (!file) {
    return {};
  }
  const int fd = file->get();
  std::string head(kFileHeadBytes, '\0');
  std::size_t held = 0;
  // One read may deliver less than was asked for, so it goes on until the buffer is full or the
  // file ends.
  while (held < head.size()) {
    const ssize_t count = ::read(fd, head.data() + held, head.size() - held);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    // An error midway ends the loop like the end of the file does, and the bytes read so far are
    // kept.
    if (count <= 0) {
      break;
    }
    held += static_cast<std::size_t>(count);
  }
  head.resize(held);
  return head;
}

// Walks the JPEG segments to the Exif one. Whatever is missing, cut off or out of range gives 1,
// upright, so a damaged header never fails the import.
std::uint16_t jpeg_exif_orientation(std::string_view data) {
  const std::size_t n = data.size();
  // Six bytes are the start marker and the first four bytes of a segment, which sets up the
  // invariant below.
  if (n < 6 || byte_at(data, 0) != 0xFF || byte_at(data, 1) != 0xD8) {
    return 1;
  }
  // Invariant of the walk: bytes i .. i + 3 exist.
  std::size_t i = 2;
  while (true) {
    if (byte_at(data, i) != 0xFF) {
      return 1;
    }
    const unsigned marker = byte_at(data, i + 1);
    // 0xFF in the marker's place is a fill byte, so the walk moves on by one. That needs byte i +
    // 4 to exist, or the invariant would break.
    if (marker == 0xFF) {
      if (n < i + 5) {
        return 1;
      }
      i += 1;
      continue;
    }
    // End of image or start of the scan: picture data follows, with no header segments left to
    // search.
    if (marker == 0xD9 || marker == 0xDA) {
      return 1;
    }
    // The big-endian length counts its own two bytes but not the marker: at i = 2 a length of 16
    // puts the next segment at 20.
    const std::size_t end = i + 2 + read_u16(data, i + 2, false);
    // A length of 0 or 1 would make the subtraction below wrap around, and an end past n means the
    // segment is cut off.
    if (end < i + 4 || end > n) {
      return 1;
    }
    const std::string_view body = data.substr(i + 4, end - (i + 4));
    // The length 6 is given because a view made from the literal alone would stop at its first
    // zero byte. Segments with this marker but another signature are skipped and the walk goes on.
    if (marker == 0xE1 && body.size() > 5 && body.starts_with(std::string_view("Exif\0\0", 6))) {
      // Four bytes of marker and length and six of signature are skipped; offsets in the TIFF
      // block count from there.
      const auto value = tiff_orientation(data.substr(i + 10, end - (i + 10)));
      return value && *value >= 1 && *value <= 8 ? *value : 1;
    }
    if (n < end + 4) {
      return 1;
    }
    i = end;
  }
}

// The block starts with its byte order and holds the offset of its first directory at byte 4. With
// a directory at 8, the entry count is at 8, the first entry at 10 and that entry's value at 18.
std::optional<std::uint16_t> tiff_orientation(std::string_view block) {
  const std::size_t n = block.size();
  if (n < 2) {
    return std::nullopt;
  }
  bool little_endian = false;
  if (block.starts_with("II")) {
    little_endian = true;
  } else if (!block.starts_with("MM")) {
    return std::nullopt;
  }
  if (n < 8) {
    return std::nullopt;
  }
  // 64 bits wide, so that adding to an offset near 2^32 cannot wrap past the range checks.
  const std::uint64_t ifd = read_u32(block, 4, little_endian);
  if (ifd + 2 > n) {
    return std::nullopt;
  }
  const std::uint16_t count = read_u16(block, static_cast<std::size_t>(ifd), little_endian);
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t entry = ifd + 2 + 12 * k;
    // The count comes from the file and may promise more entries than the block holds.
    if (entry + 2 > n) {
      break;
    }
    // 274 is the TIFF tag number of the orientation.
    if (read_u16(block, static_cast<std::size_t>(entry), little_endian) == 274) {
      if (entry + 10 > n) {
        return std::nullopt;
      }
      // A 16-bit value fills the first two bytes of the four-byte value field in either byte
      // order.
      return read_u16(block, static_cast<std::size_t>(entry + 8), little_endian);
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> orientation_filter(std::uint16_t orientation) {
  // Indexed by the orientation itself; the first two entries only keep the positions right.
  // Orientation 6 gives "transpose=clock", a quarter turn clockwise, and 3 flips both ways, which
  // is a half turn.
  constexpr std::array<std::string_view, 9> kFilters = {"",
                                                        "",
                                                        "hflip",
                                                        "hflip,vflip",
                                                        "vflip",
                                                        "transpose=cclock_flip",
                                                        "transpose=clock",
                                                        "transpose=clock_flip",
                                                        "transpose=cclock"};
  if (orientation < 2 || orientation > 8) {
    return std::nullopt;
  }
  return kFilters[orientation];
}

std::vector<std::string> image_convert_args(const InputArgs& input,
                                            std::optional<std::string_view> filter,
                                            const fs::path& output) {
  auto args = ffmpeg_base_args();
  if (filter) {
    // With a filter of our own ffmpeg must not apply the orientation as well, or the picture would
    // be turned twice. It is an input option and so has to precede the input.
    args.emplace_back("-noautorotate");
  }
  args.insert(args.end(), input.begin(), input.end());
  args.insert(args.end(), {"-frames:v", "1", "-an", "-sn", "-dn"});
  args.insert(args.end(), {"-vf", jpeg_frame_filter(filter.value_or(std::string_view()))});
  // Format and codec are named outright instead of being derived from the file name, and "-update
  // 1" makes the image writer treat that name as one file, not as a numbered sequence.
  args.insert(args.end(), {"-q:v", "2", "-update", "1", "-f", "image2", "-c:v", "mjpeg",
                           ffmpeg_file_arg(output)});
  return args;
}

core::Status rotate_upright(const fs::path& input, std::string_view filter, const fs::path& output,
                            const core::CancelFlag& cancel) {
  auto temp = TRY(still_temp(output, "part.jpg"));
  // The orientation was read from JPEG bytes; ffmpeg is told so.
  const auto picture = picture_input(input, {"jpg"});
  if (!picture) {
    temp.remove();
    return std::unexpected(ffmpeg_failed_error(kRotateStep, "not a JPEG picture"));
  }
  FfmpegRun run;
  run.args = image_convert_args(*picture, filter, temp.path());
  run.step = std::string(kRotateStep);
  run.cancel = cancel;
  TRY(run_ffmpeg(run));
  return commit_still(temp);
}

// An empty value means that no still is needed and the imported file can be used directly; an
// error means that one was needed and could not be made.
core::Result<std::optional<std::string>> make_still(const fs::path& imported,
                                                    const fs::path& source_folder,
                                                    const core::CancelFlag& cancel) {
  const fs::path still_path = source_folder / kStillName;
  // HEIC is converted whatever its orientation, while a JPEG gets a still only when it has to be
  // turned.
  if (is_heic_path(imported)) {
    return convert_heic(imported, still_path, cancel);
  }
  const auto extension = files::path_ext_lower(imported);
  if (extension != "jpg" && extension != "jpeg") {
    return std::optional<std::string>();
  }
  const auto filter = orientation_filter(jpeg_exif_orientation(read_file_head(imported)));
  // An upright JPEG is left alone, which spares it another lossy encoding.
  if (!filter) {
    return std::optional<std::string>();
  }
  TRY(rotate_upright(imported, *filter, still_path, cancel));
  return std::optional<std::string>(kStillName);
}

}  // namespace zorvik::media
