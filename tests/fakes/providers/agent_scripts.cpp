#include "fakes/providers/agent_scripts.hpp"

#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/providers/fake_gemini.hpp"
#include "fakes/providers/fake_openai.hpp"

namespace zorvik::fakes {

using nlohmann::json;

namespace {

std::string joined(const std::vector<std::string>& pieces) {
  std::string out;
  for (const auto& piece : pieces) {
    out += piece;
  }
  return out;
}

std::string anthropic_delta(int index, json delta) {
  return sse_frame(
      "content_block_delta",
      json{{"type", "content_block_delta"}, {"index", index}, {"delta", std::move(delta)}});
}

json openai_message_item(const std::vector<std::string>& deltas) {
  return json{{"id", "msg_agent01"},
              {"type", "message"},
              {"status", "completed"},
              {"role", "assistant"},
              {"content", json::array({json{{"type", "output_text"},
                                            {"text", joined(deltas)},
                                            {"annotations", json::array()}}})}};
}

json openai_call_item(const ScriptedToolCall& call, bool done) {
  return json{{"id", "fc_" + call.id},
              {"type", "function_call"},
              {"status", done ? "completed" : "in_progress"},
              {"call_id", call.id},
              {"name", call.name},
              {"arguments", done ? joined(call.input_pieces) : ""}};
}

}  // namespace

std::vector<std::string> anthropic_tool_turn(const AnthropicToolTurn& turn) {
  std::vector<std::string> frames = {FakeAnthropic::message_start(turn.model, 31)};
  int index = 0;
  if (!turn.thinking.empty()) {
    frames.push_back(FakeAnthropic::content_block_start(
        index, json{{"type", "thinking"}, {"thinking", ""}, {"signature", ""}}));
    // Split in two at a character boundary (a JSON string must stay valid UTF-8).
    auto half = turn.thinking.size() / 2;
    while (half > 0 && (static_cast<unsigned char>(turn.thinking[half]) & 0xC0) == 0x80) {
      --half;
    }
    frames.push_back(anthropic_delta(
        index, json{{"type", "thinking_delta"}, {"thinking", turn.thinking.substr(0, half)}}));
    frames.push_back(anthropic_delta(
        index, json{{"type", "thinking_delta"}, {"thinking", turn.thinking.substr(half)}}));
    frames.push_back(
        anthropic_delta(index, json{{"type", "signature_delta"}, {"signature", turn.signature}}));
    frames.push_back(FakeAnthropic::content_block_stop(index));
    ++index;
  }
  if (!turn.text_deltas.empty()) {
    frames.push_back(
        FakeAnthropic::content_block_start(index, json{{"type", "text"}, {"text", ""}}));
    for (const auto& delta : turn.text_deltas) {
      frames.push_back(FakeAnthropic::text_delta(index, delta));
    }
    frames.push_back(FakeAnthropic::content_block_stop(index));
    ++index;
  }
  for (const auto& call : turn.calls) {
    frames.push_back(FakeAnthropic::content_block_start(index, json{{"type", "tool_use"},
                                                                    {"id", call.id},
                                                                    {"name", call.name},
                                                                    {"input", json::object()}}));
    for (const auto& piece : call.input_pieces) {
      frames.push_back(
          anthropic_delta(index, json{{"type", "input_json_delta"}, {"partial_json", piece}}));
    }
    frames.push_back(FakeAnthropic::content_block_stop(index));
    ++index;
  }
  frames.push_back(FakeAnthropic::message_delta(turn.stop_reason, 57));
  if (turn.with_stop) {
    frames.push_back(FakeAnthropic::message_stop());
  }
  return frames;
}

json openai_tool_turn_output(const OpenAiToolTurn& turn) {
  json output = json::array();
  if (!turn.encrypted_reasoning.empty()) {
    output.push_back(json{{"id", "rs_agent01"},
                          {"type", "reasoning"},
                          {"summary", json::array()},
                          {"encrypted_content", turn.encrypted_reasoning}});
  }
  if (!turn.text_deltas.empty()) {
    output.push_back(openai_message_item(turn.text_deltas));
  }
  for (const auto& call : turn.calls) {
    output.push_back(openai_call_item(call, true));
  }
  return output;
}

std::vector<std::string> openai_tool_turn(const OpenAiToolTurn& turn) {
  const json running = {{"id", "resp_agent01"},
                        {"object", "response"},
                        {"status", "in_progress"},
                        {"model", turn.model},
                        {"output", json::array()}};
  std::vector<std::string> frames = {
      FakeOpenAi::event("response.created", json{{"response", running}}),
      FakeOpenAi::event("response.in_progress", json{{"response", running}})};
  const json output = openai_tool_turn_output(turn);
  int output_index = 0;
  for (const auto& item : output) {
    const std::string type = item["type"];
    if (type == "message") {
      frames.push_back(
          FakeOpenAi::event("response.output_item.added",
                            json{{"output_index", output_index},
                                 {"item", json{{"id", item["id"]}, {"type", "message"}}}}));
      for (const auto& delta : turn.text_deltas) {
        frames.push_back(
            FakeOpenAi::event("response.output_text.delta", json{{"item_id", item["id"]},
                                                                 {"output_index", output_index},
                                                                 {"content_index", 0},
                                                                 {"delta", delta}}));
      }
    } else if (type == "function_call") {
      const auto& call = turn.calls[static_cast<std::size_t>(
          output_index - static_cast<int>(output.size() - turn.calls.size()))];
      frames.push_back(FakeOpenAi::event(
          "response.output_item.added",
          json{{"output_index", output_index}, {"item", openai_call_item(call, false)}}));
      for (const auto& piece : call.input_pieces) {
        frames.push_back(FakeOpenAi::event(
            "response.function_call_arguments.delta",
            json{{"item_id", item["id"]}, {"output_index", output_index}, {"delta", piece}}));
      }
    }
    frames.push_back(FakeOpenAi::event("response.output_item.done",
                                       json{{"output_index", output_index}, {"item", item}}));
    ++output_index;
  }
  if (turn.with_end) {
    json done = running;
    done["status"] = "completed";
    done["output"] = output;
    done["usage"] = json{{"input_tokens", 44}, {"output_tokens", 66}};
    frames.push_back(FakeOpenAi::completed(done));
  }
  return frames;
}

std::vector<std::string> gemini_tool_turn(const GeminiToolTurn& turn) {
  std::vector<std::string> frames;
  for (const auto& delta : turn.text_deltas) {
    frames.push_back(FakeGemini::frame(FakeGemini::chunk(json::array({json{{"text", delta}}}))));
  }
  json parts = json::array();
  for (const auto& call : turn.function_calls) {
    parts.push_back(json{{"functionCall", call}});
  }
  frames.push_back(FakeGemini::frame(FakeGemini::chunk(parts, turn.finish_reason, 21, 5)));
  return frames;
}

}  // namespace zorvik::fakes
