/*
 * Runs the channel library on real files: adding, copying, resolving, removing and previewing
 * them, with the exact refusal texts checked. The base fixture keeps the data folder and the
 * source files under one temporary folder, so an add there can be a hard link, while the
 * concurrency test looks for a second volume to force real copies. The preview tests extend that
 * fixture with ffmpeg to make media and ffprobe to measure the results. Expected names, sizes and
 * messages are written out literally, so changing a message or the naming rule means changing it
 * here too.
 */
#include "library/channel_library.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <barrier>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace zorvik::library {
namespace {

namespace fs = std::filesystem;

// The parent folders come first because a stream does not create them. The stream is a temporary
// that closes at the end of its statement, so the bytes are in the file before the caller goes on.
// Opening truncates, so empty bytes leave an empty file, which the preview test uses.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Begins with its own space and dash, so it can be appended straight after "ไม่รองรับไฟล์ .txt"
// and the like.
constexpr std::string_view kUnsupportedTail =
    " — คลังสื่อเก็บวิดีโอ (MP4, MOV, WebM) รูป (JPG, PNG, WebP, HEIC) และเสียง (MP3, WAV, M4A)";

class ChannelLibraryTest : public ::testing::Test {
 protected:
  // Only a path: nothing creates the folder here. A test that needs it before its first library
  // call has to create it.
  fs::path data() const { return temp_.path() / "data"; }
  // The default text is 11 bytes long, which is where the expected sizes of 11 come from. Picking
  // the same name twice overwrites the first file.
  fs::path picked(const std::string& name, std::string_view bytes = "media bytes") {
    const auto path = temp_.path() / "picked" / name;
    write_file(path, bytes);
    return path;
  }
  zorvik::testing::ScopedTempFolder temp_;
};

TEST_F(ChannelLibraryTest, StoresUnderTheSanitizedNameByHardLink) {
  const auto source = picked("My Clip (final).MOV");
  const auto item = add_library_file(data(), "chan_1", source);
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->path.parent_path(), data() / "channels" / "chan_1" / "library");
  // The space and the "(" each turn into a hyphen, giving the double one, and the trailing ")"
  // leaves nothing. Then come a hyphen, a 13-digit millisecond time and the extension in lower
  // case.
  EXPECT_TRUE(
      std::regex_match(item->path.filename().string(), std::regex(R"(My-Clip--final-\d{13}\.mov)")))
      << item->path;
  // Only the stored path is sanitized; the item still reports the name the user picked.
  EXPECT_EQ(item->file_name, "My Clip (final).MOV");
  EXPECT_EQ(item->size, 11u);
  EXPECT_EQ(item->kind, "video");
  struct stat a {
  }, b{};
  // Inode numbers are unique only within one volume. Both paths lie under the same temporary
  // folder, so equal numbers mean one file with two names.
  ASSERT_EQ(::stat(source.c_str(), &a), 0);
  ASSERT_EQ(::stat(item->path.c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino) << "same volume: a hard link, not a copy";

  // The same file again, in whatever millisecond: a second distinct name.
  const auto second = add_library_file(data(), "chan_1", source);
  ASSERT_TRUE(second);
  EXPECT_NE(second->path, item->path);
  // The extra number is optional: it is needed only when both adds fall in the same millisecond
  // and would otherwise get the same name.
  EXPECT_TRUE(std::regex_match(second->path.filename().string(),
                               std::regex(R"(My-Clip--final-\d{13}(-\d+)?\.mov)")));
}

// A file of one channel's library copied into another's: a hard link of the file the check
// opened; a library entry that is a link leading out of the channels folder is refused.
TEST_F(ChannelLibraryTest, CopyingALibraryFileLinksTheCheckedFile) {
  const auto stored = add_library_file(data(), "chan_1", picked("clip.mp4"));
  ASSERT_TRUE(stored) << stored.error();
  const auto copied = copy_library_file(data(), "chan_2", stored->path);
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(copied->path.parent_path(), data() / "channels" / "chan_2" / "library");
  EXPECT_EQ(copied->size, 11u);
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(stored->path.c_str(), &a), 0);
  ASSERT_EQ(::stat(copied->path.c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);

  const auto outside = picked("outside.mp4", "outside bytes");
  const auto link = data() / "channels" / "chan_1" / "library" / "link.mp4";
  // The link lies directly in a library and has a supported extension, so its own path looks
  // valid. Only following it shows that it leads outside.
  fs::create_symlink(outside, link);
  EXPECT_FALSE(copy_library_file(data(), "chan_2", link));
}

// From another volume a file is copied in, not linked. Copies running side by side may be given
// one free name; each must still end as a file of its own, never in place of another's.
TEST_F(ChannelLibraryTest, ConcurrentCopiesOfOneNameKeepEveryFile) {
  // mkdtemp replaces the six X characters in place, so this must be a writable string, and
  // afterwards it holds the real folder name.
  std::string pattern = "/dev/shm/zorvik-library-XXXXXX";
  // The data folder has to exist before the stat below can read its device number.
  fs::create_directories(data());
  struct stat shm {
  }, ours{};
  // The checks run left to right, each relying on the one before. Differing device numbers are
  // what rule out a hard link and force a copy.
  if (::mkdtemp(pattern.data()) == nullptr || ::stat(pattern.c_str(), &shm) != 0 ||
      ::stat(data().c_str(), &ours) != 0 || shm.st_dev == ours.st_dev) {
    GTEST_SKIP() << "no second volume to copy from";
  }
  // Used as a scope guard: its deleter removes the folder on every way out of the test from here
  // on. The error_code overload keeps a failed removal from throwing out of a destructor.
  const std::unique_ptr<const fs::path, void (*)(const fs::path*)> other(
      new fs::path(pattern), [](const fs::path* path) {
        std::error_code ignored;
        fs::remove_all(*path, ignored);
        delete path;
      });
  constexpr int kRounds = 20;
  std::set<std::string> sources;
  for (int side = 0; side < 2; ++side) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string bytes =
          "clip " + std::to_string(side) + " of round " + std::to_string(round);
      // Each source sits in a folder of its own, such as "1-7/clip.mp4", so that all 40 share one
      // file name and compete for the same stored name. The bytes differ, so a lost file can be
      // recognised.
      write_file(*other / (std::to_string(side) + "-" + std::to_string(round)) / "clip.mp4", bytes);
      sources.insert(bytes);
    }
  }
  std::barrier start(2);
  const auto add_all = [&](int side) {
    for (int round = 0; round < kRounds; ++round) {
      const auto source =
          *other / (std::to_string(side) + "-" + std::to_string(round)) / "clip.mp4";
      // Both threads leave the barrier together in each round, which makes adds within one
      // millisecond likely. Both must make the same number of arrivals or the other waits forever,
      // so the check below is an EXPECT, which carries on, and not an ASSERT, which would return
      // early.
      start.arrive_and_wait();
      const auto item = add_library_file(data(), "c1", source);
      EXPECT_TRUE(item) << item.error();
    }
  };
  std::thread second(add_all, 1);
  add_all(0);
  second.join();
  std::set<std::string> stored;
  // The set alone would merge two files with equal bytes, and the count alone would miss wrong
  // contents. Together, 40 entries and 40 matching texts show that each clip was stored exactly
  // once.
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(data() / "channels" / "c1" / "library")) {
    std::ifstream in(entry.path(), std::ios::binary);
    stored.insert({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ++count;
  }
  EXPECT_EQ(count, 2u * kRounds);
  EXPECT_EQ(stored, sources);
}

TEST_F(ChannelLibraryTest, StemRule) {
  // Pairs of input and expected stem. A name with nothing usable becomes "file", Thai vowel marks
  // stay, and the ideographic and no-break spaces count as spaces. Stems are cut to 60: 70 letters
  // lose 10, and the Thai letter after 61 others leaves no partial bytes behind.
  const std::pair<std::string, std::string> cases[] = {
      {"My Clip (final)", "My-Clip--final"},
      {"คลิป ทดสอบ", "คลิป-ทดสอบ"},
      {"!!!", "file"},
      {"a\u3000b\u00a0c©", "a-b-c©"},
      {std::string(70, 'x'), std::string(60, 'x')},
      {std::string(61, 'x') + "ก", std::string(60, 'x')},
  };
  for (const auto& [stem, expected] : cases) {
    EXPECT_EQ(library_stem(stem), expected) << stem;
  }
}

TEST_F(ChannelLibraryTest, RefusalsOfAdd) {
  EXPECT_EQ(add_library_file(data(), "c", picked("noext")).error(),
            "ไฟล์นี้ไม่มีนามสกุล จึงไม่รู้ว่าเป็นไฟล์ชนิดไหน");
  // This file does not exist either, yet the answer is about its type: the extension is judged
  // before the file is looked for.
  EXPECT_EQ(add_library_file(data(), "c", temp_.path() / "missing.txt").error(),
            "ไม่รองรับไฟล์ .txt" + std::string(kUnsupportedTail));
  EXPECT_EQ(add_library_file(data(), "c", temp_.path() / "missing.mp4").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  // A folder with a supported extension gets the same answer as a missing file.
  fs::create_directories(temp_.path() / "folder.mp4");
  EXPECT_EQ(add_library_file(data(), "c", temp_.path() / "folder.mp4").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  // The target is a real file of a supported kind, so the refusal is for the link itself.
  fs::create_symlink(picked("real.mp4"), temp_.path() / "link.mp4");
  EXPECT_EQ(add_library_file(data(), "c", temp_.path() / "link.mp4").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  // Too long by one, a dot, and letters outside ASCII. The source is valid each time, so the
  // channel id is the only thing left to refuse, and the message repeats it.
  for (const std::string& bad : {std::string(65, 'a'), std::string("a.b"), std::string("ช่อง")}) {
    EXPECT_EQ(add_library_file(data(), bad, picked("a.mp4")).error(), "รหัสช่องไม่ถูกต้อง: " + bad);
  }
}

// A picture is stored only when its bytes are the kind its name says: a playlist under a
// picture's name would have ffmpeg read whatever it names for the preview and for every reader.
TEST_F(ChannelLibraryTest, PicturesWhoseBytesAreAnotherKindAreRefused) {
  const std::string playlist = "#EXTM3U\n#EXTINF:2,\nother.ts\n#EXT-X-ENDLIST\n";
  for (const char* name : {"a.png", "a.jpg", "a.jpeg", "a.webp", "a.gif", "a.heic"}) {
    // The extension comes with its dot and the message already has one, hence substr(1).
    EXPECT_EQ(add_library_file(data(), "c1", picked(name, playlist)).error(),
              "ไม่รองรับไฟล์ ." + fs::path(name).extension().string().substr(1) +
                  std::string(kUnsupportedTail))
        << name;
  }
  // These bytes do open like a picture, but a PNG one: the signature must match the extension, not
  // just any picture kind. The \x89 escape ends at the P, which is no hex digit.
  EXPECT_EQ(add_library_file(data(), "c1", picked("png.jpg", "\x89PNG bytes")).error(),
            "ไม่รองรับไฟล์ .jpg" + std::string(kUnsupportedTail));
  // With an error_code a missing folder gives false and not an exception, so this expects the
  // library folder to exist and to have kept nothing from the seven refusals.
  std::error_code error;
  EXPECT_TRUE(fs::is_empty(data() / "channels" / "c1" / "library", error));
  // Only the opening bytes are a JPEG's; the rest could not be decoded. The add goes by the
  // signature and does not decode the picture.
  EXPECT_TRUE(add_library_file(data(), "c1", picked("real.jpg", "\xFF\xD8\xFF jpeg")));
}

TEST_F(ChannelLibraryTest, LibraryFilesAreOnlyThoseDirectlyInALibrary) {
  const auto item = add_library_file(data(), "c1", picked("a.png", "\x89PNG bytes"));
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(resolve_library_file(data(), item->path), fs::canonical(item->path));
  // These files all exist, so the refusals below are about place alone: one level too deep,
  // directly under channels, and in a folder not called library.
  write_file(data() / "channels" / "c1" / "library" / "sub" / "b.png", "x");
  write_file(data() / "channels" / "c.png", "x");
  write_file(data() / "channels" / "c1" / "other" / "d.png", "x");
  for (const auto& path :
       {data() / "channels" / "c1" / "library" / "sub" / "b.png", data() / "channels" / "c.png",
        data() / "channels" / "c1" / "other" / "d.png", picked("outside.png")}) {
    EXPECT_EQ(resolve_library_file(data(), path).error(), "ไฟล์นี้ไม่ใช่ไฟล์ในคลังสื่อ") << path;
  }

  // Copy into another channel's library; then remove both.
  const auto copy = add_library_file(data(), "c2", *resolve_library_file(data(), item->path));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->path.parent_path(), data() / "channels" / "c2" / "library");
  // Stands in for a made preview, to show that removing an item takes the preview beside it along.
  write_file(fs::path(item->path.string() + ".thumb.jpg"), "jpeg");
  EXPECT_EQ(remove_library_file(data(), item->path), true);
  EXPECT_FALSE(fs::exists(item->path.string() + ".thumb.jpg"));
  // An item already gone answers false, while a path outside any library is an error; callers can
  // tell the two apart.
  EXPECT_EQ(remove_library_file(data(), item->path), false);
  EXPECT_EQ(remove_library_file(data(), picked("outside.mp4")).error(), "ไฟล์นี้ไม่ใช่ไฟล์ในคลังสื่อ");
}

// Adds real media and picture measurements to the base fixture. The helpers start ffmpeg and
// ffprobe by bare name, so both must be installed.
class LibraryThumbTest : public ChannelLibraryTest {
 protected:
  fs::path generated(const std::string& name, std::vector<std::string> input) {
    const auto path = temp_.path() / "picked" / name;
    fs::create_directories(path.parent_path());
    core::SubprocessOptions options;
    options.program = "ffmpeg";
    options.args = {"-hide_banner", "-loglevel", "error", "-y"};
    // ffmpeg applies options to the file that follows them, so the caller's input options go in
    // before the output path, which must stay last.
    options.args.insert(options.args.end(), input.begin(), input.end());
    options.args.push_back(path.string());
    const auto ran = core::run(options);
    // ASSERT cannot be used in a function that returns a value. A failure is recorded and the path
    // is returned anyway.
    EXPECT_TRUE(ran && ran->success()) << name;
    return path;
  }
  std::pair<int, int> picture_size(const fs::path& picture) {
    core::SubprocessOptions options;
    options.program = "ffprobe";
    options.args = {"-v",  "error",         "-select_streams",
                    "v:0", "-show_entries", "stream=width,height",
                    "-of", "csv=p=0",       picture.string()};
    options.stdout_options = core::OutputOptions::captured();
    const auto ran = core::run(options);
    int width = 0;
    int height = 0;
    if (ran) {
      // The probe prints a line such as "640,360". If it fails or prints something else, the zeros
      // remain and match no expected size.
      std::sscanf(ran->stdout_text.c_str(), "%d,%d", &width, &height);
    }
    return {width, height};
  }
  // The picture shrunk to one pixel, as red, green and blue.
  std::tuple<int, int, int> mean_rgb(const fs::path& picture) {
    core::SubprocessOptions options;
    options.program = "ffmpeg";
    options.args = {"-v", "error", "-i",       picture.string(), "-vf",   "scale=1:1", "-frames:v",
                    "1",  "-f",    "rawvideo", "-pix_fmt",       "rgb24", "pipe:1"};
    options.stdout_options = core::OutputOptions::captured();
    const auto ran = core::run(options);
    // One rgb24 pixel is exactly three bytes. Other lengths mean failure, and -1 for red cannot
    // pass the caller's "above 200" check.
    if (!ran || ran->stdout_text.size() != 3) {
      return {-1, -1, -1};
    }
    const auto byte = [&](std::size_t i) {
      // Plain char may be signed, in which case a red of 254 would read as -2.
      return static_cast<unsigned char>(ran->stdout_text[i]);
    };
    return {byte(0), byte(1), byte(2)};
  }
};

TEST_F(LibraryThumbTest, PreviewsOfVideoShortVideoAndAudio) {
  const auto video = add_library_file(
      data(), "c", generated("wide.mp4", {"-f", "lavfi", "-i", "testsrc=s=640x360:d=2"}));
  // Only 0.4 seconds long, so a preview that seeks further in than that would find no frame.
  const auto short_clip = add_library_file(
      data(), "c", generated("tall.mp4", {"-f", "lavfi", "-i", "testsrc=s=360x640:d=0.4"}));
  const auto audio =
      add_library_file(data(), "c", generated("tone.wav", {"-f", "lavfi", "-i", "sine=d=1"}));
  ASSERT_TRUE(video && short_clip && audio);

  const auto wide = library_thumb(data(), video->path);
  ASSERT_TRUE(wide) << wide.error();
  EXPECT_EQ(*wide, fs::path(video->path.string() + ".thumb.jpg"));
  EXPECT_EQ(picture_size(*wide), std::make_pair(640, 360));

  const auto tall = library_thumb(data(), short_clip->path);
  ASSERT_TRUE(tall) << tall.error();
  EXPECT_EQ(picture_size(*tall), std::make_pair(360, 640));

  const auto wave = library_thumb(data(), audio->path);
  ASSERT_TRUE(wave) << wave.error();
  EXPECT_EQ(picture_size(*wave), std::make_pair(480, 480));

  // An empty preview left behind is made again; no temporary file stays.
  write_file(*wide, "");
  ASSERT_TRUE(library_thumb(data(), video->path));
  EXPECT_TRUE(is_nonempty_file(*wide));
  for (const auto& entry : fs::directory_iterator(video->path.parent_path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }

  // Unlike pictures, a video is added without its bytes being matched to its name, so the bad
  // content shows only when a preview is made.
  const auto broken = add_library_file(data(), "c", picked("broken.mp4", "not a video"));
  ASSERT_TRUE(broken);
  EXPECT_EQ(library_thumb(data(), broken->path).error(), "ทำภาพตัวอย่างของไฟล์นี้ไม่ได้");
}

// ffmpeg reads "%d" in a picture's output name as a frame number: a data folder or a file whose
// name holds one still gets its preview at that name, a real JPEG of the picture.
TEST_F(LibraryThumbTest, PreviewsUnderNamesHoldingFramePatterns) {
  // With "-update 1" ffmpeg takes the output name literally. Without it the picture would be
  // written as red1.png and the returned path would name no file.
  const auto red = generated(
      "red%d.png", {"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", "-update", "1"});
  for (const char* folder : {"100%d", "at%03d"}) {
    const fs::path root = temp_.path() / folder / "data";
    const auto item = add_library_file(root, "c", red);
    ASSERT_TRUE(item) << item.error();
    const auto thumb = library_thumb(root, item->path);
    ASSERT_TRUE(thumb) << folder << ": " << thumb.error();
    EXPECT_EQ(*thumb, fs::path(item->path.string() + ".thumb.jpg"));
    std::ifstream in(*thumb, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(head.starts_with("\xFF\xD8\xFF")) << folder;
    // Measured under a plain name, which the probe cannot take for a sequence.
    const fs::path measured = temp_.path() / "measured.jpg";
    // The second folder reuses measured.jpg, and copy_file would throw on an existing file without
    // this option.
    fs::copy_file(*thumb, measured, fs::copy_options::overwrite_existing);
    // The 64x48 picture is enlarged 7.5 times in both directions, keeping its 4:3 shape.
    EXPECT_EQ(picture_size(measured), std::make_pair(480, 360)) << folder;
    const auto [r, g, b] = mean_rgb(measured);
    // JPEG is lossy, so the red is checked within wide limits and not for exact values.
    EXPECT_TRUE(r > 200 && g < 60 && b < 60) << folder << ": " << r << "," << g << "," << b;
    for (const auto& entry : fs::directory_iterator(item->path.parent_path())) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
  }
}

// Previews of different files begun together each show their own file.
TEST_F(LibraryThumbTest, PreviewsMadeSideBySideKeepTheirOwnPictures) {
  constexpr int kRounds = 5;
  // Index 0 holds the wide pictures and 1 the tall ones, with long sides of 400, 440 and so on to
  // 560. No two sizes are alike, so a preview that shows another file has the wrong size.
  std::vector<fs::path> items[2];
  for (int round = 0; round < kRounds; ++round) {
    // Wide on one side, tall on the other, each round of its own size.
    const int long_side = 400 + 40 * round;
    for (int side = 0; side < 2; ++side) {
      const std::string size =
          side == 0 ? fmt::format("{}x360", long_side) : fmt::format("360x{}", long_side);
      const auto item = add_library_file(
          data(), "c",
          generated(fmt::format("{}-{}.png", side, round),
                    {"-f", "lavfi", "-i", "color=c=red:s=" + size, "-frames:v", "1"}));
      ASSERT_TRUE(item);
      items[side].push_back(item->path);
    }
  }
  std::barrier start(2);
  const auto preview_all = [&](int side) {
    for (const auto& item : items[side]) {
      // The ASSERT while filling the lists ensures that both hold five items before the threads
      // start, so every arrival here has a partner.
      start.arrive_and_wait();
      const auto thumb = library_thumb(data(), item);
      EXPECT_TRUE(thumb) << thumb.error();
    }
  };
  std::thread second(preview_all, 1);
  preview_all(0);
  second.join();
  for (int round = 0; round < kRounds; ++round) {
    const int long_side = 400 + 40 * round;
    EXPECT_EQ(picture_size(items[0][round].string() + ".thumb.jpg"),
              std::make_pair(long_side, 360));
    EXPECT_EQ(picture_size(items[1][round].string() + ".thumb.jpg"),
              std::make_pair(360, long_side));
  }
}

// The exact bytes of the item the add and copy commands answer.
TEST(LibraryItemBytes, MembersInOrder) {
  // Comparing the dumped text and not parsed JSON pins the member order too; sorted by name,
  // fileName would come before path.
  const auto bytes = [](const LibraryItem& item) { return core::record::write(item).dump(); };
  EXPECT_EQ(bytes(LibraryItem{"/d/channels/c1/library/คลิป-1700000000000.mov",
                              "คลิป-1700000000000.mov", 5368709121, "video"}),
            R"({"path":"/d/channels/c1/library/คลิป-1700000000000.mov",)"
            R"("fileName":"คลิป-1700000000000.mov","size":5368709121,"kind":"video"})");
  // A size of zero is still written out, not left off.
  EXPECT_EQ(bytes(LibraryItem{"/l/a.wav", "a.wav", 0, "audio"}),
            R"({"path":"/l/a.wav","fileName":"a.wav","size":0,"kind":"audio"})");
}

}  // namespace
}  // namespace zorvik::library
