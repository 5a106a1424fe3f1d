/*
 * Feeds hand-built accessibility nodes to `snapshot_digest` and compares the text it returns, one
 * line per kept node. The helpers build the JSON shape that the nodes share, and the cases then
 * cover which nodes are kept, their order and the two size limits. A last case covers name and
 * role normalization.
 */
#include "screenrec/snapshot.hpp"

#include <gtest/gtest.h>

namespace zorvik::screenrec {
namespace {

nlohmann::json node(const std::string& id, const std::string& role, const std::string& name,
                    std::vector<std::string> children = {}, bool root = false) {
  nlohmann::json out = {{"nodeId", id},
                        {"role", {{"type", "role"}, {"value", role}}},
                        {"name", {{"type", "computedString"}, {"value", name}}},
                        {"childIds", children}};
  // Only a missing `parentId` marks the root. "p" is no node's id in these lists, so the tree
  // order comes from `childIds` alone.
  if (!root) {
    out["parentId"] = "p";
  }
  return out;
}

nlohmann::json property(const std::string& name, nlohmann::json value) {
  return {{"name", name}, {"value", {{"type", "x"}, {"value", std::move(value)}}}};
}

// Left out are the root, the text that repeats its link's name once spaces are collapsed, the
// unnamed button and the one-character text. The unnamed textbox stays. `expanded` false reads as
// collapsed, `checked` "mixed" as checked, and a false `disabled` adds nothing.
TEST(SnapshotDigest, AFormReadsAsHeadingButtonsAndTextBoxes) {
  auto heading = node("2", "heading", "Shop  now");
  heading["properties"] = {property("level", 1)};
  auto box = node("4", "textbox", "");
  box["value"] = {{"type", "string"}, {"value", "ส้ม \"หวาน\""}};
  box["properties"] = {property("required", true), property("expanded", false),
                       property("checked", "mixed"), property("disabled", false)};
  const nlohmann::json nodes = nlohmann::json::array({
      node("1", "RootWebArea", "Shop", {"2", "3", "4", "6", "7", "8"}, true),
      heading,
      node("3", "link", "Sign in", {"5"}),
      box,
      node("5", "StaticText", "Sign  in"),
      node("6", "button", ""),
      node("7", "StaticText", "x"),
      node("8", "StaticText", "ok"),
  });
  EXPECT_EQ(snapshot_digest(nodes),
            "heading \"Shop now\" level=1\n"
            "link \"Sign in\"\n"
            "textbox \"\" required collapsed checked value=\"ส้ม \\\"หวาน\\\"\"\n"
            "text \"ok\"\n");
}

// The text repeats the link's name but is not its child, so it is kept.
TEST(SnapshotDigest, WithoutARootEveryNodeInListOrder) {
  const nlohmann::json nodes =
      nlohmann::json::array({node("1", "link", "Sign in"), node("2", "StaticText", "Sign in")});
  EXPECT_EQ(snapshot_digest(nodes), "link \"Sign in\"\ntext \"Sign in\"\n");
}

TEST(SnapshotDigest, LongPagesAreCutWithANotice) {
  std::vector<std::string> children;
  nlohmann::json nodes = nlohmann::json::array();
  for (int i = 0; i < 400; ++i) {
    children.push_back("n" + std::to_string(i));
  }
  nodes.push_back(node("root", "RootWebArea", "", children, true));
  for (int i = 0; i < 400; ++i) {
    nodes.push_back(node("n" + std::to_string(i), "button", "b" + std::to_string(i)));
  }
  const std::string text = snapshot_digest(nodes);
  // 350 button lines, b0 to b349, and the notice.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 351);
  EXPECT_TRUE(text.ends_with("button \"b349\"\n… (หน้านี้ยาว ตัดส่วนที่เหลือ)\n"));

  nodes = nlohmann::json::array({node("root", "RootWebArea", "", children, true)});
  for (int i = 0; i < 400; ++i) {
    nodes.push_back(node("n" + std::to_string(i), "button", std::string(100, 'w')));
  }
  // Here bytes run out first: a line takes 110, so 127 lines make 13,970 and one more would make
  // 14,080.
  const std::string bytes = snapshot_digest(nodes);
  const auto notice = bytes.find("…");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_LE(notice - 1, 13'999U);  // the lines before the notice, without its last line feed
  EXPECT_TRUE(bytes.substr(0, notice).ends_with("\"\n"));  // never a cut line
}

TEST(NormalizeName, CollapsesUnicodeSpaceAndLowerCases) {
  EXPECT_EQ(normalize_name("  Sign\u00A0 In "), "sign in");
  EXPECT_EQ(canonical_role("img"), "image");
  EXPECT_EQ(canonical_role("text"), "statictext");
  EXPECT_EQ(canonical_role("button"), "button");
}

}  // namespace
}  // namespace zorvik::screenrec
