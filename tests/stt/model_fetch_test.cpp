// Model downloads over the verified download of core, against a local HTTPS fake serving the
// test's own small model.
#include "stt/download_set.hpp"
#include "stt/model_downloads.hpp"
#include "stt/status.hpp"
#include "stt/stt_test_support.hpp"
#include "stt/test_catalogue.hpp"

#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

class ModelFetchTest : public testing::SttTest {
 protected:
  void SetUp() override {
    SttTest::SetUp();
    auto catalogue = testing::test_catalogue();
    catalogue->model_base_url = server_.url("/models/");
    stt::testing::set_test_catalogue(catalogue);
    server_.get("/models/ggml-test.bin",
                fakes::FakeHttpsServer::ranged(testing::test_model_bytes()));
  }
  fakes::FakeHttpsServer server_{{"models.test"}};
  fakes::ScopedTestRouting routing_{server_};
};

TEST_F(ModelFetchTest, DownloadsVerifiesSelectsAndResumesFromThePart) {
  const auto stt_paths = paths();
  testing::ProgressLog log;
  const core::JobContext job{log.reporter(), core::CancelFlag()};
  const auto first = download_item("test-model", stt_paths, job);
  ASSERT_TRUE(first) << first.error().code << " " << first.error().message << " "
                     << first.error().detail.value_or("");
  EXPECT_TRUE(model_installed(stt_paths.stt_folder, testing::test_model_spec()));
  EXPECT_EQ(read_stt_settings(stt_paths.settings_file).model, "test-model");
  EXPECT_EQ(log.events().back().message, "ดาวน์โหลดโมเดลเสร็จแล้ว");
  EXPECT_EQ(log.events().front().phase, "download");

  // Half of the file left from an earlier attempt: only the rest is asked for.
  ASSERT_TRUE(delete_item("test-model", stt_paths));
  const auto file = model_file_path(stt_paths.stt_folder, testing::test_model_spec());
  const std::string bytes = testing::test_model_bytes();
  std::ofstream(file.string() + ".part", std::ios::binary) << bytes.substr(0, 1000);
  ASSERT_TRUE(download_item("test-model", stt_paths, job));
  EXPECT_EQ(server_.requests().back().header("Range"), "bytes=1000-");
  EXPECT_EQ(testing::read_text_file(file), bytes);

  // The same item once more while it downloads: busy, and the status says so.
  ASSERT_TRUE(delete_item("test-model", stt_paths));
  auto running = begin_download("test-model");
  ASSERT_TRUE(running);
  EXPECT_STREQ(download_item("test-model", stt_paths, job).error().code, "busy");
  EXPECT_TRUE(build_stt_status(stt_paths, false).models[0].downloading);
}

}  // namespace
}  // namespace zorvik::stt
