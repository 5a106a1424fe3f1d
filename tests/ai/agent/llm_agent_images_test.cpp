// `llm_agent` through the command table against the provider fakes: pictures from the project
// folder, and the limits of a request.
#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_test_harness.hpp"

#include <fstream>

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
