/*
 * Starts ffmpeg as a child process that encodes raw RGBA frames from its stdin to H.264, and hands
 * back the session state that holds the process along with a future. The stderr line callback
 * fulfils the promise behind that future, so a caller waits on it before relying on the output
 * file. The callback shares ownership of the promise, which therefore outlives this call.
 */
#include "test_encoder.hpp"

#include "core/subprocess.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace zorvik::testing {

std::pair<cards::CardSessionState, std::future<void>> start_test_encoder(
    const std::filesystem::path& output) {
  auto opened = std::make_shared<std::promise<void>>();
  auto ready = opened->get_future();
  const std::string side =
      std::to_string(kTestEncoderSide) + "x" + std::to_string(kTestEncoderSide);
  core::SubprocessOptions options;
  options.program = "ffmpeg";
  options.args = {"-hide_banner", "-nostdin", "-f",       "rawvideo", "-pix_fmt", "rgba",
                  "-s",           side,       "-r",       "25",       "-i",       "pipe:0",
                  "-c:v",         "libx264",  "-pix_fmt", "yuv420p",  "-y",       output.string()};
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options =
      core::OutputOptions::lines([opened, said = false](std::string_view line) mutable {
        // ffmpeg names its output once the file is open and its header written.
        if (!said && line.starts_with("Output #0")) {
          // The flag keeps set_value to one call: a second one on the same promise throws
          // std::future_error.
          said = true;
          opened->set_value();
        }
      });
  auto started = core::Subprocess::start(std::move(options));
  EXPECT_TRUE(started) << started.error().message();
  cards::CardSessionState state{
      .encoder = std::move(*started), .part_path = output, .out_path = output};
  return {std::move(state), std::move(ready)};
}

}  // namespace zorvik::testing
