// Link import end to end through the real test host, with the stand-in clip downloader named by
// the `YTDLP` override.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "linkimport/test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::linkimport {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::read_text;
using testing::write_text;

// The host runs as a separate process and is driven only by named commands. ZORVIK_YTDLP points it
// at the fake downloader, which gets its clip details from the file named in FAKE_YTDLP_INFO.
TEST(TestHostLinkImport, ImportsTheClipOfALinkIntoTheProject) {
  zorvik::testing::ScopedTempFolder temp;
  const auto info = temp.path() / "info.json";
  // The title and id written here come back in the file name checked below, and extractor_key
  // comes back as the source's extractor.
  write_text(info, R"({"id":"e2e1","title":"ทดสอบ clip","extractor_key":"TikTok",
      "webpage_url":"https://www.tiktok.com/@a/video/1","requested_formats":[{"format_id":"137"}]})");
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "link-host",
       .environment = {{"ZORVIK_YTDLP", ZORVIK_FAKE_YTDLP}, {"FAKE_YTDLP_INFO", info.string()}}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const auto project = host.data_dir() / "projects" / "p1";
  // The project folder has to exist under the host's own data folder, because fetches into other
  // places are refused.
  fs::create_directories(project);

  // The tool counts as installed because the override names an existing file; nothing has been
  // downloaded at this point.
  const json status = host.invoke("link_import_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(status["value"], (json{{"supported", true},
                                   {"toolInstalled", true},
                                   {"toolVersion", "2026.08.19"},
                                   {"toolSizeMb", 18},
                                   {"toolLicense", "Unlicense (yt-dlp)"}}));
  // The comparison above ignores key order, since nlohmann::json sorts its keys, so the ordered
  // reply is compared as text to fix the order. The second literal needs the x delimiter because
  // its text contains a parenthesis followed by a quote, which would end a plain raw string.
  EXPECT_EQ(host.invoke_ordered("link_import_status")["value"].dump(),
            R"({"supported":true,"toolInstalled":true,"toolVersion":"2026.08.19",)"
            R"x("toolSizeMb":18,"toolLicense":"Unlicense (yt-dlp)"})x");

  // The project is valid here, so the refusal can only come from the link.
  const json refused = host.invoke(
      "link_import_fetch", {{"projectDir", project.string()}, {"url", "https://localhost/x"}});
  ASSERT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["error"]["code"], "invalid_url");

  // Blanks around the link, a missing scheme and an empty jobId must not stop the import.
  const json fetched = host.invoke(
      "link_import_fetch",
      {{"projectDir", project.string()}, {"url", " www.tiktok.com/@a/video/1 "}, {"jobId", ""}});
  ASSERT_EQ(fetched["ok"], true) << fetched.dump();
  const json& source = fetched["value"];
  EXPECT_EQ(source["fileName"], "ทดสอบ clip [e2e1].mp4");
  EXPECT_EQ(source["extractor"], "TikTok");
  EXPECT_EQ(source["cached"], false);
  EXPECT_EQ(source["size"], 1200);
  const fs::path clip = source["path"].get<std::string>();
  // The returned path has its links resolved, so the project path needs the same treatment before
  // the two are compared; a temporary folder may itself be reached through a link.
  EXPECT_EQ(clip.parent_path(), fs::canonical(project) / "footage");
  EXPECT_TRUE(fs::is_regular_file(clip));
  // The record sits beside the clip, is keyed by its file name and holds the full https address.
  const auto sources = json::parse(read_text(clip.parent_path() / "sources.json"));
  EXPECT_EQ(sources["ทดสอบ clip [e2e1].mp4"]["url"], "https://www.tiktok.com/@a/video/1");
}

// The page downloads reference clips into the data folder's `reference-clips`: that folder is
// taken besides the projects, but nothing inside it and no link standing in its place.
TEST(TestHostLinkImport, ImportsAReferenceClipIntoTheClipsFolder) {
  zorvik::testing::ScopedTempFolder temp;
  const auto info = temp.path() / "info.json";
  write_text(info, R"({"id":"ref1","title":"ตัวอย่าง","extractor_key":"TikTok",
      "webpage_url":"https://www.tiktok.com/@a/video/2","requested_formats":[{"format_id":"137"}]})");
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "link-host",
       .environment = {{"ZORVIK_YTDLP", ZORVIK_FAKE_YTDLP}, {"FAKE_YTDLP_INFO", info.string()}}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  // The host is asked for the folder instead of the path being built here, so the test uses the
  // same location the host later checks against.
  const json folder = host.invoke("reference_clips_dir");
  ASSERT_EQ(folder["ok"], true) << folder.dump();
  const fs::path clips = folder["value"].get<std::string>();

  // Only the destination changes between calls, so a different result must come from the folder.
  const auto fetch = [&](const fs::path& into) {
    return host.invoke("link_import_fetch", {{"projectDir", into.string()},
                                             {"url", "https://www.tiktok.com/@a/video/2"}});
  };
  const json fetched = fetch(clips);
  ASSERT_EQ(fetched["ok"], true) << fetched.dump();
  const fs::path clip = fetched["value"]["path"].get<std::string>();
  EXPECT_EQ(clip.parent_path(), fs::canonical(clips) / "footage");
  EXPECT_TRUE(fs::is_regular_file(clip));

  const json refused = {{"code", "invalid_request"}, {"message", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"}};
  // The inner folder is created first, so the refusal is about where it lies and not about it
  // being missing.
  fs::create_directories(clips / "inner");
  EXPECT_EQ(fetch(clips / "inner")["error"], refused);
  const fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // The real folder has to move away first, because a link cannot be created under a name that is
  // taken. The path then has the accepted name but leads outside the data folder.
  fs::rename(clips, temp.path() / "moved");
  fs::create_directory_symlink(elsewhere, clips);
  EXPECT_EQ(fetch(clips)["error"], refused);
  // Being empty shows that the refusal came before anything was written through the link.
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(TestHostLinkImport, WithoutTheToolTheImportSaysToInstallIt) {
  // Both the override and PATH lead nowhere, so a yt-dlp installed on the machine cannot make this
  // test pass or fail by accident.
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "link-host",
       .environment = {{"ZORVIK_YTDLP", "/nonexistent/yt-dlp"}, {"PATH", "/nonexistent"}}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const auto project = host.data_dir() / "projects" / "p1";
  fs::create_directories(project);
  // The status command still succeeds without the tool and merely reports it as absent.
  EXPECT_EQ(host.invoke("link_import_status")["value"]["toolInstalled"], false);
  // The link and the project are both valid, which leaves the absent tool as the reason for the
  // failure.
  const json fetched =
      host.invoke("link_import_fetch", {{"projectDir", project.string()},
                                        {"url", "https://www.youtube.com/watch?v=x"},
                                        {"jobId", "j1"}});
  ASSERT_EQ(fetched["ok"], false);
  EXPECT_EQ(fetched["error"]["code"], "not_installed");
  EXPECT_EQ(fetched["error"]["message"],
            "ไม่พบตัวช่วยนำเข้าจากลิงก์ (yt-dlp) ติดตั้งแพ็กเกจ yt-dlp แล้วลองใหม่");
  // The job is gone: the same identifier may start again at once.
  EXPECT_EQ(host.invoke("link_import_fetch", {{"projectDir", project.string()},
                                              {"url", "https://www.youtube.com/watch?v=x"},
                                              {"jobId", "j1"}})["error"]["code"],
            "not_installed");
}

}  // namespace
}  // namespace zorvik::linkimport
