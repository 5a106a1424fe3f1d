// Re-pointing stored absolute paths from one folder to another.
#include "storage/json_repoint.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zorvik::storage {
namespace {

using nlohmann::json;

// A path with forward slashes has one form, so the first call gives a single variant. The
// backslash path gives two, its own form first, and the pairing of old and new variants in the
// next test follows that same order.
TEST(JsonRepoint, VariantsDropTrailingSeparatorsAndAddTheForwardSlashForm) {
  EXPECT_EQ(path_prefix_variants("/home/a/projects/"),
            std::vector<std::string>{"/home/a/projects"});
  EXPECT_EQ(path_prefix_variants(R"(C:\Users\a\old\)"),
            (std::vector<std::string>{R"(C:\Users\a\old)", "C:/Users/a/old"}));
}

TEST(JsonRepoint, OnlyWholeLeadingFolderNamesChange) {
  // Variants pair up by position, so a path keeps its slash style: `C:/u/old/x.png` matches the
  // second old form and takes the second new one, giving `D:/new/x.png`.
  const std::vector<std::string> old_variants{R"(C:\u\old)", "C:/u/old"};
  const std::vector<std::string> new_variants{R"(D:\new)", "D:/new"};
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {R"(C:\u\old\p1\project.json)", R"(D:\new\p1\project.json)"},
      {"C:/u/old/x.png", "D:/new/x.png"},
      {R"(C:\u\old)", R"(D:\new)"},
      {R"(C:\u\old-backup\x)", R"(C:\u\old-backup\x)"},
      {R"(C:\u\old2)", R"(C:\u\old2)"},
      {R"(c:\u\old\x)", R"(c:\u\old\x)"},  // letter case counts
      {R"(see C:\u\old\x)", R"(see C:\u\old\x)"},
  };
  for (const auto& c : cases) {
    json value = {{"k", c.before}};
    // The return value tells whether anything was rewritten, so the rows whose two texts are equal
    // must answer false as well as stay as they were.
    EXPECT_EQ(rewrite_json_paths(value, old_variants, new_variants), c.before != c.after)
        << c.before;
    EXPECT_EQ(value["k"], c.after) << c.before;
  }
}

TEST(JsonRepoint, EveryStringAtAnyDepthButNeverKeys) {
  json value =
      json::parse(R"({"/r/a": ["/r/a/1", {"x": "/r/a/2", "n": 3, "t": true}], "s": "/r/b"})");
  // The key `/r/a` equals the old prefix exactly and still stays, while the strings below it
  // change inside both the array and the nested object.
  EXPECT_TRUE(rewrite_json_paths(value, {"/r/a"}, {"/m"}));
  EXPECT_EQ(value,
            json::parse(R"({"/r/a": ["/m/1", {"x": "/m/2", "n": 3, "t": true}], "s": "/r/b"})"));

  // A root folder has no name left once its separator goes; it must not claim every path.
  json rooted = {"/etc/passwd"};
  EXPECT_FALSE(rewrite_json_paths(rooted, path_prefix_variants("/"), {"/new"}));
  EXPECT_EQ(rooted, json({"/etc/passwd"}));
}

}  // namespace
}  // namespace zorvik::storage
