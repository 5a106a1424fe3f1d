// The exact bytes of every reply and record file of the store, the storage and the project files,
// one fixture per kind (empty lists, unset optionals, Thai text, documents inside), so that a
// change in how the records are written cannot change what the page or a later run reads.
#include "fixtures/reply_bytes.hpp"
#include "core/json.hpp"
#include "storage/move_plan.hpp"
#include "storage/move_record.hpp"
#include "storage/storage_move.hpp"
#include "store/project_delete.hpp"
#include "store/project_store.hpp"
#include "store/trash.hpp"
#include "store_test_env.hpp"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace zorvik::store {
namespace {

using fixtures::reply_bytes;

// How a record becomes the compact text of its reply.
template <typename T>
std::string bytes(const T& record) {
  // `dump` with its defaults adds no whitespace, leaves Thai text unescaped and throws on invalid
  // UTF-8.
  return core::record::write(record).dump();
}

// Goes through the program's own parser, so numbers and strings arrive as they would from a file.
// A text that does not parse is reported and becomes null, and the test carries on to its
// comparison.
nlohmann::json document(std::string_view text) {
  auto parsed = core::parse_json(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? std::move(*parsed) : nlohmann::json();
}

// A document as the listing carries it: keys sorted, Thai text as it is, numbers as read.
constexpr std::string_view kDocument =
    R"({"title": "คลิปไทย \"หนึ่ง\"", "clips": [{"in": 0, "out": 12.5, "tags": []}, {}],)"
    R"( "a": {"z": null, "b": [true, false, -3, 1e300]}})";
// The same document after a round trip: the top keys go from title, clips, a to a, clips, title,
// and 1e300 is printed as 1e+300. The order of the array elements and the escaped quotes are
// unchanged.
constexpr std::string_view kDocumentBytes =
    R"({"a":{"b":[true,false,-3,1e+300],"z":null},"clips":[{"in":0,"out":12.5,"tags":[]},{}],)"
    R"("title":"คลิปไทย \"หนึ่ง\""})";

// `id` is copied and not moved into the first member, because the next initialiser reads it again
// to build `dir`. Moving it would leave the path without its last part.
ProjectEntry entry(std::string id, std::uint64_t saved_at, nlohmann::json data) {
  return ProjectEntry{.id = id,
                      .dir = "/home/ผู้ใช้/projects/" + id,
                      .schema_version = 7,
                      .saved_at = saved_at,
                      .data = std::move(data)};
}

TEST(StoreReplyBytes, ProjectEntriesAndDocuments) {
  const auto full = entry("p-1", 1700000000123, document(kDocument));
  const std::string full_bytes = R"({"id":"p-1","dir":"/home/ผู้ใช้/projects/p-1","schemaVersion":7,)"
                                 R"("savedAt":1700000000123,"data":)" +
                                 std::string(kDocumentBytes) + "}";
  EXPECT_EQ(bytes(full), full_bytes);
  // There are two ways to the reply text, building a JSON value and dumping it, or writing the
  // text directly. They must agree byte for byte, so both are compared with the same expectation.
  EXPECT_EQ(core::record::write_text(full), full_bytes);

  const ProjectEntry empty{};
  EXPECT_EQ(bytes(empty), reply_bytes("store", "ProjectEntry", "empty"));
  EXPECT_EQ(core::record::write_text(empty), bytes(empty));

  // The largest values of both integer types have to be printed digit by digit; passing through a
  // signed type or a double would alter them.
  const ChannelsDocument channels{.schema_version = std::numeric_limits<std::uint32_t>::max(),
                                  .saved_at = std::numeric_limits<std::uint64_t>::max(),
                                  .data = document(R"({"list": ["ช่อง", {"id": 1}]})")};
  const std::string channels_bytes =
      R"({"schemaVersion":4294967295,"savedAt":18446744073709551615,)"
      R"("data":{"list":["ช่อง",{"id":1}]}})";
  EXPECT_EQ(bytes(channels), channels_bytes);
  EXPECT_EQ(core::record::write_text(channels), channels_bytes);
  // An untouched record still writes its three members, with `data` as null and not as an empty
  // object.
  EXPECT_EQ(core::record::write_text(ChannelsDocument{}),
            R"({"schemaVersion":0,"savedAt":0,"data":null})");
}

TEST(StoreReplyBytes, ListingsSavesAndInfo) {
  // `reply_bytes` is asked for the expected text by group, record and case name, so renaming a
  // case here means renaming it in the fixture too.
  EXPECT_EQ(bytes(ProjectList{}), reply_bytes("store", "ProjectList", "empty"));
  ProjectList list;
  list.projects.push_back(entry("b", 20, document("[1.5, \"ไทย\"]")));
  list.projects.push_back(entry("a", 10, nlohmann::json::object()));
  list.errors.push_back({.id = "broken", .message = "ไฟล์เสีย อ่าน JSON ไม่ได้ (x)"});
  EXPECT_EQ(bytes(list), reply_bytes("store", "ProjectList", "two projects and an error"));

  EXPECT_EQ(bytes(ProjectSaveReply{.id = "p1", .dir = "/ที่/p1", .saved_at = 1700000000999}),
            reply_bytes("store", "ProjectSaveReply", "saved"));
  EXPECT_EQ(bytes(StoreInfo{.root = "/home/ผู้ใช้/.local/share/z"}),
            reply_bytes("store", "StoreInfo", "root"));
}

TEST(StoreReplyBytes, CleanUpReports) {
  EXPECT_EQ(bytes(TrashInfo{}), reply_bytes("store", "TrashInfo", "empty"));
  // 5368709121 is 5 GiB plus one byte. Cut to 32 bits it would become 1073741825, so this case
  // also shows that byte counts keep their full width.
  EXPECT_EQ(bytes(TrashInfo{.bytes = 5368709121,
                            .entries = 3,
                            .freed_bytes = 12,
                            .leftovers = {"/ถัง/a.mp4", "ลบไม่ได้: /b"},
                            .kept = {{.path = "/ที่/footage", .reason = "มีไฟล์ที่ไม่ใช่ของแอป"}}}),
            reply_bytes("store", "TrashInfo", "with leftovers"));

  EXPECT_EQ(bytes(ProjectDeleteReport{}), reply_bytes("store", "ProjectDeleteReport", "empty"));
  // 4294967296 is 2 to the power of 32, which would turn into 0 in a 32-bit count.
  EXPECT_EQ(bytes(ProjectDeleteReport{.deleted = true,
                                      .freed_bytes = 4294967296,
                                      .files = 9,
                                      .cancelled_jobs = 2,
                                      .shared_removed = {"/d/music/เพลง.mp3"},
                                      .shared_kept = 1,
                                      .leftovers = {"/p/render/held.mp4"}}),
            reply_bytes("store", "ProjectDeleteReport", "deleted"));
}

TEST(StorageReplyBytes, InfoPlanMoveAndProgress) {
  using storage::StorageInfo;
  using storage::StorageMoveReport;
  using storage::StoragePlan;
  EXPECT_EQ(bytes(StorageInfo{}), reply_bytes("store", "StorageInfo", "empty"));
  // `free_bytes` is given as 0 explicitly, whereas the empty record above leaves it at its
  // default.
  EXPECT_EQ(bytes(StorageInfo{.root = "/ดิสก์/Zorvik",
                              .is_default = true,
                              .default_root = "/ดิสก์/Zorvik",
                              .exists = true,
                              .free_bytes = 0,
                              .projects = 4}),
            reply_bytes("store", "StorageInfo", "default folder"));

  EXPECT_EQ(bytes(StoragePlan{}), reply_bytes("store", "StoragePlan", "empty"));
  // The figures are only carried through; nothing here works out `enough_space` from them.
  // `free_bytes` is the largest 64-bit value and must be printed in full.
  EXPECT_EQ(bytes(StoragePlan{.target = "/mnt/ที่ใหม่/Zorvik",
                              .projects = 2,
                              .files = 30,
                              .bytes = 1000,
                              .same_volume = true,
                              .free_bytes = 18446744073709551615u,
                              .needed_bytes = 268436456,
                              .enough_space = true}),
            reply_bytes("store", "StoragePlan", "enough space"));

  EXPECT_EQ(bytes(StorageMoveReport{}), reply_bytes("store", "StorageMoveReport", "empty"));
  EXPECT_EQ(bytes(StorageMoveReport{
                .root = "/ใหม่/Zorvik", .projects = 2, .bytes = 77, .leftovers = {"/เก่า/p1"}}),
            reply_bytes("store", "StorageMoveReport", "moved"));

  // The values are positional and all different, so two swapped counters would show: done bytes,
  // total bytes, done files, total files.
  EXPECT_EQ(storage::move_progress_json({"copy", 1, 2, 3, 4}),
            R"({"phase":"copy","doneBytes":1,"totalBytes":2,"doneFiles":3,"totalFiles":4})");
  // Zero counters are written out and not dropped, so a reader finds the same five members in this
  // phase as well.
  EXPECT_EQ(storage::move_progress_json({"cleanup", 0, 0, 0, 0}),
            R"({"phase":"cleanup","doneBytes":0,"totalBytes":0,"doneFiles":0,"totalFiles":0})");
}

// These tests need real files and so use the store fixture; the ones above work on records in
// memory.
class StoreFileBytes : public testing::StoreTest {};

// The listing written as text document by document is the listing record's bytes.
TEST_F(StoreFileBytes, TheListingTextIsTheListingRecord) {
  // "b" is written before "a" and both have the time 20, so the listing must fall back to the id
  // and put "a" first. "old" has no envelope, reads as time 0 and comes last.
  write(default_root() / "b" / "project.json",
        R"({"schemaVersion": 2, "kind": "project", "savedAt": 20, "data": )" +
            std::string(kDocument) + "}");
  write(default_root() / "a" / "project.json",
        R"({"schemaVersion": 1, "kind": "project", "savedAt": 20, "data": "ไทย"})");
  write(default_root() / "old" / "project.json", R"({"title": "bare"})");
  write(default_root() / "broken" / "project.json", "{");
  // A folder without project.json must leave no trace in the expected text.
  std::filesystem::create_directories(default_root() / "none");
  // The message for the broken file contains a detail from the parser, so it is fetched through a
  // direct read instead of being spelled out. The listing has to report the same words.
  const auto broken = store_read_envelope(default_root() / "broken" / "project.json", "project");
  ASSERT_FALSE(broken);

  const std::string root = default_root().string();
  // The message goes through a JSON dump to get its quotes and escapes, while the root is pasted
  // in as it is and must need none.
  const std::string expected =
      R"({"projects":[{"id":"a","dir":")" + root +
      R"(/a","schemaVersion":1,"savedAt":20,"data":"ไทย"},{"id":"b","dir":")" + root +
      R"(/b","schemaVersion":2,"savedAt":20,"data":)" + std::string(kDocumentBytes) +
      R"(},{"id":"old","dir":")" + root +
      R"(/old","schemaVersion":0,"savedAt":0,"data":{"title":"bare"}}],)"
      R"("errors":[{"id":"broken","message":)" +
      nlohmann::json(broken.error()).dump() + "}]}";
  EXPECT_EQ(list_projects_json_text(default_root()), expected);
  // The text built document by document and the dumped record must both match this expectation,
  // not merely each other.
  EXPECT_EQ(bytes(list_projects(default_root())), expected);
  EXPECT_EQ(list_projects_json_text(temp() / "no-root"), R"({"projects":[],"errors":[]})");
}

// The move's staging record, as a killed move leaves it for the next start: before its renames
// it names the folders it puts in place, and throughout the root it takes the projects from.
TEST_F(StoreFileBytes, TheMoveRecord) {
  // The names in the file differ from the fields: `project_ids` becomes "projects" and
  // `written_at_unix_nanos` becomes "writtenAt". The time has 19 digits, more than a double can
  // hold exactly, so it must stay an integer all the way.
  ASSERT_TRUE(storage::write_move_record(
      data_dir(), {.target = "/ดิสก์/Zorvik",
                   .project_ids = {"p1", "p_2"},
                   .created_target = true,
                   .pid = 4321,
                   .written_at_unix_nanos = 1700000000123456789,
                   .placed = {{.id = "p1", .device = 2049, .inode = 1234567}},
                   .old_root = "/บ้าน/projects"}));
  EXPECT_EQ(read(data_dir() / storage::kMoveRecordFile),
            "{\n  \"target\": \"/ดิสก์/Zorvik\",\n  \"projects\": [\n    \"p1\",\n    \"p_2\"\n  ],\n"
            "  \"createdTarget\": true,\n  \"pid\": 4321,\n  \"writtenAt\": 1700000000123456789,\n"
            "  \"placed\": [\n    {\n      \"id\": \"p1\",\n      \"device\": 2049,\n"
            "      \"inode\": 1234567\n    }\n  ],\n  \"oldRoot\": \"/บ้าน/projects\"\n}");
  // Empty lists, zeros and an empty string are written and not left out. The file from the first
  // write is longer, so the comparison also shows that it is replaced as a whole, with no old tail
  // behind the new text.
  ASSERT_TRUE(storage::write_move_record(data_dir(), storage::MoveRecord{.target = "/t",
                                                                         .project_ids = {},
                                                                         .created_target = false,
                                                                         .pid = 0,
                                                                         .written_at_unix_nanos = 0,
                                                                         .placed = {},
                                                                         .old_root = {}}));
  EXPECT_EQ(read(data_dir() / storage::kMoveRecordFile),
            "{\n  \"target\": \"/t\",\n  \"projects\": [],\n  \"createdTarget\": false,\n"
            "  \"pid\": 0,\n  \"writtenAt\": 0,\n  \"placed\": [],\n  \"oldRoot\": \"\"\n}");
}

}  // namespace
}  // namespace zorvik::store
