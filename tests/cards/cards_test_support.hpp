// The card, cover and cut-out tests' ground: a data folder (XDG_DATA_HOME) of the test's own
// with a project "p1" under the projects root, every ffmpeg run through the media tests' fake
// folder (which runs the real programs unless told otherwise).
#pragma once

#include "matte/matte_test_support.hpp"
#include "media/media_fixtures.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace zorvik::cards::testing {

class CardsTest : public media::testing::MediaTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path data_home() const { return dir() / "xdg-data"; }
  std::filesystem::path data_dir() const { return data_home() / "com.velquorin.zorvik"; }
  std::filesystem::path projects() const { return data_dir() / "projects"; }
  // The project folder, canonical.
  std::filesystem::path project() const;

 private:
  std::unique_ptr<media::testing::ScopedEnv> data_env_;
};

using matte::testing::decode_stream;
using matte::testing::probe_streams;
using matte::testing::read_file;

// Writes `bytes` to `path`, making its folders.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace zorvik::cards::testing
