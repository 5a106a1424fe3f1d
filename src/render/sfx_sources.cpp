#include "render/sfx_sources.hpp"

#include "media/ffmpeg_text.hpp"

#include <filesystem>
#include <string>

namespace zorvik::render {

// FIXME: the sound library's `builtin_sfx_source` and `sfx_resolve_file` take these two over
// when it lands; until then a built-in effect sounds as 50 ms of silence and a file is taken
// as the list names it, relative to the project.
std::string builtin_sfx_text(SfxSound /*sound*/) {
  return "anullsrc=r=48000:cl=stereo,atrim=duration=0.05";
}

core::Result<std::filesystem::path> sfx_file_path(std::string_view file,
                                                  const std::filesystem::path& project_dir) {
  return media::ffmpeg_path_arg(std::filesystem::path(file), project_dir);
}

}  // namespace zorvik::render
