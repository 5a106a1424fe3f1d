// The scan of the user's sound folders: the walk's rules, the index that spares unchanged files a
// probe, the six probes at a time, the file budget, and the real ffprobe on small media.
#include "sound/local_scan.hpp"
#include "core/record.hpp"
#include "sound/local_settings.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// These tests build small folder trees, save them as the user's sound folders and run
// sfx_local_scan over them. Most pass in a probe of their own, which replaces ffprobe and shows
// how often and how many at a time files are measured. The scan walks the folders in order under
// one file budget, takes unchanged files from the index in the cache folder, probes the rest and
// writes the index back. A test that scans twice therefore depends on the index its first scan
// left, and some tests edit that file directly between or before scans.
class LocalScan : public testing::SoundTest {
 protected:
  void set_folders(const std::vector<std::string>& folders) {
    LocalSfxSettings settings;
    settings.folders = folders;
    ASSERT_TRUE(sfx_local_set(settings));
  }
  fs::path index_file() const { return cache_dir() / "sfx" / "local-index.json"; }
  json scan(const SoundProbe& probe) {
    auto result = sfx_local_scan(probe);
    EXPECT_TRUE(result) << result.error().message;
    // The helper returns a value, so it cannot use ASSERT; after a failed scan it gives a null
    // JSON value instead of dereferencing the error.
    return result ? json::parse(core::record::write_text(*result)) : json();
  }
};

// A probe that knows each file by its name and counts its calls.
struct CountingProbe {
  // The count is shared between the copies of the probe and atomic, because a scan calls its probe
  // from several threads.
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  SoundProbe probe() const {
    return [calls = calls](const fs::path& path) -> std::optional<double> {
      ++*calls;
      const std::string name = path.filename().string();
      if (name.starts_with("silent")) {
        // No value stands for a file without usable sound, which the scan counts as skipped.
        return std::nullopt;
      }
      // A length of zero still makes an item, but one without a duration.
      return name.starts_with("zero") ? 0.0 : 1.23456;
    };
  }
};

TEST_F(LocalScan, TheWalkSkipsLinksHiddenEntriesAndDeepFolders) {
  const fs::path s = temp() / "S";
  // The names cover the rules one by one: extensions in either case, two unsupported types, a
  // hidden file and a hidden folder, and a file four folders down, which is the deepest still
  // taken.
  for (const char* name : {"B.wav", "a.mp3", "c.txt", "song.MP3", "clip.MKV", "noise.aiff",
                           ".hidden.wav", ".cache/x.wav", "1/2/3/4/d4.wav", "1/2/3/4/5/d5.wav"}) {
    write(s / name, "x");
  }
  write(temp() / "outside" / "o.wav", "x");
  fs::create_symlink(temp() / "outside" / "o.wav", s / "link.wav");
  fs::create_directory_symlink(temp() / "outside", s / "linked");
  // The pipe has a sound extension but is no regular file. Opening one for reading would block
  // until something writes to it.
  ASSERT_EQ(::mkfifo((s / "pipe.wav").c_str(), 0600), 0);

  std::vector<fs::path> files;
  EXPECT_FALSE(walk_sound_folder(s, 0, files, 100));
  std::vector<std::string> found;
  for (const auto& file : files) {
    found.push_back(fs::relative(file, s).string());
  }
  // The order is by bytes, so "B.wav" comes before "a.mp3" and digits before both.
  EXPECT_EQ(found,
            (std::vector<std::string>{"1/2/3/4/d4.wav", "B.wav", "a.mp3", "clip.MKV", "song.MP3"}));
  files.clear();
  // Five files match but the limit is 2, so the walk returns true for having been cut short.
  EXPECT_TRUE(walk_sound_folder(s, 0, files, 2));
  EXPECT_EQ(files.size(), 2u);
}

TEST_F(LocalScan, ItemsSkippedFilesAndAWarmRescan) {
  const fs::path s = temp() / "S";
  write(s / "x.wav", "x");
  write(s / "zero.wav", "x");
  write(s / "silent.mp4", "x");
  write(s / "inner" / "y.mp3", "x");
  // The second folder lies inside the first and the third doesn't exist.
  set_folders({s.string(), (s / "inner").string(), (temp() / "gone").string()});

  CountingProbe counting;
  const json first = scan(counting.probe());
  // Four probes for four files: y.mp3 is reachable through two folders but belongs to the first
  // that lists it, which leaves the inner folder with a count of 0.
  EXPECT_EQ(*counting.calls, 4);
  EXPECT_EQ(first["folders"],
            json::parse(R"([{"path":")" + s.string() +
                        R"(","exists":true,"count":4,"truncated":false},{"path":")" +
                        (s / "inner").string() +
                        R"(","exists":true,"count":0,"truncated":false},{"path":")" +
                        (temp() / "gone").string() +
                        R"(","exists":false,"count":0,"truncated":false}])"));
  // The folder's count of 4 includes silent.mp4, which gives no item: three items and one skipped.
  ASSERT_EQ(first["items"].size(), 3u);
  EXPECT_EQ(first["items"][0]["path"], (s / "inner" / "y.mp3").string());
  EXPECT_EQ(first["items"][0]["folder"], s.string());
  EXPECT_EQ(first["items"][0]["name"], "y");
  EXPECT_EQ(first["items"][0]["ext"], "mp3");
  EXPECT_EQ(first["items"][0]["video"], false);
  // The probe's 1.23456 is rounded to milliseconds.
  EXPECT_EQ(first["items"][0]["durationSec"], 1.235);
  EXPECT_EQ(first["items"][0]["size"], 1);
  EXPECT_EQ(first["items"][1]["name"], "x");
  EXPECT_FALSE(first["items"][2].contains("durationSec"));  // zero.wav
  EXPECT_EQ(first["skipped"], 1);

  // Nothing changed: nothing is probed, and the answer is the same.
  EXPECT_EQ(scan(counting.probe()), first);
  // The silent file and the one of zero length are remembered as well; otherwise they would be
  // probed again on every scan.
  EXPECT_EQ(*counting.calls, 4);

  // A changed file is probed again.
  write(s / "x.wav", "longer");
  scan(counting.probe());
  EXPECT_EQ(*counting.calls, 5);

  // An index with one entry short of a member is thrown away whole.
  auto index = json::parse(read(index_file()));
  // One member is removed from one entry. All four files are then probed again, which takes the
  // count from 5 to 9.
  index.begin().value().erase("mtime");
  write(index_file(), index.dump());
  scan(counting.probe());
  EXPECT_EQ(*counting.calls, 9);
}

TEST_F(LocalScan, AHandEditedFolderThatIsNoFullPathNamesNoFolder) {
  const fs::path s = temp() / "S";
  write(s / "x.wav", "x");
  // "." is always a folder of the working folder, and a NUL would cut the path back to S.
  const json folders = {".", "S", s.string() + std::string("\0/elsewhere", 11)};
  // The settings file is written directly, because this test is about values that did not come
  // through sfx_local_set. The explicit length of 11 above keeps the NUL in the string, where a
  // plain literal would end at it.
  write(data_dir() / "sfx-local.json", json{{"folders", folders}}.dump());
  CountingProbe counting;
  const json result = scan(counting.probe());
  ASSERT_EQ(result["folders"].size(), 3u);
  for (const auto& folder : result["folders"]) {
    EXPECT_EQ(folder["exists"], false) << folder["path"];
    EXPECT_EQ(folder["count"], 0);
  }
  EXPECT_TRUE(result["items"].empty());
  EXPECT_EQ(*counting.calls, 0);
}

TEST_F(LocalScan, AtMostSixProbesAtATime) {
  const fs::path s = temp() / "S";
  constexpr int kFiles = 14;
  for (int i = 0; i < kFiles; ++i) {
    write(s / ("f" + std::to_string(i) + ".wav"), "x");
  }
  set_folders({s.string()});
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    int opened = 0;
    int in_flight = 0;
    int most_in_flight = 0;
  };
  auto gate = std::make_shared<Gate>();
  const SoundProbe held = [gate](const fs::path&) -> std::optional<double> {
    std::unique_lock lock(gate->mutex);
    // Each probe draws a number on arrival and stays until the gate has opened past it, so the
    // test decides when probes finish.
    const int ticket = gate->arrived++;
    gate->most_in_flight = std::max(gate->most_in_flight, ++gate->in_flight);
    gate->changed.notify_all();
    // Waiting releases the mutex, which lets further probes arrive and be counted while this one
    // is held.
    gate->changed.wait(lock, [&] { return ticket < gate->opened; });
    --gate->in_flight;
    return 1.0;
  };
  // The scan needs a thread of its own, because this one has to work the gate that its probes are
  // stuck at.
  auto scanning = std::async(std::launch::async, [&] { return sfx_local_scan(held); });
  while (true) {
    std::unique_lock lock(gate->mutex);
    // With six probes at a time the gate opens at 6, then 12, then 14, since min(12 + 6, 14) is
    // 14. With fewer at once, the sixth arrival would not come and this wait would not end.
    gate->changed.wait(lock, [&] { return gate->arrived >= std::min(gate->opened + 6, kFiles); });
    gate->opened = gate->arrived;
    gate->changed.notify_all();
    if (gate->opened == kFiles) {
      break;
    }
  }
  const auto result = scanning.get();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->items.size(), static_cast<std::size_t>(kFiles));
  // Equality checks both directions: six really run together, and a seventh never joins them.
  EXPECT_EQ(gate->most_in_flight, 6);
}

TEST_F(LocalScan, TheFileBudgetAndThePruneOfALargeIndex) {
  const fs::path a = temp() / "A";
  const fs::path b = temp() / "B";
  fs::create_directories(a);
  for (int i = 0; i < 2990; ++i) {
    write(a / (std::to_string(i) + ".wav"), "");
  }
  for (int i = 0; i < 50; ++i) {
    write(b / (std::to_string(i) + ".wav"), "");
  }
  set_folders({a.string(), b.string()});
  // 6,001 entries of files that are not there: too many, so the scan keeps only its own.
  json index = json::object();
  for (int i = 0; i < 6001; ++i) {
    index["/gone/" + std::to_string(i) + ".wav"] = {{"size", 1}, {"mtime", 1}, {"duration", 1}};
  }
  write(index_file(), index.dump());

  CountingProbe counting;
  const json result = scan(counting.probe());
  EXPECT_EQ(result["folders"][0]["count"], 2990);
  EXPECT_EQ(result["folders"][0]["truncated"], false);
  // The budget of 3000 files covers all folders together. A uses 2990, so B gets 10 of its 50 and
  // is marked as truncated.
  EXPECT_EQ(result["folders"][1]["count"], 10);
  EXPECT_EQ(result["folders"][1]["truncated"], true);
  EXPECT_EQ(result["items"].size(), 3000u);
  // The stale entries push the index over 6000, so what remains is exactly the 3000 files of this
  // scan.
  EXPECT_EQ(json::parse(read(index_file())).size(), 3000u);

  // 6,000 entries or fewer are kept however stale.
  set_folders({b.string()});
  scan(counting.probe());
  // Ten of B's files are already in the index, so this scan adds 40. A's 2990 entries stay
  // although A is no longer a sound folder.
  EXPECT_EQ(json::parse(read(index_file())).size(), 3000u + 40u);
}

TEST_F(LocalScan, TheRealProbeMeasuresSoundAndSkipsAVideoWithout) {
  const fs::path s = temp() / "S";
  fs::create_directories(s);
  ASSERT_TRUE(testing::make_media(s / "tone.wav", "sine=frequency=440:duration=0.5", {}));
  ASSERT_TRUE(testing::make_media(s / "mute.mp4", "testsrc2=size=64x36:rate=10",
                                  {"-t", "0.5", "-c:v", "libx264", "-pix_fmt", "yuv420p"}));
  write(s / "broken.mp3", "not audio at all");
  set_folders({s.string()});
  // Without an argument the scan uses the real probe.
  const auto result = sfx_local_scan();
  ASSERT_TRUE(result);
  ASSERT_EQ(result->items.size(), 1u);
  EXPECT_EQ(result->items[0].name, "tone");
  EXPECT_NEAR(result->items[0].duration_sec.value_or(0), 0.5, 0.01);
  // A video without a sound stream and a file that cannot be read are both counted as skipped, and
  // neither fails the scan.
  EXPECT_EQ(result->skipped, 2u);
}

}  // namespace
}  // namespace zorvik::sound
