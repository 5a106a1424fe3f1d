// The model records, the model folder, the ZORVIK_MATTE_MODEL override, the status reply and the
// verified download against a local HTTPS fake standing in for the release downloads.
#include "matte/model_files.hpp"
#include "core/atomic_file.hpp"
#include "core/record.hpp"
#include "core/sha256.hpp"
#include "fakes/fake_https_server.hpp"
#include "matte/matte_test_support.hpp"
#include "matte/test_models.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;
using media::testing::ScopedEnv;

void write_bytes(const fs::path& path, std::uint64_t size) {
  // A failed assertion leaves this helper only, and the calling test goes on. The content is
  // filler, since the status judges an installed model by its size.
  ASSERT_TRUE(core::write_file_replace(path, std::string(size, 'm')));
}

class ModelFilesTest : public testing::MatteTest {};

TEST_F(ModelFilesTest, TheModelFolderIsUnsetUntilInitialised) {
  // matte_init_model_dir has not been called in this test yet, so asking for a path is an error,
  // while the status below still answers, with a null path.
  const auto path = matte_model_path(matte_model_for_gpu(false));
  ASSERT_FALSE(path);
  EXPECT_STREQ(path.error().code, "internal");
  EXPECT_EQ(path.error().message, "ยังไม่ได้กำหนดโฟลเดอร์โมเดลตัดพื้นหลัง");
  const auto status = core::record::write(matte_model_status());
  // The reply is compared as text, so the order of its fields counts too. The size is in decimal
  // megabytes, rounded: 14,975,696 bytes are 14.98, hence 15.
  EXPECT_EQ(status.dump(),
            R"({"modelInstalled":false,"modelPath":null,"modelSizeMb":15,"modelLicense":)" +
                nlohmann::json(matte_model_for_gpu(false).licence).dump() +
                R"(,"gpuProvider":"cpu"})");

  // The folder is derived from XDG_DATA_HOME, which the fixture has already pointed at
  // data_home().
  matte_init_model_dir();
  const fs::path folder = data_home() / "com.velquorin.zorvik" / "matte";
  EXPECT_EQ(matte_model_dir(), folder);
  EXPECT_EQ(*matte_model_path(matte_model_for_gpu(true)), folder / "rvm_mobilenetv3_fp16.onnx");
  EXPECT_EQ(*matte_model_path(matte_model_for_gpu(false)), folder / "rvm_mobilenetv3_fp32.onnx");
}

// This build has no DirectML: the status names the full-precision CPU model from the start, and
// the half-precision file, installed or not, plays no part.
TEST_F(ModelFilesTest, TheStatusNamesTheCpuModelAtItsRecordedSize) {
  matte_init_model_dir();
  const auto& half = matte_model_for_gpu(true);
  const auto& full = matte_model_for_gpu(false);
  EXPECT_EQ(half.size, 7'503'483u);
  EXPECT_EQ(full.size, 14'975'696u);
  EXPECT_TRUE(half.fp16);
  EXPECT_FALSE(full.fp16);
  EXPECT_TRUE(matte_gpu_unavailable());
  fs::create_directories(*matte_model_dir());
  // The half-precision file is complete at this point, yet the status below must still say that no
  // model is installed.
  write_bytes(*matte_model_dir() / half.file, half.size);
  const fs::path full_path = *matte_model_dir() / full.file;
  // One byte less than the record's size shows that the size must match exactly and that mere
  // existence is not enough.
  write_bytes(full_path, full.size - 1);
  auto status = matte_model_status();
  EXPECT_FALSE(status.model_installed);  // one byte short
  EXPECT_EQ(status.model_path, full_path.string());
  EXPECT_EQ(status.model_size_mb, 15u);
  EXPECT_EQ(status.gpu_provider, "cpu");
  write_bytes(full_path, full.size);
  EXPECT_TRUE(matte_model_status().model_installed);

  // The GPU already counts as unavailable, so setting the mark again must leave the answer as it
  // was.
  set_matte_gpu_unavailable();
  status = matte_model_status();
  EXPECT_TRUE(status.model_installed);
  EXPECT_EQ(status.model_path, full_path.string());
}

TEST_F(ModelFilesTest, TheOverrideNamesAFileOfAnySizeAndItsNameTellsThePrecision) {
  matte_init_model_dir();
  const fs::path capital = dir() / "My_Model_FP16.onnx";
  write_bytes(capital, 10);
  {
    const ScopedEnv env("ZORVIK_MATTE_MODEL", capital.string());
    // The override wins whichever record is asked for. Its 10 bytes count as installed although
    // the record's size is far larger, and the capital FP16 in its name outranks the record's own
    // precision.
    for (const bool gpu : {true, false}) {
      const auto& spec = matte_model_for_gpu(gpu);
      const auto path = matte_model_path(spec);
      ASSERT_TRUE(path);
      EXPECT_EQ(*path, capital);
      EXPECT_TRUE(matte_model_installed(*path, spec.size));
      EXPECT_TRUE(matte_model_is_fp16(*path, spec.fp16));
    }
  }
  const fs::path plain = dir() / "model.onnx";
  write_bytes(plain, 10);
  {
    const ScopedEnv env("ZORVIK_MATTE_MODEL", plain.string());
    EXPECT_FALSE(matte_model_is_fp16(plain, false));
    // A name without the mark means full precision, even when the caller passes true.
    EXPECT_FALSE(matte_model_is_fp16(plain, true));
    // Another path than the override keeps the caller's answer.
    EXPECT_TRUE(matte_model_is_fp16(dir() / "other.onnx", true));
  }
  {
    const ScopedEnv env("ZORVIK_MATTE_MODEL", dir().string());  // a folder: ignored
    EXPECT_EQ(*matte_model_path(matte_model_for_gpu(true)),
              *matte_model_dir() / "rvm_mobilenetv3_fp16.onnx");
  }
}

class ModelDownloadTest : public testing::MatteTest {
 protected:
  void SetUp() override {
    // The order matters: the base set-up sets XDG_DATA_HOME, from which matte_init_model_dir works
    // out the folder.
    MatteTest::SetUp();
    matte_init_model_dir();
  }

  // Both records point at `bytes` on the fake, with `digest` pinned.
  void serve(const std::string& bytes, const std::string& digest) {
    auto specs = matte_model_specs();
    for (auto& spec : specs) {
      spec.url = "https://github.com/models/" + spec.file;
      spec.sha256 = digest;
      // The size has to follow the served bytes, because a finished download is judged installed
      // by comparing the file with the record.
      spec.size = bytes.size();
      server_.get("/models/" + spec.file, fakes::FakeHttpsServer::ranged(bytes));
    }
    // The changed copy replaces the records for the code under test, so serve() must run before
    // the download starts.
    testing::set_test_model_specs(specs);
  }

  static std::string digest_of(const std::string& bytes) {
    core::Sha256 sha;
    sha.update(bytes);
    return sha.hex();
  }

  fakes::FakeHttpsServer server_{{"github.com"}};
  // Declared after server_ because it is built from it. Members are destroyed in reverse, so the
  // routing ends while the server still exists.
  fakes::ScopedTestRouting routing_{server_};
  testing::ProgressLog log_;
};

TEST_F(ModelDownloadTest, DownloadsTheModelOnceAndReportsIt) {
  const std::string bytes(300'000, 'w');
  serve(bytes, digest_of(bytes));
  const core::JobContext job{log_.reporter(), core::CancelFlag()};
  // The call is given no model: it takes the record for the CPU, and the fake would have served
  // either file.
  const auto status = matte_download_model(job);
  ASSERT_TRUE(status) << status.error().message << " " << status.error().detail.value_or("");
  EXPECT_TRUE(status->model_installed);
  EXPECT_EQ(status->gpu_provider, "cpu");
  // The model a run here can use; the GPU's is never fetched.
  const fs::path file = *matte_model_dir() / "rvm_mobilenetv3_fp32.onnx";
  EXPECT_EQ(status->model_path, file.string());
  EXPECT_EQ(testing::read_file(file), bytes);
  EXPECT_FALSE(fs::exists(*matte_model_dir() / "rvm_mobilenetv3_fp16.onnx"));
  const auto events = log_.events();
  // The check below reads the last event but one, so a shorter log must stop the test here.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().phase, "download");
  EXPECT_EQ(events.front().message, "กำลังดาวน์โหลดโมเดลตัดพื้นหลัง");
  // The transfer itself stops at 99; 100 comes with "done", after the file has been put in place.
  EXPECT_EQ(events[events.size() - 2].pct, 99);
  EXPECT_EQ(events.back().phase, "done");
  EXPECT_EQ(events.back().pct, 100);
  EXPECT_FALSE(events.back().message);

  // Installed: nothing is asked for, and the job still ends in "done".
  const auto requests = server_.requests().size();
  // The second run finds a file of the recorded size. Comparing the request counts shows that the
  // server was not contacted, not even to ask for the size.
  ASSERT_TRUE(matte_download_model(job));
  EXPECT_EQ(server_.requests().size(), requests);
  EXPECT_EQ(log_.events().back().phase, "done");
}

TEST_F(ModelDownloadTest, AWrongDigestLeavesNoFile) {
  const std::string bytes(200'000, 'x');
  // The size is right and only the digest differs, so it is the digest check that refuses the
  // file.
  serve(bytes, digest_of("something else"));
  const core::JobContext job{log_.reporter(), core::CancelFlag()};
  const auto status = matte_download_model(job);
  ASSERT_FALSE(status);
  EXPECT_STREQ(status.error().code, "checksum");
  const fs::path file = *matte_model_dir() / "rvm_mobilenetv3_fp32.onnx";
  EXPECT_FALSE(fs::exists(file));
  // The partial file has to go as well, or a later attempt could resume from bytes already found
  // wrong.
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

TEST_F(ModelFilesTest, ANetworkFailureSaysItIsTheModelAndItsSize) {
  // A host routed to a fake that has gone: its port refuses the connection.
  std::optional<fakes::FakeHttpsServer> gone;
  // The fake must be alive while the routing is built from it, and is destroyed before the fetch
  // so that the connection fails.
  gone.emplace(std::vector<std::string>{"gone.test"});
  const fakes::ScopedTestRouting routing(*gone);
  gone.reset();
  // A copy, so the new address does not touch the shared record.
  MatteModelSpec spec = matte_model_for_gpu(true);
  spec.url = "https://gone.test/rvm_mobilenetv3_fp16.onnx";
  const auto fetched = fetch_matte_model(
      spec, dir() / "m.onnx", [](double) {}, core::CancelFlag());
  ASSERT_FALSE(fetched);
  EXPECT_STREQ(fetched.error().code, "network");
  // The size in the message comes from the record passed in: 7,503,483 bytes round to 8 MB. The
  // technical cause goes in the detail, apart from the text for the user.
  EXPECT_EQ(fetched.error().message,
            "ดาวน์โหลดโมเดลตัดพื้นหลังไม่สำเร็จ ตรวจอินเทอร์เน็ตแล้วลองใหม่ (ใช้ครั้งแรกครั้งเดียว ~8 MB)");
  EXPECT_TRUE(fetched.error().detail);
}

}  // namespace
}  // namespace zorvik::matte
