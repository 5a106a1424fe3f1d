// The one way a file reaches ffmpeg or ffprobe as an input. Left to itself, ffmpeg takes a file
// for whatever its bytes look like and follows what they name: a playlist or a concat script
// under a picture's or a clip's name opens other files on the disk. Every input here is read by
// the file protocol alone and by a demuxer that reads the one file it is given: for files from
// outside, one of the media and picture demuxers the program reads; for a picture, the one its
// first bytes show; for the program's own files, the one they were written with.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

// The arguments of one input, ending with "-i" and its name; the caller's own options for that
// input (-ss, -t, -loop, ...) go before them. ffprobe takes the same form.
using InputArgs = std::vector<std::string>;

// The demuxers a file from outside may be read with, as ffmpeg's comma-separated list: the
// containers and sound formats the program imports, and single pictures. None of them opens
// another file or address (no playlist, concat script, image sequence or manifest).
extern const std::string_view kMediaDemuxers;

// The kind of picture its first bytes show: the kind of the signature they hold
// (`picture_signature_kind`: "png", "jpg", "gif", "tiff", "bmp", "ico", "webp", "avif" or
// "heif"), else "svg" for markup that opens an SVG, or none.
std::optional<std::string> recognise_picture(std::string_view bytes);

// How many first bytes `recognise_picture` wants to see.
inline constexpr std::size_t kPictureHeadBytes = 2048;

// The kind of picture at `file`, or none when it is no picture or cannot be read: the file the
// child will read by that name, so a link in the last name (a user's picture that is a link to
// the real one) is followed as the child follows it; never blocking on a pipe.
std::optional<std::string> picture_kind_of_file(const std::filesystem::path& file);

// The same for the open regular file `fd`, read where its bytes lie.
std::optional<std::string> picture_kind_of_open_file(int fd);

// True when the bytes of `file` show the picture kind its extension `ext` (lower case) claims:
// "png", "jpg"/"jpeg", "webp", "gif", "bmp", "tif"/"tiff", "ico", "svg", and either ISO brand
// for "heic", "heif" and "avif". False for any other extension.
bool picture_matches_name(const std::filesystem::path& file, std::string_view ext);

// A video, sound or picture from the user, the network or a stored library: the file protocol
// only, and the demuxer of the picture its first bytes show, or else one chosen among
// `kMediaDemuxers`, so any other kind is refused by ffmpeg.
InputArgs media_input(const std::filesystem::path& file);

// One input's file: a path the child opens by its name, or a file the program checked and opened
// once (`core::open_checked_file`), which the child inherits and opens as "/proc/self/fd/N", so
// it reads that file whatever has been renamed over its name since. The run must pass the
// descriptor on (`pass_to` into `FfmpegRun::passed_files`); one it does not pass opens nothing.
struct InputFile {
  InputFile(const std::filesystem::path& file) : path(file) {}  // NOLINT: a path is an input
  static InputFile opened(int fd);

  void pass_to(std::vector<int>& passed_files) const {
    if (fd >= 0) {
      passed_files.push_back(fd);
    }
  }

  std::filesystem::path path;  // for an opened file, its "/proc/self/fd/N"
  int fd = -1;                 // the opened file's descriptor, or -1
};

// `media_input` and `picture_input` for either: an opened file's demuxer is chosen from the
// descriptor's own bytes.
InputArgs media_input(const InputFile& file);
std::optional<InputArgs> picture_input(const InputFile& file,
                                       std::initializer_list<std::string_view> expected_kinds = {});

// A picture, its demuxer named from its first bytes; none when the bytes are no picture ffmpeg
// reads (an SVG included). When `expected_kinds` is given, the bytes must show one of them (a
// name's claim: "png", "jpg", ...).
std::optional<InputArgs> picture_input(const std::filesystem::path& file,
                                       std::initializer_list<std::string_view> expected_kinds = {});

// A file the program wrote itself, with the muxer whose demuxer is named here.
enum class OwnFormat {
  mov,  // .mp4 / .mov / .m4a
  wav,
  rawvideo,  // the caller names its size, pixel format and rate before the input
};
InputArgs own_input(const std::filesystem::path& file, OwnFormat format);

// A concat list the program wrote (its lines made by `concat_list_line`); the files it names are
// held to the file protocol and `kMediaDemuxers` too.
InputArgs concat_list_input(const std::filesystem::path& list);

// How many inputs a run of arguments made of these doors holds.
std::size_t input_count(const std::vector<std::string>& args);

// A graph of lavfi's sources (the program's own text, never a file name from outside).
InputArgs lavfi_input(std::string_view graph);

// What the program writes into the child's standard input, read with `demuxer` ("rawvideo",
// "image2pipe"); the caller names its size, pixel format and rate before it.
InputArgs stdin_input(std::string_view demuxer);

}  // namespace zorvik::media
