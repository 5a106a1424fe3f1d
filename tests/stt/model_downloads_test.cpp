/*
 * Builds small zip archives and runs them through engine pack installation and verification, then
 * takes model and pack items through claiming, refusal, selection and deletion. In the first test
 * make_zip writes an archive, install_engine_pack unpacks it into the folder that engine_pack_dir
 * names, and verify_engine judges the result. The second test relies on begin_download, whose
 * returned value holds an item's claim while it lives; is_downloading and delete_item see that
 * same claim. Steps within a test build on the files and settings left by earlier ones, so their
 * order matters.
 */
#include "stt/model_downloads.hpp"
#include "stt/download_set.hpp"
#include "stt/stt_test_support.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

// A zip with `entries` (name, content) in that order.
void make_zip(const fs::path& file,
              const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  // ZIP_TRUNCATE drops whatever the archive held before, so one path can be reused for several
  // packs without old entries staying in.
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, content] : entries) {
    // The final 0 means libzip neither copies nor frees the bytes. It reads them during zip_close,
    // so `entries` must outlive that call.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

class ModelDownloadsTest : public testing::SttTest {};

TEST_F(ModelDownloadsTest, PacksUnpackFlatKeepOnlyEngineFilesAndAreRecorded) {
  const auto stt_paths = paths();
  const fs::path zip = root() / "pack.zip";
  // The two entries that try to leave the folder carry names the engine filter would accept, so
  // only the handling of their paths keeps them from doing harm. The climbing one also ends in
  // whisper-cli and must not replace "engine v1".
  make_zip(zip, {{"Release/whisper-cli", "engine v1"},
                 {"Release/libggml-base.so", "ggml"},
                 {"Release/readme.txt", "no"},
                 {"../../escape/whisper-cli", "out"},
                 {"/abs/libwhisper.so.1", "out"}});
  const auto pack = *find_engine_pack("engine-cpu");
  ASSERT_TRUE(install_engine_pack(zip, pack, stt_paths));
  const auto folder = engine_pack_dir(stt_paths.stt_folder, pack.build_tag);
  EXPECT_EQ(testing::read_text_file(folder / "whisper-cli"), "engine v1");
  EXPECT_TRUE(fs::exists(folder / "libggml-base.so"));
  EXPECT_FALSE(fs::exists(folder / "readme.txt"));
  EXPECT_FALSE(fs::exists(root() / "escape"));
  EXPECT_TRUE((fs::status(folder / "whisper-cli").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
  const WhisperLocation location{
      .path = folder / "whisper-cli", .source = "cpu-pack", .backend = {}, .fallback = {}};
  EXPECT_TRUE(verify_engine(location));

  // A changed engine file no longer runs.
  std::ofstream(folder / "whisper-cli") << "engine v2";
  // Both texts are nine bytes long, so size cannot tell them apart. Moving the time five seconds
  // ahead makes the change visible even where file times are coarse.
  fs::last_write_time(folder / "whisper-cli",
                      fs::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_STREQ(verify_engine(location).error().code, "whisper_missing");

  // Reinstalling replaces the pack whole; a zip without the engine leaves the old one alone.
  make_zip(zip, {{"whisper-cli", "engine v3"}});
  ASSERT_TRUE(install_engine_pack(zip, pack, stt_paths));
  EXPECT_EQ(testing::read_text_file(folder / "whisper-cli"), "engine v3");
  EXPECT_FALSE(fs::exists(folder / "libggml-base.so"));
  make_zip(zip, {{"libggml.so", "x"}});
  EXPECT_STREQ(install_engine_pack(zip, pack, stt_paths).error().code, "download_failed");
  EXPECT_EQ(testing::read_text_file(folder / "whisper-cli"), "engine v3");
}

TEST_F(ModelDownloadsTest, ItemsAndTheirRefusals) {
  EXPECT_EQ(download_job_id("large-v3-turbo-q5_0", std::nullopt), "sttdl-largev3turboq50");
  EXPECT_EQ(download_job_id("x", std::string("")), "sttdl-x");
  EXPECT_EQ(download_job_id("x", std::string("mine")), "mine");
  EXPECT_TRUE(is_engine_file("whisper-cli"));
  EXPECT_TRUE(is_engine_file("libggml-cuda.so"));
  EXPECT_TRUE(is_engine_file("libwhisper.so.1.7.5"));
  // A library name may carry a version after .so, but the program's name has to match whole.
  EXPECT_FALSE(is_engine_file("whisper-cli.sh"));

  // Kept in a variable because the claim on "a" lasts only as long as this value; the next call is
  // busy for that reason.
  auto first = begin_download("a");
  ASSERT_TRUE(first);
  EXPECT_STREQ(begin_download("a").error().code, "busy");
  EXPECT_TRUE(begin_download("b"));
  EXPECT_TRUE(is_downloading("a"));
  const auto stt_paths = paths();
  {
    auto model = begin_download("test-model");
    EXPECT_STREQ(delete_item("test-model", stt_paths).error().code, "busy");
  }
  EXPECT_FALSE(is_downloading("test-model"));

  const core::JobContext job{testing::ProgressLog().reporter(), core::CancelFlag()};
  // No pack of this platform is pinned.
  EXPECT_EQ(download_item("engine-cpu", stt_paths, job).error().message, "ชุดนี้ใช้กับเครื่องนี้ไม่ได้");
  EXPECT_STREQ(download_item("nothing", stt_paths, job).error().code, "invalid_request");
  EXPECT_EQ(delete_item("nothing", stt_paths).error().message, "ไม่รู้จักรายการนี้");

  // An installed model needs no download and becomes the selection.
  install_model();
  ASSERT_TRUE(download_item("test-model", stt_paths, job));
  EXPECT_EQ(read_stt_settings(stt_paths.settings_file).model, "test-model");
  ASSERT_TRUE(delete_item("test-model", stt_paths));
  EXPECT_FALSE(model_installed(stt_paths.stt_folder, testing::test_model_spec()));
  // Deleting the model removes its file but leaves the user's choice in the settings.
  EXPECT_EQ(read_stt_settings(stt_paths.settings_file).model, "test-model");
  // Deleting a known pack that was not installed here succeeds, unlike the unknown id above.
  ASSERT_TRUE(delete_item("engine-cuda", stt_paths));
}

}  // namespace
}  // namespace zorvik::stt
