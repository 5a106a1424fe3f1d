/*
 * Runs ffprobe on the clip's first video stream, parses the JSON it prints and hands the colour
 * tags and height to `media::colour_from_tags`; a failed run, or a reply without a stream object,
 * ends in a default `ClipColour`.
 */
#include "cover/clip_colour.hpp"

#include "core/json.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::cover {

ClipColour clip_colour(const std::filesystem::path& ffprobe, const media::InputFile& clip) {
  media::FfmpegRun run;
  clip.pass_to(run.passed_files);
  run.program = ffprobe;
  run.args = media::ffprobe_base_args();
  const auto door = media::media_input(clip);
  run.args.insert(run.args.end(), door.begin(), door.end());
  run.args.insert(run.args.end(), {"-select_streams", "v:0", "-show_entries",
                                   "stream=color_space,color_range,height", "-of", "json"});
  run.step = "ffprobe";
  run.stdout_limit = 65'536;
  const auto output = media::run_ffmpeg(run);
  if (!output) {
    return {};
  }
  const auto json = core::parse_json(output->stdout_bytes);
  if (!json || !json->is_object() || !json->contains("streams") || !(*json)["streams"].is_array() ||
      (*json)["streams"].empty() || !(*json)["streams"][0].is_object()) {
    return {};
  }
  const auto& stream = (*json)["streams"][0];
  // A tag that is absent or not a string reads as empty text, and a missing height as 0 lines
  // below, so an untagged clip still reaches `colour_from_tags`, which decides for it.
  const auto text = [&](const char* key) {
    const auto found = stream.find(key);
    return found != stream.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const auto height = stream.find("height");
  const unsigned lines =
      height != stream.end() && height->is_number_unsigned() ? height->get<unsigned>() : 0;
  return media::colour_from_tags(text("color_space"), text("color_range"), lines);
}

}  // namespace zorvik::cover
