// Every command that takes a media or picture path, given small files that are not what their
// names say: an HLS playlist or a concat script under a picture's, a clip's or a sound's name,
// each naming a clip of plain magenta with a 1 kHz tone elsewhere in the folder. Left to guess,
// ffmpeg reads that clip; through the door, every command refuses or holds nothing of it.
#include "brandkit/zip_fixture.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

bool is_picture_name(const fs::path& file) {
  const auto ext = file.extension().string();
  return ext == ".png" || ext == ".jpg" || ext == ".webp";
}

class InputDoorCommands : public testing::MediaTest {};

TEST_F(InputDoorCommands, NoCommandReadsTheClipADisguisedFileNames) {
  const fs::path folder = dir() / "files";
  fs::create_directories(folder);
  const auto other = testing::make_other_clip(folder / "other.ts");
  std::vector<testing::Disguise> disguises;
  for (auto& disguise : testing::make_disguises(folder, other)) {
    // The concat demuxer's own safe mode already refuses an absolute name.
    if (!disguise.label.starts_with("concat-absolute")) {
      disguises.push_back(std::move(disguise));
    }
  }
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "project";
  fs::create_directories(project);

  // The playlist as a picture of a brand document, stored into the kit first.
  const auto docx = dir() / "guide.docx";
  const auto playlist = [&] {
    std::ifstream in(folder / "hls-relative.png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  brandkit::testing::write_zip(docx, [&] {
    auto entries = brandkit::testing::docx_entries("<w:p/>");
    entries.push_back({"word/media/logo.png", playlist});
    return entries;
  }());
  const json document = host.invoke("brandkit_import", {{"channelId", "c1"}, {"src", docx}});
  ASSERT_EQ(document["ok"], true) << document.dump();
  const json saved = host.invoke(
      "brandkit_doc_save_image",
      {{"channelId", "c1"}, {"path", document["value"]["path"]}, {"entry", "word/media/logo.png"}});
  EXPECT_EQ(saved["ok"], false) << saved.dump();

  int job = 0;
  for (const auto& disguise : disguises) {
    SCOPED_TRACE(disguise.label);
    const std::string path = disguise.file.string();
    const std::string job_id = "door-" + std::to_string(++job);
    const auto refused = [&](const char* command, const json& args) {
      const json answer = host.invoke(command, args);
      EXPECT_EQ(answer["ok"], false) << command << ": " << answer.dump();
      return answer;
    };
    refused("media_probe", {{"path", path}});
    const json imported = host.invoke("media_import", {{"projectDir", project}, {"paths", {path}}});
    ASSERT_EQ(imported["ok"], true) << imported.dump();
    EXPECT_EQ(imported["value"][0]["ok"], false) << imported.dump();
    refused("media_preview_frame", {{"path", path}, {"t", 0.5}, {"width", 64}});
    refused("cover_frame", {{"path", path}, {"t", 0.5}, {"maxSide", 64}});
    refused("media_voice_fx_preview",
            {{"path", path}, {"start", 0}, {"duration", 1}, {"effect", "echo"}});
    refused("music_beats", {{"path", path}});
    refused("reference_analyze", {{"path", path}, {"jobId", job_id + "-a"}});
    refused("reference_speech_rate", {{"path", path}, {"jobId", job_id + "-s"}});
    refused("animation_import_reference", {{"projectDir", project}, {"src", path}});
    refused("animation_mascot_picture", {{"channelId", "c1"}, {"src", path}, {"clear", false}});
    const json cutout = host.invoke("animation_cutout_photo",
                                    {{"channelId", "c1"}, {"src", path}, {"jobId", job_id}});
    EXPECT_TRUE(cutout["ok"] == false || !cutout["value"].contains("cutoutPath")) << cutout.dump();
    refused("brandkit_import", {{"channelId", "c1"}, {"src", path}});

    // The library keeps a clip's or a sound's name unread; a picture's bytes must be a picture.
    const json added = host.invoke("library_add", {{"channelId", "c1"}, {"src", path}});
    if (is_picture_name(disguise.file)) {
      EXPECT_EQ(added["ok"], false) << added.dump();
    } else {
      ASSERT_EQ(added["ok"], true) << added.dump();
      refused("library_thumb", {{"path", added["value"]["path"]}});
    }
  }

  // Nothing of the clip went anywhere: no picture, sound or mascot was stored; the library holds
  // the disguised clips and sounds themselves, as they came.
  for (const auto& entry : fs::recursive_directory_iterator(host.data_dir())) {
    const auto ext = entry.path().extension().string();
    if (!entry.is_regular_file() ||
        !(ext == ".jpg" || ext == ".png" || ext == ".webp" || ext == ".wav" || ext == ".mp3")) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_TRUE(head.starts_with("#EXTM3U") || head.starts_with("ffconcat")) << entry.path();
  }
}

// A picture in the user's folder that is a link to the real picture is the user's picture: the
// commands that read one by its path read it through the link.
TEST_F(InputDoorCommands, APictureThatIsALinkInTheUsersFolderIsRead) {
  const fs::path folder = dir() / "photos";
  fs::create_directories(folder / "real");
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  for (const char* name : {"pic.jpg", "pic.webp", "pic.png"}) {
    SCOPED_TRACE(name);
    const fs::path real = folder / "real" / name;
    testing::run_real_ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=640x480", "-frames:v", "1", real.string()});
    const fs::path link = folder / (std::string("link_") + name);
    fs::create_symlink(real, link);
    const json probed = host.invoke("media_probe", {{"path", link}});
    ASSERT_EQ(probed["ok"], true) << probed.dump();
    EXPECT_EQ(probed["value"]["width"], 640) << probed.dump();
    const json frame =
        host.invoke("media_preview_frame", {{"path", link}, {"t", 0}, {"width", 64}});
    EXPECT_EQ(frame["ok"], true) << frame.dump();
    const json cover = host.invoke("cover_frame", {{"path", link}, {"t", 0}, {"maxSide", 64}});
    EXPECT_EQ(cover["ok"], true) << cover.dump();
  }
}

}  // namespace
}  // namespace zorvik::media
