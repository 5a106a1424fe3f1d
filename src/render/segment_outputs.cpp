/*
 * Appends ffmpeg's output arguments for one cut, wraps a job's progress reporter as the matting
 * step's sink, and picks a numeric string out of JSON. The output arguments rely on a filter graph
 * that defines [a] and, unless the composition draws the picture, [vp]. ffmpeg applies options to
 * the output path that follows them, so the order of insertion decides which file each option
 * shapes.
 */
#include "render/segment_outputs.hpp"

#include "core/ascii_text.hpp"
#include "media/decimal_text.hpp"
#include "media/ffmpeg_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace zorvik::render {

namespace {

struct Encoding {
  const char* preset;
  const char* crf;
};

Encoding encoding_of(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::draft:
      return {"ultrafast", "28"};
    case RenderQuality::preview:
      return {"medium", "22"};
    case RenderQuality::final:
      break;
  }
  return {"fast", "18"};
}

}  // namespace

void segment_output_args(std::vector<std::string>& args, std::uint64_t frames,
                         RenderQuality quality, const std::filesystem::path& video_path,
                         const std::filesystem::path& sound_path, std::uint32_t threads,
                         CutPicture picture) {
  if (picture == CutPicture::in_composition) {
    args.insert(args.end(), {"-map", "[a]", "-vn", "-c:a", "pcm_s16le", "-ar", "48000", "-ac", "2",
                             "-map_metadata", "-1", "-dn", media::ffmpeg_file_arg(sound_path)});
    return;
  }
  // The frame count ends the picture but cannot lengthen it, so the graph behind [vp] has to
  // supply at least that many frames.
  args.insert(args.end(),
              {"-map", "[vp]", "-frames:v", std::to_string(frames), "-an", "-c:v", "libx264"});
  if (picture == CutPicture::lossless) {
    // Read once by the join and decoded once by the composition: no index move.
    args.insert(args.end(), {"-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"});
  } else {
    const auto encoding = encoding_of(quality);
    args.insert(args.end(), {"-profile:v", "high", "-preset", encoding.preset, "-crf", encoding.crf,
                             "-pix_fmt", "yuv420p"});
  }
  if (threads > 0) {
    args.insert(args.end(), {"-threads", std::to_string(threads)});
  }
  args.insert(args.end(), {"-map_metadata", "-1", "-dn"});
  if (picture == CutPicture::encoded) {
    args.insert(args.end(), {"-movflags", "+faststart"});
  }
  // The picture's path closes the first output; the metadata and data-stream options are repeated
  // because ffmpeg does not carry them over to the second.
  args.insert(args.end(), {media::ffmpeg_file_arg(video_path), "-map", "[a]", "-vn", "-c:a",
                           "pcm_s16le", "-ar", "48000", "-ac", "2", "-map_metadata", "-1", "-dn",
                           media::ffmpeg_file_arg(sound_path)});
}

media::MatteProgressSink matte_progress(core::JobProgress progress, core::ProgressShare share,
                                        std::optional<std::string> message) {
  // The sink holds its own copies of the reporter, share and message, so it can be called after
  // this function has returned.
  return [progress = std::move(progress), share, message = std::move(message)](
             std::string_view, double fraction, std::optional<std::string>) {
    // Written out rather than std::clamp so that a NaN passes through (the reporter shows 0).
    if (fraction < 0) {
      fraction = 0;
    } else if (fraction > 1) {
      fraction = 1;
    }
    progress.report("matte", share.at(fraction), message);
  };
}

std::optional<std::string> json_number_text(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) {
    return std::nullopt;
  }
  const auto text = core::trim_ascii_space(found->get_ref<const std::string&>());
  // Parsed just as a test: the text is returned instead of the number, so " -14.30 " gives
  // "-14.30" with its digits as written.
  if (!media::parse_decimal_f64(text)) {
    return std::nullopt;
  }
  return std::string(text);
}

}  // namespace zorvik::render
