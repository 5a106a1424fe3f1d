/*
 * Exercises reading, writing and listing of project documents and of the channels document, using
 * real files in the folders of the shared fixture. A test puts raw JSON on disk or calls a store
 * function, then compares the returned record, the bytes of the file and the folder names left
 * behind. Reads have three outcomes that are kept apart: an error, a success holding nothing
 * because no file is there, and a success holding a document. Error texts are compared in full, or
 * by their start where a variable detail follows, so rewording a message in the store breaks tests
 * here. The storage move flag must be cleared again before project writes work.
 */
#include "store/project_store.hpp"
#include "storage/move_flag.hpp"
#include "store/project_delete.hpp"
#include "store_test_env.hpp"

namespace zorvik::store {
namespace {

class ProjectStoreTest : public testing::StoreTest {};

// Each call overwrites the same doc.json, so a test can feed in many texts one after another. The
// outer result carries an error and the inner one is empty for an absent file; both are checked
// with EXPECT because ASSERT cannot be used in a function that returns a value. On failure a
// default envelope comes back and the caller goes on to its own comparisons.
StoreEnvelope read_text(testing::StoreTest& test, std::string_view text) {
  const auto file = test.temp() / "doc.json";
  testing::StoreTest::write(file, text);
  auto read = store_read_envelope(file, "project");
  EXPECT_TRUE(read) << text;
  EXPECT_TRUE(read && *read) << text;
  return read && *read ? **read : StoreEnvelope{};
}

// One unsuitable member turns the whole text into a bare document; nothing is half accepted.
// `savedAt` and `envelopeVersion` may be absent and `data` may be null, but `schemaVersion`,
// `kind` and `data` must be present. Numbers must be written as integers, so 1.0 and 1e2 fail
// although their values are whole. 4294967296 is one more than 32 bits hold, and
// 18446744073709551616 one more than 64 bits hold.
TEST_F(ProjectStoreTest, EnvelopeOrBareDocument) {
  const struct {
    const char* text;
    // True if `data` should be unwrapped, false if the complete text should come back as the data.
    bool envelope;
  } cases[] = {
      {R"({"schemaVersion": 3, "envelopeVersion": 1, "kind": "project", "savedAt": 5, "data": {}})",
       true},
      {R"({"schemaVersion": 3, "kind": "project", "data": null})", true},
      {R"({"title": "bare"})", false},
      {R"([1, 2])", false},
      {R"("text")", false},
      {R"({"schemaVersion": 1.5, "kind": "project", "data": {}})", false},
      {R"({"schemaVersion": 1.0, "kind": "project", "data": {}})", false},
      {R"({"schemaVersion": 1e2, "kind": "project", "data": {}})", false},
      {R"({"schemaVersion": -1, "kind": "project", "data": {}})", false},
      {R"({"schemaVersion": 4294967296, "kind": "project", "data": {}})", false},
      {R"({"schemaVersion": "3", "kind": "project", "data": {}})", false},
      {R"({"schemaVersion": "3", "kind": "project", "data": {"title": "kept", "n": [1]}})", false},
      {R"({"schemaVersion": 3, "data": {}})", false},
      {R"({"schemaVersion": 3, "kind": 7, "data": {}})", false},
      {R"({"schemaVersion": 3, "kind": "project"})", false},
      {R"({"schemaVersion": 3, "kind": "project", "savedAt": -1, "data": {}})", false},
      {R"({"schemaVersion": 3, "kind": "project", "savedAt": 1.5, "data": {}})", false},
      {R"({"schemaVersion": 3, "kind": "project", "savedAt": 18446744073709551616, "data": {}})",
       false},
      {R"({"schemaVersion": 3, "kind": "project", "envelopeVersion": "1", "data": {}})", false},
  };
  for (const auto& c : cases) {
    const auto envelope = read_text(*this, c.text);
    // Parsed apart from the store, to have something independent to compare with. Reading
    // `whole["data"]` from a const value needs the key to exist, which holds for both envelope
    // cases.
    const auto whole = nlohmann::json::parse(c.text);
    if (c.envelope) {
      EXPECT_EQ(envelope.schema_version, 3u) << c.text;
      EXPECT_EQ(envelope.data, whole["data"]) << c.text;
    } else {
      // Version 0 and time 0 are how a bare document shows itself to callers. The kind reads as
      // "project", the one `read_text` asks for, even where the text has none or has the number 7.
      EXPECT_EQ(envelope.schema_version, 0u) << c.text;
      EXPECT_EQ(envelope.saved_at, 0u) << c.text;
      EXPECT_EQ(envelope.kind, "project") << c.text;
      EXPECT_EQ(envelope.data, whole) << c.text;  // envelope members included
    }
    // Holds on both sides: the second case leaves the member out and still gets 1, and the bare
    // documents get 1 too.
    EXPECT_EQ(envelope.envelope_version, 1u) << c.text;
  }
}

TEST_F(ProjectStoreTest, EnvelopeMembersAsFound) {
  const auto found = read_text(
      *this,
      R"({"schemaVersion": 4294967295, "envelopeVersion": 0, "kind": "channels", "savedAt": 18446744073709551615, "data": [1], "extra": true})");
  // This and the `savedAt` below are the largest values of 32 and 64 bits. They are still
  // accepted, while one more makes the document bare in the test above. The unknown member `extra`
  // does no harm and is not carried into `data`.
  EXPECT_EQ(found.schema_version, 4294967295u);
  EXPECT_EQ(found.envelope_version, 1u);  // 0 reads as 1
  EXPECT_EQ(found.kind, "channels");      // never compared with the expected kind
  EXPECT_EQ(found.saved_at, 18446744073709551615u);
  EXPECT_EQ(found.data, nlohmann::json::array({1}));
  // A version of 7 is kept, so the 1 above comes from replacing zero and is not a fixed answer.
  EXPECT_EQ(
      read_text(*this, R"({"schemaVersion": 2, "envelopeVersion": 7, "kind": "x", "data": 1})")
          .envelope_version,
      7u);
}

TEST_F(ProjectStoreTest, EnvelopeBytesOnDisk) {
  const auto file = temp() / "p" / "project.json";
  // The folder `p` is not made by this test, so the write has to create it. The input has the key
  // "a" twice; the parser keeps the last value, which is why 2 and not 1.5 is expected on disk.
  const auto saved_at = store_write_envelope(
      file, "project", 2,
      nlohmann::json::parse(R"({"b": {"z": 1, "y": [true, "ไทย"]}, "a": 1.5, "a": 2})"));
  ASSERT_TRUE(saved_at) << saved_at.error();
  // A Unix time in milliseconds passes this bound; one in seconds would be about a thousand times
  // too small.
  EXPECT_GT(*saved_at, 1'600'000'000'000u);
  EXPECT_EQ(read(file),
            "{\n"
            "  \"schemaVersion\": 2,\n"
            "  \"envelopeVersion\": 1,\n"
            "  \"kind\": \"project\",\n"
            "  \"savedAt\": " +
                std::to_string(*saved_at) +
                ",\n"
                "  \"data\": {\n"
                "    \"a\": 2,\n"
                "    \"b\": {\n"
                "      \"y\": [\n"
                "        true,\n"
                "        \"ไทย\"\n"
                "      ],\n"
                "      \"z\": 1\n"
                "    }\n"
                "  }\n"
                "}");
  const auto back = store_read_envelope(file, "project");
  ASSERT_TRUE(back && *back);
  EXPECT_EQ((*back)->saved_at, *saved_at);
  EXPECT_EQ((*back)->data.dump(), R"({"a":2,"b":{"y":[true,"ไทย"],"z":1}})");
}

TEST_F(ProjectStoreTest, ReadingMissingAndBrokenFiles) {
  // A plain file used as a parent folder makes the lookup fail in another way than a name that
  // does not exist, yet it must count as missing too.
  write(temp() / "plain", "a file where a folder should be");
  for (const auto& missing :
       {temp() / "none.json", temp() / "no" / "folder" / "x.json", temp() / "plain" / "x.json"}) {
    const auto read = store_read_envelope(missing, "project");
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(*read);
  }
  write(temp() / "empty.json", "");
  // An empty file does exist, so it is a broken document and not a missing one. Only the start of
  // the message is compared, as the detail in the brackets varies.
  const auto empty = store_read_envelope(temp() / "empty.json", "project");
  ASSERT_FALSE(empty);
  EXPECT_TRUE(empty.error().starts_with("ไฟล์เสีย อ่าน JSON ไม่ได้ (")) << empty.error();
  // A folder in the place of the file is a reading error, with a different message from broken
  // JSON.
  std::filesystem::create_directories(temp() / "folder.json");
  const auto folder = store_read_envelope(temp() / "folder.json", "project");
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().starts_with("อ่านไฟล์ไม่ได้ (")) << folder.error();
}

TEST_F(ProjectStoreTest, ListingOrderAndErrors) {
  const auto root = default_root();
  const auto project = [&](const std::string& id, std::string_view text) {
    write(root / id / "project.json", text);
  };
  project("b", R"({"schemaVersion": 1, "kind": "project", "savedAt": 10, "data": "b"})");
  project("A", R"({"schemaVersion": 1, "kind": "project", "savedAt": 10, "data": "A"})");
  project("newest", R"({"schemaVersion": 1, "kind": "project", "savedAt": 20, "data": 0})");
  project("Ab", R"({"schemaVersion": 1, "kind": "project", "savedAt": 10, "data": "Ab"})");
  project("bare", R"({"title": "old"})");
  project("chan", R"({"schemaVersion": 2, "kind": "channels", "data": {}})");
  project("broken", R"({"schemaVersion": )");
  // The next three names, one with a space, one with a dot and one of 65 characters, are skipped
  // silently: they must show up neither as projects nor as errors.
  project("with space", R"({"title": "skipped"})");
  project("a.b", R"({"title": "skipped"})");
  project(std::string(65, 'x'), R"({"title": "skipped"})");
  // A folder without project.json and a plain file in the root are passed over without an error as
  // well.
  std::filesystem::create_directories(root / "nojson" / "media");
  write(root / "plainfile", "{}");
  // The document behind the link is valid and its time of 15 would place it right after "newest",
  // so following the link would be visible in the order below.
  write(temp() / "outside" / "project.json",
        R"({"schemaVersion": 1, "kind": "project", "savedAt": 15, "data": "linked"})");
  std::filesystem::create_directory_symlink(temp() / "outside", root / "linked");

  const auto list = store_list_projects();
  ASSERT_TRUE(list) << list.error();
  std::vector<std::string> ids;
  for (const auto& entry : list->projects) {
    ids.push_back(entry.id);
  }
  // Newest first, then by id in byte order. "newest" has 20; "A", "Ab" and "b" share 10, with
  // capitals before small letters; "bare" and "chan" have no time, read as 0 and come last.
  EXPECT_EQ(ids, (std::vector<std::string>{"newest", "A", "Ab", "b", "bare", "chan"}));
  const auto& chan = list->projects.back();
  // Listing does not filter by kind: the document of kind "channels" is listed with its own
  // version.
  EXPECT_EQ(chan.schema_version, 2u);
  EXPECT_EQ(chan.saved_at, 0u);
  EXPECT_EQ(list->projects[4].data, nlohmann::json::parse(R"({"title": "old"})"));
  EXPECT_EQ(list->projects[0].dir, (root / "newest").string());
  // The broken file, and the link that is named rather than read through.
  ASSERT_EQ(list->errors.size(), 2u);
  // The two errors may arrive in either order, so they are told apart by id before their messages
  // are checked.
  const bool broken_first = list->errors[0].id == "broken";
  const auto& broken = list->errors[broken_first ? 0 : 1];
  const auto& linked = list->errors[broken_first ? 1 : 0];
  EXPECT_EQ(broken.id, "broken");
  EXPECT_TRUE(broken.message.starts_with("ไฟล์เสีย อ่าน JSON ไม่ได้ ("));
  EXPECT_EQ(linked.id, "linked");
  EXPECT_EQ(linked.message,
            (root / "linked").string() + " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้");

  // `data` appears as JSON in its own right, not as a quoted string. The path is pasted into the
  // expected text unescaped, so the temporary folder's path must not contain quotes or
  // backslashes.
  EXPECT_EQ(core::record::write(list->projects[0]).dump(),
            R"({"id":"newest","dir":")" + (root / "newest").string() +
                R"(","schemaVersion":1,"savedAt":20,"data":0})");
}

TEST_F(ProjectStoreTest, MissingRootListsNothing) {
  const auto list = store_list_projects();
  ASSERT_TRUE(list);
  EXPECT_EQ(core::record::write(*list).dump(), R"({"projects":[],"errors":[]})");
}

TEST_F(ProjectStoreTest, ProjectCommands) {
  // A malformed id is an error, whereas a well-formed id with no folder is a success holding
  // nothing, as the read of "p1" shows.
  const auto bad = store_read_project("a b");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "รหัสโปรเจกต์ไม่ถูกต้อง: a b");
  const auto before = store_read_project("p1");
  ASSERT_TRUE(before);
  EXPECT_FALSE(*before);
  EXPECT_EQ(store_write_project("../x", 1, {}).error(), "รหัสโปรเจกต์ไม่ถูกต้อง: ../x");

  const auto saved = store_write_project("p1", 7, nlohmann::json::parse(R"({"title": "ไทย"})"));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(std::filesystem::is_directory(default_root() / "p1" / "media"));
  EXPECT_EQ(saved->dir, (default_root() / "p1").string());
  const auto on_disk = nlohmann::json::parse(read(default_root() / "p1" / "project.json"));
  // The reply must repeat the time stored in the file; two separate clock readings could differ.
  EXPECT_EQ(on_disk["savedAt"], saved->saved_at);
  EXPECT_EQ(core::record::write(*saved).dump(), R"({"id":"p1","dir":")" + saved->dir +
                                                    R"(","savedAt":)" +
                                                    std::to_string(saved->saved_at) + "}");

  // A plain file named like a project has no project.json either.
  write(default_root() / "plain", "x");
  const auto plain = store_read_project("plain");
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_FALSE(*plain);

  const auto entry = store_read_project("p1");
  ASSERT_TRUE(entry && *entry);
  EXPECT_EQ((*entry)->schema_version, 7u);
  EXPECT_EQ((*entry)->data["title"], "ไทย");

  // Asking for the folder is not a mere lookup: it creates the project folder and its `media`
  // subfolder.
  EXPECT_EQ(store_project_dir("fresh"), (default_root() / "fresh").string());
  EXPECT_TRUE(std::filesystem::is_directory(default_root() / "fresh" / "media"));
  EXPECT_EQ(store_list_projects()->projects.size(), 1u);  // a folder without project.json
}

// A project folder that is a link, out of the projects root or back into it, is handled one way
// by listing, reading, writing and deleting alike: named as a link, and nothing goes through it.
TEST_F(ProjectStoreTest, AProjectFolderThatIsALinkIsNamedAndNothingGoesThroughIt) {
  namespace fs = std::filesystem;
  const auto outside = temp() / "outside";
  const std::string document =
      R"({"schemaVersion":1,"kind":"project","savedAt":5,"data":{"title":"x"}})";
  write(outside / "project.json", document);
  // This write also creates the projects root, which has to exist before links can be made in it.
  ASSERT_TRUE(store_write_project("p1", 1, nlohmann::json::object()));
  fs::create_directory_symlink(outside, default_root() / "away");
  fs::create_directory_symlink(default_root() / "p1", default_root() / "alias");

  const auto listed = store_list_projects();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->projects.size(), 1u);
  EXPECT_EQ(listed->projects[0].id, "p1");
  std::vector<std::string> named;
  for (const auto& error : listed->errors) {
    named.push_back(error.id);
    EXPECT_EQ(error.message, (default_root() / error.id).string() +
                                 " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้");
  }
  std::ranges::sort(named);
  EXPECT_EQ(named, (std::vector<std::string>{"alias", "away"}));
  // The default listing and the one given its root explicitly must yield the same text, here with
  // errors present.
  EXPECT_EQ(store_list_projects_json_text().value(), list_projects_json_text(default_root()));

  for (const std::string id : {"away", "alias"}) {
    const std::string says =
        (default_root() / id).string() + " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้";
    EXPECT_EQ(testing::error_of(store_read_project(id)), says);
    EXPECT_EQ(testing::error_of(store_write_project(id, 1, nlohmann::json::object())), says);
    EXPECT_EQ(testing::error_of(store_project_dir(id)), says);
    // Deleting has its own wording, with a refusal in front and a shorter ending, so `says` cannot
    // be reused.
    EXPECT_EQ(testing::error_of(store_delete_project(id)),
              "ไม่ลบ: " + (default_root() / id).string() + " เป็นทางลัด (symlink) ไปที่อื่น");
  }
  // A write that went through the link would have changed this document and added a `media` folder
  // beside it.
  EXPECT_EQ(read(outside / "project.json"), document);
  EXPECT_FALSE(fs::exists(outside / "media"));
}

TEST_F(ProjectStoreTest, ChannelsLiveInTheDataFolder) {
  const auto before = store_read_channels();
  ASSERT_TRUE(before);
  EXPECT_FALSE(*before);
  // The projects root is changed before the write to show that channels.json and the root reported
  // by `store_info` stay with the data folder.
  storage::replace_projects_root(temp() / "custom-root");
  const auto saved_at = store_write_channels(4, nlohmann::json::parse(R"({"list": []})"));
  ASSERT_TRUE(saved_at) << saved_at.error();
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "channels.json"));
  const auto read_back = store_read_channels();
  ASSERT_TRUE(read_back && *read_back);
  // The reply leaves out the envelope's kind and version, which a reader of the channels does not
  // get.
  EXPECT_EQ(
      core::record::write(**read_back).dump(),
      R"({"schemaVersion":4,"savedAt":)" + std::to_string(*saved_at) + R"(,"data":{"list":[]}})");
  const auto info = store_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(core::record::write(*info).dump(),
            R"({"root":")" + data_dir().string() + R"(","envelopeVersion":1})");
}

TEST_F(ProjectStoreTest, TheFileSizeCapIsExact) {
  StoreEnvelope envelope;
  envelope.kind = "project";
  envelope.data = nlohmann::json::parse(R"({"a": [1, 2]})");
  const auto whole = serialize_envelope(envelope);
  ASSERT_TRUE(whole);
  // A cap equal to the size is accepted and gives the same text; one byte less is refused.
  EXPECT_EQ(serialize_envelope(envelope, whole->size()), whole);
  EXPECT_FALSE(serialize_envelope(envelope, whole->size() - 1));
}

// A small document that the indentation makes larger than the cap: 300 levels of arrays around
// 120,000 zeros is about 240 KB of JSON and 73 MB written out.
TEST_F(ProjectStoreTest, AWriteLargerThanTheCapIsRefusedBeforeAnythingIsWritten) {
  auto deep = nlohmann::json::array();
  for (int i = 0; i < 120'000; ++i) {
    deep.push_back(0);
  }
  for (int level = 0; level < 300; ++level) {
    // Each pass wraps the value in a one-element array, giving 301 arrays with the first. In the
    // file the zeros then sit 302 levels deep: 604 spaces, the digit, a comma and a newline make
    // 607 bytes, and 120,000 of them about 73 MB.
    deep = nlohmann::json::array({std::move(deep)});
  }
  ASSERT_TRUE(store_write_project("p1", 1, {{"title", "kept"}}));
  ASSERT_TRUE(store_write_channels(1, {{"list", "kept"}}));
  const auto project_file = default_root() / "p1" / "project.json";
  const auto project_before = read(project_file);
  const auto channels_before = read(data_dir() / "channels.json");

  EXPECT_EQ(testing::error_of(store_write_project("p1", 1, deep)), "ข้อมูลใหญ่เกินไป บันทึกไม่ได้");
  EXPECT_EQ(testing::error_of(store_write_channels(1, deep)), "ข้อมูลใหญ่เกินไป บันทึกไม่ได้");
  EXPECT_EQ(read(project_file), project_before);
  EXPECT_EQ(read(data_dir() / "channels.json"), channels_before);
  // The exact folder contents also show that the refused writes left no temporary file.
  EXPECT_EQ(names_in(default_root() / "p1"), (std::vector<std::string>{"media", "project.json"}));
  EXPECT_EQ(names_in(data_dir()), (std::vector<std::string>{"channels.json", "projects"}));

  // A new project whose first write fails leaves no folder the plan or the clean-up would find;
  // one the page made earlier (`store_project_dir`) stays, as its imports may be in it.
  EXPECT_EQ(testing::error_of(store_write_project("newp", 1, deep)), "ข้อมูลใหญ่เกินไป บันทึกไม่ได้");
  ASSERT_TRUE(store_project_dir("made"));
  EXPECT_EQ(testing::error_of(store_write_project("made", 1, deep)), "ข้อมูลใหญ่เกินไป บันทึกไม่ได้");
  EXPECT_EQ(names_in(default_root()), (std::vector<std::string>{"made", "p1"}));
  EXPECT_EQ(names_in(default_root() / "made"), std::vector<std::string>{"media"});
}

TEST_F(ProjectStoreTest, StorageMoveRefusesProjectWritesOnly) {
  // Up to `end_storage_move` only EXPECT is used, since a failing ASSERT would leave the test with
  // the flag still set.
  ASSERT_TRUE(storage::begin_storage_move());
  EXPECT_EQ(store_write_project("p1", 1, {}).error(), "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  EXPECT_EQ(store_project_dir("p1").error(), "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  EXPECT_FALSE(std::filesystem::exists(default_root() / "p1"));
  // Channels live outside the projects root and listing only reads, so both go on working during a
  // move.
  EXPECT_TRUE(store_write_channels(1, {}));
  EXPECT_TRUE(store_list_projects());
  storage::end_storage_move();
  EXPECT_TRUE(store_write_project("p1", 1, {}));
}

}  // namespace
}  // namespace zorvik::store
