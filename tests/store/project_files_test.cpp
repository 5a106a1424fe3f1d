/*
 * Drives the project file commands (making folders, writing PNGs, copying renders out, keeping and
 * removing them) against real folders in a temporary store, and checks their answers, their exact
 * Thai messages and what is left on disk. The fixture makes one project, p1, below the default
 * root. Tests hand commands the plain path from dir() and build expected answers on the canonical
 * project(). Many refusal rows break two rules at once, so the message that comes back also fixes
 * the order of the checks. Storage moves, dialog picks and the walking mode are switched through
 * calls outside the fixture, so their place among the steps matters.
 */
#include "files/project_files.hpp"
#include "core/dialog_paths.hpp"
#include "files/beneath.hpp"
#include "storage/move_flag.hpp"
#include "store_test_env.hpp"

#include <nlohmann/json.hpp>

#include <climits>

namespace zorvik::files {
namespace {

// The eight bytes a PNG file starts with. None of them is NUL, so the view built from the literal
// covers all eight.
constexpr std::string_view kSignature = "\x89PNG\r\n\x1A\n";

// Standard base64 with padding, used to build the payloads for files_write_png. Three bytes become
// four digits; a tail of one or two bytes is filled with zero bits and '='. The eight signature
// bytes give two full groups and a tail of two, so "iVBORw0KGgo=". Empty input gives an empty
// string.
std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The cast to uint8_t comes first because char may be signed: 0x89 would otherwise widen to a
    // negative value and spill ones over the higher bits. The result has 24 bits, which is why n
    // >> 18 needs no mask. For 89 50 4E the digits are 34, 21, 1 and 14, "iVBO".
    const auto n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                   (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63],
            kAlphabet[n & 63]};
  }
  // One byte left: eight bits fill the first digit and two bits of the second, whose other four
  // stay zero.
  if (bytes.size() - i == 1) {
    const auto n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    // Two bytes left: the third digit carries four real bits, and its two lowest stay zero. A
    // refused row in WritePngChecksInOrder relies on that.
    const auto n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                   (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

class ProjectFilesTest : public testing::StoreTest {
 public:
  // The base SetUp has to be called by hand since this one overrides it, and it goes first because
  // the next steps work in its store. The folder is made before canonical(), which fails on a path
  // that does not exist.
  void SetUp() override {
    StoreTest::SetUp();
    std::filesystem::create_directories(default_root() / "p1");
    project_ = std::filesystem::canonical(default_root() / "p1");
  }
  // The project folder as a caller would spell it, with no links resolved. It can differ from
  // project() when the temporary folder is itself reached through a link.
  std::string dir() const { return (default_root() / "p1").string(); }
  const std::filesystem::path& project() const { return project_; }

 private:
  std::filesystem::path project_;
};

// Neither the folder x nor render/a.mp4 exists here, and /tmp/a.mp4 was not picked in a dialog, so
// a command that looked at its other arguments before the project would answer with a different
// message from the rest.
TEST_F(ProjectFilesTest, EveryCommandResolvesTheProjectFirst) {
  const std::string png = base64(std::string(kSignature) + "data");
  // Runs the five commands on one project path and collects their error texts, so a single
  // comparison with five() covers them together.
  const auto all = [&](const std::string& project_dir) {
    return std::vector<std::string>{
        testing::error_of(files_ensure_dir(project_dir, "x")),
        testing::error_of(files_write_png(project_dir, "x.png", png)),
        testing::error_of(files_copy_out(project_dir, "render/a.mp4", "/tmp/a.mp4")),
        testing::error_of(files_keep_render(project_dir, "render/a.mp4", "render/a/v1")),
        testing::error_of(files_remove_renders(project_dir, {"render/a.mp4"})),
    };
  };
  const auto five = [](const std::string& text) { return std::vector<std::string>(5, text); };
  EXPECT_EQ(all(default_root().string()), five("เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"));
  EXPECT_EQ(all("p1"), five("ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"));
  // Appending x to the path names p1x, a sibling of the project that does not exist, and not
  // something inside it.
  EXPECT_EQ(all(dir() + "x"), five("ไม่พบโฟลเดอร์: " + dir() + "x"));
  // From here until end_storage_move() the project is valid but busy. The commands and
  // require_project_in_use() refuse it, while require_project_dir() checks the path alone and
  // still accepts it.
  ASSERT_TRUE(storage::begin_storage_move());
  EXPECT_EQ(all(dir()), five("กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่"));
  const auto held = require_project_in_use(dir());
  ASSERT_FALSE(held);
  EXPECT_STREQ(held.error().code, "busy");
  EXPECT_EQ(held.error().message, "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  EXPECT_TRUE(require_project_dir(dir())) << "a job's own registration is what refuses it";
  storage::end_storage_move();
  // With the move over, the same call succeeds and hands out the canonical folder. The result is a
  // temporary, so whatever it holds is released at the end of this statement.
  EXPECT_EQ(require_project_in_use(dir())->folder, project());
  // The first command of each round asked for x, so its absence shows that no refused round made a
  // folder.
  EXPECT_FALSE(std::filesystem::exists(project() / "x"));
}

// Making a folder that already exists is a success with the same answer. A path with .. is refused
// by its spelling, while a regular file in the way is an error from the system, so just the fixed
// start of that message is compared.
TEST_F(ProjectFilesTest, EnsureDir) {
  EXPECT_EQ(files_ensure_dir(dir(), "render/clip1"), (project() / "render/clip1").string());
  EXPECT_TRUE(std::filesystem::is_directory(project() / "render/clip1"));
  EXPECT_EQ(files_ensure_dir(dir(), "render/clip1"), (project() / "render/clip1").string());
  EXPECT_EQ(files_ensure_dir(dir(), "../p2").error(), "path ไม่ถูกต้อง: ../p2");
  write(project() / "file", "x");
  EXPECT_TRUE(files_ensure_dir(dir(), "file/sub").error().starts_with("สร้างโฟลเดอร์ไม่ได้: "));
}

// A relative path the page sends is bounded before anything is made for it: nesting and length
// that no folder the front end uses needs, and that walks and later paths could not carry.
TEST_F(ProjectFilesTest, EnsureDirRefusesAPathTooDeepOrTooLongBeforeMakingAnything) {
  // 2500 names and 5000 bytes, with a slash at the end.
  std::string nested;
  for (int i = 0; i < 2500; ++i) {
    nested += "a/";
  }
  // Joins times copies of name with single slashes and no slash at the end, so the result has
  // exactly times names and times * (name size + 1) - 1 bytes.
  const auto repeat = [](const std::string& name, std::size_t times) {
    std::string path;
    for (std::size_t i = 0; i < times; ++i) {
      path += (i == 0 ? "" : "/") + name;
    }
    return path;
  };
  // One byte more than the 255 that a single name may have, the length accepted at the end of this
  // test.
  const std::string long_name(256, 'n');
  // Each path breaks a bound in its own way: far too many names, one name too many, one name too
  // long, and an overall length of 17 * 60 + 16 = 1036 bytes made of names that are short enough
  // by themselves.
  for (const auto& rel : {nested, repeat("a", kMaxRelPathNames + 1), "render/" + long_name,
                          repeat(std::string(60, 'b'), 17)}) {
    // The message repeats the whole refused path, so a failure prints its size instead of relying
    // on the text alone.
    EXPECT_EQ(testing::error_of(files_ensure_dir(dir(), rel)), "path ไม่ถูกต้อง: " + rel)
        << rel.size();
    EXPECT_EQ(testing::error_of(files_write_png(dir(), rel + "/x.png", "")),
              "path ไม่ถูกต้อง: " + rel + "/x.png");
  }
  // Has to run before the accepted paths below, which do make folders. It also covers "render/"
  // with the long name, where the first part alone would have been fine to make.
  EXPECT_TRUE(names_in(project()).empty()) << "not one folder made for a refused path";

  // Now the largest values that pass: exactly kMaxRelPathNames names, then a path one byte short
  // of kMaxRelPathBytes, then a name of 255 bytes.
  const auto deepest = repeat("a", kMaxRelPathNames);
  EXPECT_EQ(files_ensure_dir(dir(), deepest), (project() / deepest).string());
  // Each name takes 64 bytes with its slash, and the first has no slash, so n names make 64 * n -
  // 1 bytes. The next check holds as long as kMaxRelPathBytes is a multiple of 64; change the name
  // length here if that stops being so.
  const auto longest = repeat(std::string(63, 'c'), kMaxRelPathBytes / 64);
  EXPECT_EQ(longest.size(), kMaxRelPathBytes - 1);
  EXPECT_EQ(files_ensure_dir(dir(), longest), (project() / longest).string());
  EXPECT_TRUE(files_ensure_dir(dir(), "render/" + std::string(255, 'n')));
}

// A project folder whose own path is long leaves less room below it: a folder whose whole path
// would reach PATH_MAX is refused, with nothing on its way made.
TEST_F(ProjectFilesTest, EnsureDirKeepsTheWholePathBelowPathMax) {
  // Each round adds 201 bytes, a slash and 200 letters, so a root that starts short ends between
  // 3400 and 3600 bytes. Single names stay within 255 bytes, so the system accepts the folder.
  std::filesystem::path root = temp() / "long";
  while (root.native().size() < 3400) {
    root /= std::string(200, 'r');
  }
  std::filesystem::create_directories(root / "p1");
  // The new root is written to the settings before the remembered one is dropped, so that the next
  // lookup finds the long root. In the other order a lookup in between could bring the old one
  // back.
  write(data_dir() / "storage.json", nlohmann::json{{"projectsRoot", root.string()}}.dump());
  storage::forget_projects_root_for_testing();
  const std::string project_dir = (root / "p1").string();
  // 759 bytes in four names, which passes the bounds on relative paths; the different message
  // below shows that. With a project path of at least 3403 bytes and a slash it comes to 4163 or
  // more, past the 4096 of PATH_MAX on Linux.
  const std::string rel =
      "render/" + std::string(250, 'd') + "/" + std::string(250, 'e') + "/" + std::string(250, 'f');
  ASSERT_GE(project_dir.size() + 1 + rel.size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(testing::error_of(files_ensure_dir(project_dir, rel)),
            "สร้างโฟลเดอร์ไม่ได้: " + std::make_error_code(std::errc::filename_too_long).message());
  // Not even render was made, although that part would still have fitted: the whole length is
  // judged before the first folder.
  EXPECT_TRUE(names_in(root / "p1").empty());
  // The same project still takes a shorter path: at most 3603 + 1 + 257 = 3861 bytes.
  EXPECT_TRUE(files_ensure_dir(project_dir, "render/" + std::string(250, 'd')));
}

// Accepted writes come first: the missing folders are made, the extension may be in capitals, and
// an existing file is replaced. The table then goes through the refusals.
TEST_F(ProjectFilesTest, WritePngChecksInOrder) {
  const std::string image = std::string(kSignature) + "rest of the image";
  const auto written = files_write_png(dir(), "assets/pasted/img.PNG", base64(image));
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, (project() / "assets/pasted/img.PNG").string());
  EXPECT_EQ(read(project() / "assets/pasted/img.PNG"), image);
  // A single name in the folder means that no temporary file stayed behind next to the image.
  EXPECT_EQ(names_in(project() / "assets/pasted"), std::vector<std::string>{"img.PNG"});

  const auto with_prefix = files_write_png(
      dir(), "assets/pasted/img.PNG", "data:image/png;base64," + base64("\x89PNG\r\n\x1A\nnew"));
  ASSERT_TRUE(with_prefix) << with_prefix.error();
  EXPECT_EQ(read(project() / "assets/pasted/img.PNG"), "\x89PNG\r\n\x1A\nnew");

  const std::string good = base64(image);
  // The second row has both a wrong extension and bad data and gets the extension message, so the
  // name is checked before the data is decoded. The prefix counts only in lower case and for PNG.
  // The rows ending in the PNG message are valid base64 that decodes to the wrong bytes: seven of
  // the eight signature bytes, another format, and nothing at all.
  const struct {
    std::string rel;
    std::string data;
    std::string message;
  } refused[] = {
      {"img.jpg", good, "ไฟล์ต้องลงท้ายด้วย .png"},
      {"img.jpg", "not base64 at all", "ไฟล์ต้องลงท้ายด้วย .png"},
      {"", good, "ไม่ได้ระบุชื่อไฟล์"},
      {"a.png", "data:image/jpeg;base64," + good, "ข้อมูลรูปไม่ถูกต้อง (base64)"},
      {"a.png", "DATA:image/png;base64," + good, "ข้อมูลรูปไม่ถูกต้อง (base64)"},
      {"a.png", good.substr(0, good.size() - 2), "ข้อมูลรูปไม่ถูกต้อง (base64)"},
      {"a.png", "iVBORw0K Ggo", "ข้อมูลรูปไม่ถูกต้อง (base64)"},
      {"a.png", "iVBORw0KGgp=", "ข้อมูลรูปไม่ถูกต้อง (base64)"},  // stray bits in the last digit
      {"a.png", "iVBORw0KGgo=AAA", "ข้อมูลรูปไม่ถูกต้อง (base64)"},
      {"a.png", base64("\x89PNG\r\n\x1A"), "ข้อมูลไม่ใช่ไฟล์ PNG"},
      {"a.png", base64("GIF89a..."), "ข้อมูลไม่ใช่ไฟล์ PNG"},
      {"a.png", "", "ข้อมูลไม่ใช่ไฟล์ PNG"},
  };
  for (const auto& c : refused) {
    const auto result = files_write_png(dir(), c.rel, c.data);
    ASSERT_FALSE(result) << c.rel << " " << c.data;
    EXPECT_EQ(result.error(), c.message) << c.rel << " " << c.data;
  }
  // Only the folder from the accepted writes is there, so no refused call left a.png, img.jpg or a
  // partial file.
  EXPECT_EQ(names_in(project()), std::vector<std::string>{"assets"});
}

TEST_F(ProjectFilesTest, WritePngSizeLimitComesBeforeTheSignature) {
  // Exactly kMaxPngBytes, zeros behind a real signature. The limit applies to the decoded bytes,
  // not to the longer base64 text, and the limit itself is still allowed.
  std::string image(kMaxPngBytes, '\0');
  image.replace(0, kSignature.size(), kSignature);
  const auto largest = files_write_png(dir(), "big.png", base64(image));
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(std::filesystem::file_size(project() / "big.png"), kMaxPngBytes);

  // One byte over. "NOTAPNG!" then replaces eight bytes with eight, so the size stays the same
  // while the signature is now wrong too, and the answer is still the size message.
  image.push_back('\0');
  EXPECT_EQ(files_write_png(dir(), "big.png", base64(image)).error(), "รูปใหญ่เกินไป");
  image.replace(0, kSignature.size(), "NOTAPNG!");
  EXPECT_EQ(files_write_png(dir(), "big.png", base64(image)).error(), "รูปใหญ่เกินไป");
}

TEST_F(ProjectFilesTest, CopyOut) {
  write(project() / "render/a.mp4", "video bytes");
  write(project() / "render/a.mov", "mov");
  write(project() / "subs.srt", "1\n");
  write(temp() / "outside.mp4", "x");
  std::filesystem::create_directories(project() / "render/folder.mp4");
  std::filesystem::create_symlink(temp() / "outside.mp4", project() / "render/link.mp4");
  const auto out = temp() / "out";
  std::filesystem::create_directories(out);
  // A copy goes only where a save dialog of this run pointed.
  const std::vector<std::string> picked = {
      (out / "a.MP4").string(), (out / "s.srt").string(),    (out / "a.mov").string(),
      (out / "o.mp4").string(), (out / "no/a.mp4").string(), (project() / "render/a.mp4").string()};
  // The list also holds destinations that are refused later, such as o.mp4 and no/a.mp4, so that
  // those refusals come from the rule under test and not from a missing pick. The source's own
  // path is there for the copy onto itself.
  core::record_dialog_paths(picked, core::DialogKind::saved);
  const auto unpicked = files_copy_out(dir(), "render/a.mp4", (out / "b.mp4").string());
  ASSERT_FALSE(unpicked);
  EXPECT_EQ(unpicked.error(), "บันทึกไฟล์ได้เฉพาะที่ที่เลือกในหน้าต่างบันทึก");
  EXPECT_FALSE(std::filesystem::exists(out / "b.mp4"));
  // A path picked in an open dialog gives no right to save there, so the copy to b.mp4 stays
  // refused.
  const std::vector<std::string> opened = {(out / "b.mp4").string()};
  core::record_dialog_paths(opened, core::DialogKind::opened);
  EXPECT_FALSE(files_copy_out(dir(), "render/a.mp4", (out / "b.mp4").string()));

  // The answer is the number of bytes copied. The extensions are compared without regard to case,
  // so .mp4 may be saved as .MP4.
  EXPECT_EQ(files_copy_out(dir(), "render/a.mp4", (out / "a.MP4").string()), 11u);
  EXPECT_EQ(read(out / "a.MP4"), "video bytes");
  // A source may also be given by its full path as long as it lies in the project.
  EXPECT_EQ(files_copy_out(dir(), (project() / "subs.srt").string(), (out / "s.srt").string()), 2u);
  write(out / "a.MP4", "old");
  EXPECT_EQ(files_copy_out(dir(), "render/a.mp4", (out / "a.MP4").string()), 11u);
  // The second copy replaced "old", and neither copy left a part file in the folder.
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"a.MP4", "s.srt"}));
  // The source itself as destination: nothing is written.
  EXPECT_EQ(files_copy_out(dir(), "render/a.mp4", (project() / "render/a.mp4").string()), 11u);

  // The order shows in rows that break two rules: a missing source is reported before its relative
  // destination, and a.mp4, which was not picked in that spelling, gets the extension message
  // first. A link that leads outside and a folder named like a video are refused as sources, and a
  // path with .. is refused even though it would lead back to a real file.
  const struct {
    std::string src;
    std::string dest;
    std::string message;
  } refused[] = {
      {"render/a.mp4", (out / "a.mov").string(), "ไฟล์ปลายทางต้องลงท้ายด้วย .mp4"},
      {"render/a.mov", (out / "a.mp4").string(), "ไฟล์ปลายทางต้องลงท้ายด้วย .mov"},
      {"render/a.mp4", "relative/a.mp4", "ต้องเลือกที่บันทึกเป็น path เต็ม"},
      {(temp() / "outside.mp4").string(), (out / "o.mp4").string(), "บันทึกได้เฉพาะไฟล์ในโปรเจกต์"},
      {"render/link.mp4", (out / "o.mp4").string(), "บันทึกได้เฉพาะไฟล์ในโปรเจกต์"},
      {"render/folder.mp4", (out / "o.mp4").string(), "บันทึกได้เฉพาะไฟล์ในโปรเจกต์"},
      {"render/none.mp4", "relative", "ไม่พบไฟล์ที่จะบันทึก ลองตัดต่อใหม่อีกครั้ง"},
      {"../p1/render/a.mp4", (out / "o.mp4").string(), "path ไม่ถูกต้อง: ../p1/render/a.mp4"},
  };
  for (const auto& c : refused) {
    const auto result = files_copy_out(dir(), c.src, c.dest);
    ASSERT_FALSE(result) << c.src;
    EXPECT_EQ(result.error(), c.message) << c.src;
  }
  // The destination was picked, but its folder does not exist. The copy reports the system's error
  // and does not make the folder.
  const auto missing_folder = files_copy_out(dir(), "render/a.mp4", (out / "no/a.mp4").string());
  ASSERT_FALSE(missing_folder);
  EXPECT_TRUE(missing_folder.error().starts_with("บันทึกไฟล์ไม่ได้: ")) << missing_folder.error();
  EXPECT_FALSE(std::filesystem::exists(out / "no"));
}

TEST_F(ProjectFilesTest, CopyOutUsesTheSourceExtensionForItsPartFile) {
  write(project() / "render/Clip.MP4", "abc");
  // A folder that is not empty stands where the copy should land, so the bytes can be written but
  // the final rename cannot succeed.
  std::filesystem::create_directories(temp() / "out" / "Clip.MP4" / "busy");  // refuses the rename
  const std::vector<std::string> picked = {(temp() / "out" / "Clip.MP4").string(),
                                           (temp() / "out2" / "Clip.mp4").string()};
  core::record_dialog_paths(picked, core::DialogKind::saved);
  const auto result =
      files_copy_out(dir(), "render/Clip.MP4", (temp() / "out" / "Clip.MP4").string());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("บันทึกไฟล์ไม่ได้ (ไฟล์เดิมอาจเปิดอยู่ในโปรแกรมอื่น): "))
      << result.error();
  // The failed copy removed its own part file; what remains is the folder that was in the way.
  EXPECT_EQ(names_in(temp() / "out"), std::vector<std::string>{"Clip.MP4"});

  // A part file some earlier copy left, even one nobody may write, is not in the way: each copy
  // writes a fresh file of its own and leaves that one alone.
  write(temp() / "out2" / "Clip.mp4.part", "");
  // Without permissions, an ordinary user cannot open this file for writing, so a copy that reused
  // the name would fail here.
  std::filesystem::permissions(temp() / "out2" / "Clip.mp4.part", std::filesystem::perms::none);
  EXPECT_EQ(files_copy_out(dir(), "render/Clip.MP4", (temp() / "out2" / "Clip.mp4").string()), 3u);
  EXPECT_EQ(read(temp() / "out2" / "Clip.mp4"), "abc");
  EXPECT_EQ(names_in(temp() / "out2"), (std::vector<std::string>{"Clip.mp4", "Clip.mp4.part"}));
}

TEST_F(ProjectFilesTest, KeepRenderMovesOnceAndAnswersTheSameTwice) {
  // The first call moves the file. In the second the source is gone but the destination is there,
  // and that counts as the same success, so a caller may safely repeat the request.
  write(project() / "render/clip1/out.mp4", "render");
  const auto destination = project() / "render/clip1/v1/out.mp4";
  for (int call = 0; call < 2; ++call) {
    const auto kept = files_keep_render(dir(), "render/clip1/out.mp4", "render/clip1/v1");
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, destination.string());
  }
  EXPECT_EQ(read(destination), "render");
  EXPECT_FALSE(std::filesystem::exists(project() / "render/clip1/out.mp4"));
  // The file already in its version folder is its own destination.
  EXPECT_EQ(files_keep_render(dir(), destination.string(), "render/clip1/v1"),
            destination.string());

  write(project() / "render/a.mov", "mov");
  write(project() / "elsewhere/b.mp4", "mp4");
  write(temp() / "outside.mp4", "x");
  std::filesystem::create_symlink(temp() / "outside.mp4", project() / "render/link.mp4");
  // a.mov is not a source that may be moved, yet the rows that pair it with a bad folder get the
  // message about the folder: the target folder is checked before the source. The target must lie
  // below render, not be render itself, and the case of the name matters.
  const struct {
    std::string src;
    std::string rel_dir;
    std::string message;
  } refused[] = {
      {"render/a.mov", "render/x", "ย้าย/ลบได้เฉพาะไฟล์ MP4 ในโฟลเดอร์ render ของโปรเจกต์"},
      {"elsewhere/b.mp4", "render/x", "ย้าย/ลบได้เฉพาะไฟล์ MP4 ในโฟลเดอร์ render ของโปรเจกต์"},
      {"render/link.mp4", "render/x", "ย้าย/ลบได้เฉพาะไฟล์ MP4 ในโฟลเดอร์ render ของโปรเจกต์"},
      {"render/none.mp4", "render/x", "ไม่พบไฟล์: " + (project() / "render/none.mp4").string()},
      {"render/a.mov", "render", "ต้องเป็นโฟลเดอร์ใน render/: render"},
      {"render/a.mov", "Render/x", "ต้องเป็นโฟลเดอร์ใน render/: Render/x"},
      {"render/a.mov", "render/../x", "path ไม่ถูกต้อง: render/../x"},
      {"render/..", "render/x", "ไม่มีชื่อไฟล์"},
  };
  for (const auto& c : refused) {
    const auto result = files_keep_render(dir(), c.src, c.rel_dir);
    ASSERT_FALSE(result) << c.src << " " << c.rel_dir;
    EXPECT_EQ(result.error(), c.message) << c.src << " " << c.rel_dir;
  }
}

TEST_F(ProjectFilesTest, RemoveRendersPrunesEmptyFoldersBelowRenderOnly) {
  write(project() / "render/clip/v1/a.mp4", "12345");
  write(project() / "render/clip/v2/b.mp4", "123");
  write(project() / "render/top.mp4", "1");
  // 5 + 1 = 6 bytes are freed. The file that is already gone is given by its full path here and
  // adds nothing, without stopping the call; a missing file given by a relative path does stop one
  // further down.
  const auto removed = files_remove_renders(
      dir(), {"render/clip/v1/a.mp4", (project() / "render/gone.mp4").string(), "render/top.mp4"});
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ(*removed, 6u);
  // v1 became empty and went away, while clip stays because v2 still holds a file.
  EXPECT_FALSE(std::filesystem::exists(project() / "render/clip/v1"));
  EXPECT_TRUE(std::filesystem::exists(project() / "render/clip/v2/b.mp4"));

  // Removing the last file empties v2 and then clip, so the pruning climbs more than one level
  // before it stops at render.
  EXPECT_EQ(files_remove_renders(dir(), {(project() / "render/clip/v2/b.mp4").string()}), 3u);
  EXPECT_FALSE(std::filesystem::exists(project() / "render/clip"));
  EXPECT_TRUE(std::filesystem::is_directory(project() / "render"));  // never removed

  write(project() / "render/c.mp4", "c");
  // Entries are handled in order with no undo: c.mp4 is deleted before the missing entry stops the
  // call, and the error does not tell the caller how many bytes were freed.
  const auto stopped = files_remove_renders(dir(), {"render/c.mp4", "render/missing.mp4"});
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "ไม่พบไฟล์: " + (project() / "render/missing.mp4").string());
  EXPECT_FALSE(std::filesystem::exists(project() / "render/c.mp4"));  // earlier entries stay done
  // An MP4 inside the project but outside render is refused, even by its full path.
  write(project() / "notes.mp4", "n");
  EXPECT_EQ(files_remove_renders(dir(), {(project() / "notes.mp4").string()}).error(),
            "ย้าย/ลบได้เฉพาะไฟล์ MP4 ในโฟลเดอร์ render ของโปรเจกต์");
}

// Every write of these commands through a link inside the project that leads out of it, with
// both ways of resolving below the project; nothing may appear or change outside.
TEST_F(ProjectFilesTest, NoWriteFollowsALinkOutOfTheProject) {
  // The links cover the different places a path can leave the project: a folder at the top, a
  // version folder directly below render, one deeper down, and the image file itself.
  const auto outside = temp() / "outside";
  write(outside / "x.mp4", "outside video");
  write(outside / "victim", "kept");
  std::filesystem::create_directory_symlink(outside, project() / "linkout");
  write(project() / "render/clip/out.mp4", "render");
  std::filesystem::create_directory_symlink(outside, project() / "render/v9");
  std::filesystem::create_directory_symlink(outside, project() / "render/clip/v2");
  std::filesystem::create_symlink(outside / "victim", project() / "trap.png");
  const std::string png = base64(std::string(kSignature) + "image");
  const std::string only_in_project = "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์";
  const std::string render_only = "ย้าย/ลบได้เฉพาะไฟล์ MP4 ในโฟลเดอร์ render ของโปรเจกต์";

  // The commands run while the table is being filled, once for each way of resolving. Each one is
  // refused, so the second round starts from the same files as the first. The checks inside the
  // loop are EXPECT, which carries on after a failure, so the mode is still reset below.
  for (const bool nofollow_walk : {false, true}) {
    use_nofollow_walk_for_testing(nofollow_walk);
    const struct {
      const char* name;
      std::string error;
      std::string expected;
    } cases[] = {
        {"ensure_dir through a link", testing::error_of(files_ensure_dir(dir(), "linkout/made")),
         only_in_project},
        {"ensure_dir of the link", testing::error_of(files_ensure_dir(dir(), "linkout")),
         only_in_project},
        {"write_png", testing::error_of(files_write_png(dir(), "linkout/x.png", png)),
         only_in_project},
        {"write_png deeper", testing::error_of(files_write_png(dir(), "linkout/a/b/x.png", png)),
         only_in_project},
        {"keep_render into a linked version folder",
         testing::error_of(files_keep_render(dir(), "render/clip/out.mp4", "render/v9")),
         only_in_project},
        {"keep_render below a linked folder",
         testing::error_of(files_keep_render(dir(), "render/clip/out.mp4", "render/clip/v2/x")),
         only_in_project},
        {"copy_out from outside",
         testing::error_of(files_copy_out(dir(), "linkout/x.mp4", (temp() / "o.mp4").string())),
         "บันทึกได้เฉพาะไฟล์ในโปรเจกต์"},
        {"remove_renders outside",
         testing::error_of(files_remove_renders(dir(), {"render/v9/x.mp4"})), render_only},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(c.error, c.expected) << c.name << (nofollow_walk ? " (walking)" : "");
    }
  }
  use_nofollow_walk_for_testing(false);
  // A link in the place of the file written is replaced, not written through.
  ASSERT_TRUE(files_write_png(dir(), "trap.png", png));
  // A regular file now stands where the link was, and the checks after it show that the link's old
  // target kept its name and content.
  EXPECT_FALSE(std::filesystem::is_symlink(project() / "trap.png"));
  EXPECT_EQ(names_in(outside), (std::vector<std::string>{"victim", "x.mp4"}));
  EXPECT_EQ(read(outside / "victim"), "kept");
  EXPECT_EQ(read(outside / "x.mp4"), "outside video");
  // The source of both refused moves is still in place: the target folder was refused before
  // anything was moved.
  EXPECT_EQ(read(project() / "render/clip/out.mp4"), "render");
  EXPECT_FALSE(std::filesystem::exists(temp() / "o.mp4"));
}

// A link that stays inside the project is an ordinary folder of it while openat2 resolves;
// walking without it follows no link at all.
TEST_F(ProjectFilesTest, ALinkThatStaysInsideIsFollowed) {
  std::filesystem::create_directories(project() / "assets");
  // A relative link target is read from the folder that holds the link, so "assets" here and
  // "../assets" below render both lead to the same assets folder.
  std::filesystem::create_directory_symlink("assets", project() / "frames");
  // Climbs back up, but not out of the project.
  std::filesystem::create_directories(project() / "render");
  std::filesystem::create_directory_symlink("../assets", project() / "render/keep");
  write(project() / "render/a.mp4", "a");

  // The answer keeps the path as it was asked for, through frames, although the folder itself
  // appears in assets.
  EXPECT_EQ(files_ensure_dir(dir(), "frames/v1"), (project() / "frames/v1").string());
  EXPECT_TRUE(std::filesystem::is_directory(project() / "assets/v1"));
  ASSERT_TRUE(files_write_png(dir(), "frames/f.png", base64(std::string(kSignature))));
  EXPECT_TRUE(std::filesystem::is_regular_file(project() / "assets/f.png"));
  // v1 was already made in assets through the other link, so the file joins an existing folder and
  // leaves render on disk, while its path still starts with render/.
  const auto kept = files_keep_render(dir(), "render/a.mp4", "render/keep/v1");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(read(project() / "assets/v1/a.mp4"), "a");

  // The same kind of request is refused in walking mode, even though the link stays inside. The
  // mode is switched back afterwards so that it does not carry over into other tests.
  use_nofollow_walk_for_testing(true);
  EXPECT_EQ(files_ensure_dir(dir(), "frames/v2").error(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์");
  use_nofollow_walk_for_testing(false);
}

// A project folder that is itself a link leads elsewhere: the store refuses one, and so does every
// command that works in a project, before anything is made or written through it.
TEST_F(ProjectFilesTest, AProjectFolderThatIsALinkIsRefused) {
  const auto real = temp() / "outside";
  std::filesystem::create_directories(real / "render");
  // The link itself sits directly below the root, where a project belongs, so its place alone
  // would not get it refused.
  std::filesystem::create_directory_symlink(real, default_root() / "linked");
  const auto linked = (default_root() / "linked").string();
  const std::string refusal = linked + " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้";
  EXPECT_EQ(testing::error_of(files_ensure_dir(linked, "renders")), refusal);
  EXPECT_EQ(testing::error_of(files_write_png(linked, "a.png", base64(std::string(kSignature)))),
            refusal);
  // A folder below the link is refused as well, and the message names the link and not the folder
  // that was given.
  EXPECT_EQ(testing::error_of(files_ensure_dir(linked + "/render", "c")), refusal);
  const auto required = require_project_dir(linked);
  ASSERT_FALSE(required);
  EXPECT_STREQ(required.error().code, "invalid_request");
  EXPECT_EQ(required.error().message, refusal);
  // Neither renders nor a.png reached the real folder, and the render check below does the same
  // for c.
  EXPECT_EQ(names_in(real), std::vector<std::string>{"render"});
  EXPECT_TRUE(std::filesystem::is_empty(real / "render"));
  // Its own folder given by its real path lies outside the root.
  EXPECT_EQ(files_ensure_dir(real.string(), "x").error(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์");
}

TEST_F(ProjectFilesTest, RequireProjectDirConfinesToTheProjectsRoot) {
  // Spaces around the path are trimmed before it is resolved, and the answer is the canonical
  // folder.
  const auto ok = require_project_dir("  " + dir() + " ");
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(*ok, project());

  std::filesystem::create_directories(temp() / "outside");
  write(project() / "file", "x");
  // Spaces alone trim down to nothing and count as a path that is not absolute. An existing file
  // gets not_found because it is no folder. /no/such/folder also lies outside the root but is
  // reported as missing, so existence is checked first, and its message keeps the leading space as
  // given. The root itself and its parent / are refused: a project must lie strictly below the
  // root.
  const struct {
    std::string given;
    const char* code;
    std::string message;
  } refused[] = {
      {"relative/dir", "invalid_request", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {"   ", "invalid_request", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {"", "invalid_request", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {(project() / "file").string(), "not_found",
       "ไม่พบไฟล์ " + (project() / "file").string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
      {" /no/such/folder", "not_found", "ไม่พบไฟล์  /no/such/folder ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
      {"/", "invalid_request", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(temp() / "outside").string(), "invalid_request", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {default_root().string(), "invalid_request", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
  };
  for (const auto& c : refused) {
    const auto result = require_project_dir(c.given);
    ASSERT_FALSE(result) << c.given;
    EXPECT_STREQ(result.error().code, c.code) << c.given;
    EXPECT_EQ(result.error().message, c.message) << c.given;
  }
  // Before the first project the root does not exist, and nothing lies inside it.
  std::filesystem::remove_all(default_root());
  // The outside folder still exists, so the missing root must lead to the same refusal and not to
  // an error about the root.
  EXPECT_EQ(require_project_dir((temp() / "outside").string()).error().message,
            "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์");
}

}  // namespace
}  // namespace zorvik::files
