/*
 * Checks the speech catalogue against files in a temporary folder: which models count as
 * installed, which one a run would use, which engine is found, and what the status reports from
 * all that. Tests that name published model ids call pinned() first; the others work with the
 * catalogue already in force. The GPU probe is passed in as a function, so no_gpu and cuda decide
 * what hardware the code sees. Models placed here have the right length but no real content, which
 * is enough because these lookups judge by size.
 */
#include "stt/catalogue.hpp"
#include "stt/status.hpp"
#include "stt/stt_test_support.hpp"
#include "stt/test_catalogue.hpp"
#include "stt/transcribe_job.hpp"

#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using testing::FakeEngine;
using testing::kHash;
using testing::ProgressLog;

class CatalogueTest : public testing::SttTest {
 protected:
  // Null takes the test catalogue away, so catalogue() and find_model answer from the pinned list.
  void pinned() const { stt::testing::set_test_catalogue(nullptr); }
  // A sparse file of the pinned model's exact size (or off by `delta`).
  void place_model(std::string_view id, std::int64_t delta = 0) const {
    const auto model = find_model(id);
    // A fatal assertion leaves just this helper: for an unknown id the calling test goes on
    // without the file.
    ASSERT_TRUE(model);
    const auto file = model_file_path(paths().stt_folder, *model);
    fs::create_directories(file.parent_path());
    // resize_file needs an existing file, so an empty one is created and closed first.
    std::ofstream(file).close();
    fs::resize_file(
        file, static_cast<std::uintmax_t>(static_cast<std::int64_t>(model->size_bytes) + delta));
  }
  FakeEngine engine_at(const fs::path& folder) const { return FakeEngine(folder); }
  // An engine pack as its download leaves it: the engine and the install record.
  FakeEngine pack_at(const fs::path& folder) const {
    FakeEngine engine(folder);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is reported
    // and the engine is returned all the same.
    EXPECT_TRUE(write_engine_marker(folder));
    return engine;
  }
};

GpuFacts no_gpu() {
  return {};
}
GpuFacts cuda() {
  return {.available = true, .kind = "cuda", .name = "NVIDIA T4"};
}

// Positions are checked along with the values, because other tests here index models and packs by
// place.
TEST_F(CatalogueTest, PinnedCatalogueKeepsItsSizesAndDigests) {
  pinned();
  const auto& models = catalogue().models;
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[0].id, "large-v3-turbo-q5_0");
  EXPECT_EQ(models[1].size_bytes, 1624555275u);
  EXPECT_TRUE(models[2].retired);
  for (const auto& model : models) {
    // SHA-256 gives 32 bytes, which is 64 characters in hex.
    EXPECT_EQ(model.sha256.size(), 64u);
  }
  // Ids are matched with their case, so this is not the model "small".
  EXPECT_FALSE(find_model("Small"));
  ASSERT_EQ(engine_packs().size(), 2u);
  EXPECT_EQ(engine_packs()[1].build_tag, "cuda12-b5454");
}

TEST_F(CatalogueTest, InstalledMeansTheExactSizeAndTheSelectionFallsBackInOrder) {
  pinned();
  const auto stt = paths().stt_folder;
  // One byte too long: the file exists but does not count as installed.
  place_model("large-v3-turbo", 1);
  place_model("small");
  EXPECT_FALSE(model_installed(stt, *find_model("large-v3-turbo")));
  // The chosen model is unusable, so the one installed model steps in, even though it is retired.
  EXPECT_EQ(effective_model(stt, std::string("large-v3-turbo"))->id, "small");
  place_model("large-v3-turbo");
  place_model("large-v3-turbo-q5_0");
  // With no choice made, the first installed model in catalogue order wins; an installed choice
  // beats that order, as the next line shows.
  EXPECT_EQ(effective_model(stt, std::nullopt)->id, "large-v3-turbo-q5_0");
  EXPECT_EQ(effective_model(stt, std::string("large-v3-turbo"))->id, "large-v3-turbo");
}

TEST_F(CatalogueTest, LocatorFollowsItsOrderAndPrefersAnInstalledGpuPack) {
  auto stt_paths = paths();
  const auto cpu_pack = engine_pack_dir(stt_paths.stt_folder, kCpuPackTag);
  const auto cuda_pack = engine_pack_dir(stt_paths.stt_folder, kCudaPackTag);
  EXPECT_FALSE(locate_whisper_cli(stt_paths, true, no_gpu));

  ::setenv("ZORVIK_WHISPER_DIR", (root() / "empty").c_str(), 1);
  // The override set above names a folder that was not created, so the search passes over it and
  // reaches the pack.
  pack_at(cpu_pack);
  EXPECT_EQ(locate_whisper_cli(stt_paths, true, no_gpu)->source, "cpu-pack");

  // A folder named like the engine is no engine.
  fs::create_directories(root() / "sidecar" / "whisper-cli");
  stt_paths.executable_folder = root() / "sidecar";
  EXPECT_EQ(locate_whisper_cli(stt_paths, true, no_gpu)->source, "cpu-pack");
  fs::remove(root() / "sidecar" / "whisper-cli");
  engine_at(root() / "sidecar");
  EXPECT_EQ(locate_whisper_cli(stt_paths, true, no_gpu)->source, "sidecar");

  pack_at(cuda_pack);
  // The GPU pack is taken when the second argument allows it and the probe reports cuda. It
  // carries along the engine that would have been chosen otherwise, so a failed GPU run has
  // somewhere to go.
  const auto gpu = locate_whisper_cli(stt_paths, true, cuda);
  EXPECT_EQ(gpu->source, "gpu-pack");
  EXPECT_EQ(gpu->backend, "cuda");
  ASSERT_TRUE(gpu->fallback);
  EXPECT_EQ(gpu->fallback->source, "sidecar");
  EXPECT_EQ(locate_whisper_cli(stt_paths, false, cuda)->source, "sidecar");

  engine_at(root() / "env");
  ::setenv("ZORVIK_WHISPER_DIR", (root() / "env").c_str(), 1);
  // With the GPU disallowed the override comes before the sidecar; with it allowed, an installed
  // GPU pack still comes before the override.
  EXPECT_EQ(locate_whisper_cli(stt_paths, false, cuda)->source, "env");
  EXPECT_EQ(locate_whisper_cli(stt_paths, true, cuda)->source, "gpu-pack");
}

// A pack folder without its install record is an unfinished or damaged install: the status and
// the run agree that it is no engine, and both go on to the engine on PATH.
TEST_F(CatalogueTest, APackWithoutItsInstallRecordIsNoCandidate) {
  auto stt_paths = paths();
  const auto cpu_pack = engine_pack_dir(stt_paths.stt_folder, kCpuPackTag);
  const auto cuda_pack = engine_pack_dir(stt_paths.stt_folder, kCudaPackTag);
  const FakeEngine unrecorded = engine_at(cpu_pack);
  engine_at(cuda_pack);
  const FakeEngine on_path = engine_at(root() / "bin");
  const char* path_value = std::getenv("PATH");
  // The fake's folder goes first, so its engine is found before one the machine may have. When
  // PATH is unset no colon is added, since an empty entry would mean the current folder.
  const media::testing::ScopedEnv path(
      "PATH",
      (root() / "bin").string() + (path_value != nullptr ? ":" + std::string(path_value) : ""));

  EXPECT_EQ(locate_whisper_cli(stt_paths, true, cuda)->source, "path");
  EXPECT_FALSE(engine_pack_installed(stt_paths.stt_folder, kCpuPackTag));
  install_model();
  const auto status = build_stt_status(stt_paths, false, cuda);
  EXPECT_TRUE(status.whisper_ready);
  EXPECT_EQ(status.binary_source, "path");
  EXPECT_FALSE(status.packs[0].installed);
  // The CUDA folder does hold an engine, but without its record the pack still counts as needed.
  EXPECT_TRUE(status.gpu.needs_pack);

  import_source(3);
  const auto reporter = ProgressLog().reporter();
  const auto done = transcribe_source({.project_folder = project(),
                                       .hash = std::string(kHash),
                                       .engine = "local",
                                       .paths = stt_paths},
                                      core::JobContext{reporter, core::CancelFlag()});
  ASSERT_TRUE(done) << done.error().message << " " << done.error().detail.value_or("");
  EXPECT_EQ(on_path.runs().size(), 1u);
  EXPECT_TRUE(unrecorded.runs().empty());

  // The record alone turns the same folder into a candidate. The CUDA pack still has none, so the
  // CPU pack is picked although a GPU is reported.
  ASSERT_TRUE(write_engine_marker(cpu_pack));
  EXPECT_EQ(locate_whisper_cli(stt_paths, true, cuda)->source, "cpu-pack");
}

// The engine's own word on its version, while the packs' version stands for an engine that
// tells none; a new file in the same place is asked again.
TEST_F(CatalogueTest, TheEngineTellsItsOwnVersion) {
  const auto engine = engine_at(root() / "engine");
  EXPECT_EQ(engine_version(engine.path()), "1.9.1");
  // The fake engine takes its answer from this file.
  std::ofstream(root() / "engine" / "version") << "1.7.6";
  fs::copy_file(ZORVIK_FAKE_WHISPER, root() / "engine" / "other", fs::copy_options::none);
  // The path stays the same while the file behind it changes, so an answer remembered for the old
  // file must not be given again.
  fs::rename(root() / "engine" / "other", engine.path());  // another file, as an update leaves it
  EXPECT_EQ(engine_version(engine.path()), "1.7.6");
  EXPECT_TRUE(engine.runs().empty()) << "asking is no run";

  // Silent, far too long, or not printable: no version.
  for (const std::string& said : {std::string(""), std::string(100, '9'), std::string("1.\x01")}) {
    // The lengths 0, 100 and 3 give three different folders, so no case can be answered from
    // another one's engine.
    const auto folder = root() / ("silent" + std::to_string(said.size()));
    const auto other = engine_at(folder);
    std::ofstream(folder / "version") << said;
    EXPECT_EQ(engine_version(other.path()), std::nullopt) << said;
  }
  EXPECT_EQ(engine_version(root() / "absent" / "whisper-cli"), std::nullopt);

  // The engine above lies in none of the searched places, so the status finds no engine to ask.
  auto stt_paths = paths();
  EXPECT_EQ(build_stt_status(stt_paths, false, no_gpu).whisper_cpp, "1.9.5 (b5454)");
}

TEST_F(CatalogueTest, StatusReportsWhatIsThere) {
  pinned();
  auto stt_paths = paths();
  pack_at(engine_pack_dir(stt_paths.stt_folder, kCpuPackTag));
  auto status = build_stt_status(stt_paths, false, cuda);
  // There is an engine but no model, and no cloud key to fall back on, so nothing can transcribe.
  EXPECT_EQ(status.effective, std::nullopt);
  EXPECT_FALSE(status.whisper_ready);
  EXPECT_TRUE(status.binary_ok);
  EXPECT_EQ(status.binary_source, "cpu-pack");
  EXPECT_TRUE(status.gpu.needs_pack);
  EXPECT_FALSE(status.gpu.active);
  EXPECT_EQ(status.whisper_cpp, "1.9.1");  // what the engine found tells
  EXPECT_EQ(status.models.size(), 2u);     // the retired model only once installed
  EXPECT_EQ(status.packs.size(), 2u);
  // The second argument says that a cloud key is there, which makes the cloud the effective engine
  // while the local one lacks a model.
  EXPECT_EQ(build_stt_status(stt_paths, true, no_gpu).effective, "elevenlabs");

  ASSERT_TRUE(save_stt_settings(stt_paths.settings_file,
                                {SttEngine::auto_, std::string("large-v3-turbo"), true}));
  place_model("large-v3-turbo-q5_0");
  place_model("small");
  const auto part = model_file_path(stt_paths.stt_folder, *find_model("large-v3-turbo"));
  std::ofstream(part.string() + ".part").close();
  // Half a megabyte is the least that rounds up: with 1000000 bytes to the megabyte, 500000 shows
  // as 1 below, while 499999 gives 0.
  fs::resize_file(part.string() + ".part", 500000);
  pack_at(engine_pack_dir(stt_paths.stt_folder, kCudaPackTag));
  status = build_stt_status(stt_paths, false, cuda);
  // The selection keeps what the user asked for, and model names what would run. The chosen one is
  // just a partial download here, so the first installed model takes its place.
  EXPECT_EQ(status.selected_model, "large-v3-turbo");
  EXPECT_EQ(status.model, "large-v3-turbo-q5_0");
  EXPECT_EQ(status.effective, "whisper");
  EXPECT_EQ(status.binary_source, "gpu-pack");
  EXPECT_TRUE(status.gpu.active);
  ASSERT_EQ(status.models.size(), 3u);
  EXPECT_EQ(status.models[1].partial_mb, 1u);
  EXPECT_FALSE(status.models[2].recommended);

  const auto json = core::record::write(status);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) {
    keys.push_back(item.key());
  }
  // These names are not in alphabetical order, so the writer has to keep the order of the record's
  // fields; a renamed or moved field fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "engine", "effective", "hasElevenlabsKey", "selectedModel", "model", "models",
                      "packs", "gpu", "binaryOk", "binarySource", "whisperCpp", "whisperReady",
                      "threads", "modelsDir", "freeMb", "lastRun"}));
  EXPECT_EQ(json["models"][0]["sizeMb"], 574);
  EXPECT_EQ(json["packs"][1]["installedSizeMb"], 1210);
  EXPECT_EQ(to_mb(499999), 0u);
  EXPECT_EQ(to_mb(100000000), 100u);
}

}  // namespace
}  // namespace zorvik::stt
