#include "media/ffmpeg_input.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/checked_file.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"

#include <algorithm>

namespace zorvik::media {

namespace {

// Reading a file: its protocol alone, so nothing it names (a "subfile:", an address) is reached.
constexpr std::string_view kFileProtocol = "file";

// The demuxer of a picture of each kind, each reading the one stream it is given.
std::optional<std::string_view> picture_demuxer(std::string_view kind) {
  struct Demuxer {
    std::string_view kind;
    std::string_view name;
  };
  static constexpr Demuxer kDemuxers[] = {
      {"png", "png_pipe"}, {"jpg", "jpeg_pipe"}, {"webp", "webp_pipe"},
      {"gif", "gif"},      {"bmp", "bmp_pipe"},  {"tiff", "tiff_pipe"},
      {"ico", "ico"},      {"heif", "mov"},      {"avif", "mov"},
  };
  for (const auto& demuxer : kDemuxers) {
    if (demuxer.kind == kind) {
      return demuxer.name;
    }
  }
  return std::nullopt;
}

InputArgs named_input(std::string_view protocols, std::string_view demuxer, std::string name) {
  return {"-protocol_whitelist", std::string(protocols), "-f", std::string(demuxer), "-i",
          std::move(name)};
}

}  // namespace

const std::string_view kMediaDemuxers =
    "mov,matroska,avi,mpegts,mxf,flv,asf,mpeg,mp3,wav,aac,flac,ogg,aiff,"
    "png_pipe,jpeg_pipe,webp_pipe,bmp_pipe,tiff_pipe,gif";

std::optional<std::string> recognise_picture(std::string_view bytes) {
  if (const auto kind = picture_signature_kind(bytes)) {
    return std::string(*kind);
  }
  std::string head = core::ascii_lower(core::utf8_lossy(bytes.substr(0, kPictureHeadBytes)));
  std::string_view rest = head;
  while (rest.starts_with("\xEF\xBB\xBF")) {
    rest.remove_prefix(3);
  }
  const std::string trimmed = core::trim_unicode(rest);
  if (trimmed.starts_with('<') && head.find("<svg") != std::string::npos) {
    return "svg";
  }
  return std::nullopt;
}

std::optional<std::string> picture_kind_of_file(const std::filesystem::path& file) {
  const auto head = core::read_file_head(file, kPictureHeadBytes, core::LastLink::follow);
  if (!head) {
    return std::nullopt;
  }
  return recognise_picture(*head);
}

std::optional<std::string> picture_kind_of_open_file(int fd) {
  const auto head = core::read_head_at(fd, kPictureHeadBytes);
  if (!head) {
    return std::nullopt;
  }
  return recognise_picture(*head);
}

bool picture_matches_name(const std::filesystem::path& file, std::string_view ext) {
  const auto kind = picture_kind_of_file(file);
  if (!kind) {
    return false;
  }
  if (ext == "heic" || ext == "heif" || ext == "avif") {
    return *kind == "heif" || *kind == "avif";
  }
  if (ext == "jpeg") {
    return *kind == "jpg";
  }
  if (ext == "tif") {
    return *kind == "tiff";
  }
  return *kind == ext;
}

namespace {

InputArgs media_input_of_kind(const std::optional<std::string>& kind,
                              const std::filesystem::path& file) {
  // A picture's own demuxer scores below the image-sequence reader on some pictures ffmpeg
  // itself wrote, so a picture is named by its bytes rather than left to the probe.
  if (kind) {
    if (const auto demuxer = picture_demuxer(*kind)) {
      return named_input(kFileProtocol, *demuxer, ffmpeg_file_arg(file));
    }
  }
  return {"-protocol_whitelist",
          std::string(kFileProtocol),
          "-format_whitelist",
          std::string(kMediaDemuxers),
          "-i",
          ffmpeg_file_arg(file)};
}

}  // namespace

InputArgs media_input(const std::filesystem::path& file) {
  return media_input_of_kind(picture_kind_of_file(file), file);
}

InputFile InputFile::opened(int fd) {
  InputFile file(core::descriptor_path(fd));
  file.fd = fd;
  return file;
}

InputArgs media_input(const InputFile& file) {
  return media_input_of_kind(
      file.fd >= 0 ? picture_kind_of_open_file(file.fd) : picture_kind_of_file(file.path),
      file.path);
}

namespace {

std::optional<InputArgs> picture_input_of_kind(
    const std::optional<std::string>& kind, const std::filesystem::path& file,
    std::initializer_list<std::string_view> expected_kinds) {
  if (!kind) {
    return std::nullopt;
  }
  if (expected_kinds.size() > 0 &&
      std::ranges::find(expected_kinds, std::string_view(*kind)) == expected_kinds.end()) {
    return std::nullopt;
  }
  const auto demuxer = picture_demuxer(*kind);
  if (!demuxer) {
    return std::nullopt;
  }
  // The demuxer named, never guessed: a second look at the file (a swap after the sniff) still
  // reads nothing but the bytes of one picture of that kind.
  return named_input(kFileProtocol, *demuxer, ffmpeg_file_arg(file));
}

}  // namespace

std::optional<InputArgs> picture_input(const std::filesystem::path& file,
                                       std::initializer_list<std::string_view> expected_kinds) {
  return picture_input_of_kind(picture_kind_of_file(file), file, expected_kinds);
}

std::optional<InputArgs> picture_input(const InputFile& file,
                                       std::initializer_list<std::string_view> expected_kinds) {
  return picture_input_of_kind(
      file.fd >= 0 ? picture_kind_of_open_file(file.fd) : picture_kind_of_file(file.path),
      file.path, expected_kinds);
}

InputArgs own_input(const std::filesystem::path& file, OwnFormat format) {
  std::string_view demuxer;
  switch (format) {
    case OwnFormat::mov:
      demuxer = "mov";
      break;
    case OwnFormat::wav:
      demuxer = "wav";
      break;
    case OwnFormat::rawvideo:
      demuxer = "rawvideo";
      break;
  }
  return named_input(kFileProtocol, demuxer, ffmpeg_file_arg(file));
}

InputArgs concat_list_input(const std::filesystem::path& list) {
  // The list's own files are opened with these same limits, so the concat demuxer is allowed
  // beside the media ones: a list line naming a playlist is refused like the playlist itself.
  return {"-protocol_whitelist",
          std::string(kFileProtocol),
          "-format_whitelist",
          "concat," + std::string(kMediaDemuxers),
          "-f",
          "concat",
          "-safe",
          "0",
          "-i",
          ffmpeg_file_arg(list)};
}

std::size_t input_count(const std::vector<std::string>& args) {
  return static_cast<std::size_t>(std::ranges::count(args, std::string_view("-i")));
}

InputArgs lavfi_input(std::string_view graph) {
  return {"-f", "lavfi", "-i", std::string(graph)};
}

InputArgs stdin_input(std::string_view demuxer) {
  return named_input("pipe", demuxer, "pipe:0");
}

}  // namespace zorvik::media
