// `llm_agent` through the command table against the provider fakes: pictures from the project
// folder, and the limits of a request.
#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_test_harness.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace zorvik::ai::agent_testing {
namespace {

using nlohmann::json;

class AgentImagesTest : public AgentCommandTest {
 protected:
  std::string write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

TEST_F(AgentImagesTest, PicturesInsideTheProjectsGoAlongOthersAreRefused) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "frame";
  const auto inside = write(projects_root() / "p1" / "frame.png", png);
  json request = ask("ดูรูป");
  request["messages"][0]["images"] = json::array({inside});
  const auto ok = call(request);
  ASSERT_TRUE(ok.resolved) << ok.value;
  EXPECT_EQ(
      anthropic_.json_bodies().at(0)["messages"][0]["content"][0],
      json(
          {{"type", "image"},
           {"source",
            {{"type", "base64"}, {"media_type", "image/png"}, {"data", "iVBORw0KGgpmcmFtZQ=="}}}}));

  const auto outside = write(temp() / "elsewhere" / "secret.png", png);
  std::filesystem::create_symlink(outside, projects_root() / "p1" / "link.png");
  request["messages"][0]["images"] = json::array({(projects_root() / "p1" / "link.png").string()});
  const auto refused = call(request);
  EXPECT_EQ(refused.value, rejection("invalid_request", "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป"));
  EXPECT_TRUE(refused.channel->messages().empty());  // refused before the turn registered

  write(projects_root() / "p1" / "frame.jpg", png);
  request["messages"][0]["images"] = json::array({(projects_root() / "p1" / "frame.jpg").string()});
  EXPECT_EQ(call(request).value, rejection("invalid_request", "นามสกุลไฟล์ไม่ตรงกับชนิดรูป"));
  EXPECT_EQ(anthropic_.requests().size(), 1u);
}

TEST_F(AgentImagesTest, TheRequestsLimitsComeBeforeAnyPictureIsRead) {
  // Read, this one would be refused as no picture at all: each answer below shows it was not.
  const auto unread = write(projects_root() / "p1" / "notes.png", "not a picture");
  EXPECT_EQ(call(json{{"messages", json::array({{{"role", "user"}, {"images", {unread}}}})}}).value,
            rejection("invalid_request", "ไฟล์นี้ไม่ใช่รูปภาพ"));
  // Pictures of the largest size one may have (sparse files: nothing is written but the head).
  std::vector<std::string> big;
  for (int i = 0; i < 5; ++i) {
    const auto path = write(projects_root() / "p1" / ("big" + std::to_string(i) + ".png"),
                            std::string("\x89PNG\r\n\x1A\n", 8));
    std::filesystem::resize_file(path, 4 * 1024 * 1024);
    big.push_back(path);
  }
  const auto user = [](json images) {
    return json{{"role", "user"}, {"text", "ดูรูป"}, {"images", std::move(images)}};
  };
  const json answer = {{"role", "assistant"}, {"text", "ครับ"}};

  json too_many = json::array({user({unread})});
  for (int i = 1; i <= 120; ++i) {
    too_many.push_back(i % 2 == 1 ? answer : user(json::array()));
  }
  EXPECT_EQ(call(json{{"messages", too_many}}).value,
            rejection("invalid_request", "บทสนทนายาวเกินไป เริ่มแชตใหม่"));

  // Each message keeps to its own 16 MiB; the request as a whole does not.
  const json over = json::array(
      {user({unread}), answer, user({big[0], big[1]}), answer, user({big[2], big[3], big[4]})});
  EXPECT_EQ(call(json{{"messages", over}}).value,
            rejection("invalid_request", "รูปทั้งหมดรวมกันใหญ่เกินไปสำหรับการส่งครั้งเดียว"));
  EXPECT_TRUE(anthropic_.requests().empty());

  // 16 MiB for the request passes. An assistant's pictures are not sent, so not read either.
  json assistant_with_picture = answer;
  assistant_with_picture["images"] = json::array({unread});
  const json whole =
      json::array({user({big[0], big[1]}), assistant_with_picture, user({big[2], big[3]})});
  const auto sent = call(json{{"messages", whole}});
  ASSERT_TRUE(sent.resolved) << sent.value;
  const auto body = anthropic_.json_bodies().at(0);
  EXPECT_EQ(body["messages"][0]["content"].size(), 3u);  // two pictures and the text
  EXPECT_EQ(body["messages"][1]["content"].size(), 1u);  // the text alone
  EXPECT_EQ(
      body["messages"][2]["content"][1]["source"]["data"].get_ref<const std::string&>().size(),
      (4u * 1024 * 1024 + 2) / 3 * 4);
}

// The validation rules with their limits, as a table of request → first broken rule.
TEST(AgentValidationTest, LimitsAndEmptiness) {
  const auto message = [](std::string text) {
    AgentMessage m;
    m.text = std::move(text);
    return m;
  };
  const auto with = [&](std::size_t messages, std::size_t tools, std::size_t text_bytes) {
    AgentRequest request;
    for (std::size_t i = 0; i < messages; ++i) {
      request.messages.push_back(message("x"));
    }
    request.messages[0].text.assign(text_bytes - messages + 1, 'a');
    request.tools.resize(tools);
    return request;
  };
  const auto error_of = [](const AgentRequest& request) -> std::string {
    const auto fault = validate_agent_request(request);
    return fault ? fault->text : "passes";
  };
  EXPECT_EQ(error_of(with(120, 64, 1'500'000)), "passes");
  EXPECT_EQ(error_of(with(121, 0, 200)), "บทสนทนายาวเกินไป เริ่มแชตใหม่");
  EXPECT_EQ(error_of(with(1, 65, 10)), "เครื่องมือมากเกินไป");
  EXPECT_EQ(error_of(with(2, 0, 1'500'001)), "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว");
  EXPECT_EQ(error_of(AgentRequest{}), "คำขอไม่มีข้อความ");

  // The size counts the system text, tool results and replayed turns as compact JSON.
  AgentRequest sized = with(1, 0, 10);
  sized.system.assign(1'499'970, 's');
  sized.messages[0].tool_results.push_back({"id", "n", std::string(10, 'c'), false});
  AgentMessage replay;
  replay.role = ChatRole::assistant;
  replay.raw = json::array({"1234567"});  // ["1234567"]: 11 bytes
  sized.messages.push_back(replay);
  EXPECT_EQ(error_of(sized), "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว");  // 1,500,001
  sized.system.pop_back();
  EXPECT_EQ(error_of(sized), "passes");

  AgentRequest blank = with(2, 0, 10);
  blank.messages[1].text = "  \u3000 ";
  EXPECT_EQ(error_of(blank), "มีข้อความว่างในคำขอ");
  blank.messages[1].images = {"/p/a.png"};
  EXPECT_EQ(error_of(blank), "passes");
  blank.messages[1].images.clear();
  blank.messages[1].raw = json::object();
  EXPECT_EQ(error_of(blank), "passes");

  AgentRequest assistant_first = with(1, 0, 10);
  assistant_first.messages[0].role = ChatRole::assistant;
  EXPECT_EQ(error_of(assistant_first), "ข้อความแรกต้องมาจากผู้ใช้");
}

}  // namespace
}  // namespace zorvik::ai::agent_testing
