/*
 * Turns a text into a JSON message, routes that message by its method and builds the answer object
 * that goes back. A caller parses with mcp_parse first and gives the value to mcp_dispatch, which
 * sorts out non-objects, notifications and replies, then checks the version named in `_meta`, and
 * only after that compares method names. Errors are built by error_answer and successes by
 * result_answer, so these two keep the envelope uniform. A tool call leaves through the caller's
 * handler, and its failure comes back as a result, not as an error.
 */
#include "mcp/jsonrpc.hpp"

#include "core/json.hpp"
#include "core/utf8.hpp"
#include "mcp/mcp_texts.hpp"
#include "mcp/server_identity.hpp"
#include "mcp/tool_manifest.hpp"

#include <algorithm>

namespace zorvik::mcp {
namespace {

constexpr std::string_view kVersionMetaKey = "io.modelcontextprotocol/protocolVersion";
constexpr std::string_view kServerInfoMetaKey = "io.modelcontextprotocol/serverInfo";

// `id` is echoed as given; callers pass null where the message gave none to echo. The `data`
// member exists only when the caller supplies it.
nlohmann::json error_answer(const nlohmann::json& id, int code, std::string message,
                            std::optional<nlohmann::json> data = std::nullopt) {
  nlohmann::json error = {{"code", code}, {"message", std::move(message)}};
  if (data) {
    error["data"] = std::move(*data);
  }
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", std::move(error)}};
}

nlohmann::json result_answer(const nlohmann::json& id, nlohmann::json result) {
  // An empty result stays empty: standard clients read `ping`'s answer strictly and refuse any
  // member in it.
  if (result.is_object() && !result.empty()) {
    // This also marks a tool's own result object, overwriting a member of the same name if the
    // tool set one.
    result["resultType"] = "complete";
  }
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

nlohmann::json supported_versions() {
  auto list = nlohmann::json::array();
  for (const auto version : kProtocolVersions) {
    list.push_back(version);
  }
  return list;
}

bool is_supported(std::string_view version) {
  return std::ranges::find(kProtocolVersions, version) != kProtocolVersions.end();
}

// The version a `_meta` of the request names, when it names one.
const nlohmann::json* requested_version(const nlohmann::json& params) {
  if (!params.is_object()) {
    return nullptr;
  }
  const auto meta = params.find("_meta");
  if (meta == params.end() || !meta->is_object()) {
    return nullptr;
  }
  const auto version = meta->find(kVersionMetaKey);
  // The pointer leads into `params` and is good only while that object lives. A version that is
  // not a string counts as not named, so the request goes on unrefused.
  return version != meta->end() && version->is_string() ? &*version : nullptr;
}

// Falls back instead of refusing: "2025-06-18" is answered with itself, while "2026-07-28", an
// unlisted version, a number or no member at all gives "2025-11-25".
std::string negotiated_version(const nlohmann::json& params) {
  if (params.is_object()) {
    const auto asked = params.find("protocolVersion");
    if (asked != params.end() && asked->is_string()) {
      const auto& text = asked->get_ref<const std::string&>();
      // The newest draft is only answered to a client that names it in `_meta`.
      if (is_supported(text) && text != kProtocolVersions.front()) {
        return text;
      }
    }
  }
  return std::string(kDefaultProtocolVersion);
}

Answer call_tool(const nlohmann::json& id, const nlohmann::json& params,
                 const ToolCallHandler& handler) {
  // `end()` stands in when `params` is no object; the test below checks that case first, so `name`
  // is not dereferenced then.
  const auto name = params.is_object() ? params.find("name") : params.end();
  if (!params.is_object() || name == params.end() || !name->is_string()) {
    return {error_answer(id, kInvalidParamsCode, std::string(texts::kCallNeedsName))};
  }
  const auto& tool_name = name->get_ref<const std::string&>();
  if (mcp_find_tool(tool_name) == nullptr) {
    return {error_answer(id, kInvalidParamsCode, std::string(texts::kUnknownTool) + tool_name)};
  }
  // Missing arguments reach the handler as an empty object, but an explicit null is refused like
  // any other non-object.
  nlohmann::json arguments = nlohmann::json::object();
  if (const auto given = params.find("arguments"); given != params.end()) {
    if (!given->is_object()) {
      return {error_answer(id, kInvalidParamsCode, std::string(texts::kArgumentsNotObject))};
    }
    arguments = *given;
  }
  auto result = handler(tool_name, arguments);
  // Both outcomes pass through result_answer, so a failed tool call also carries `resultType`,
  // beside `isError`.
  return {result_answer(id, result ? std::move(*result) : tool_failure_result(result.error()))};
}

}  // namespace

std::expected<nlohmann::json, nlohmann::json> mcp_parse(std::string_view text,
                                                        ParseWording wording) {
  // UTF-8 is checked first, so the parser sees only valid text and bad bytes get a description of
  // their own.
  std::expected<nlohmann::json, std::string> parsed =
      core::is_valid_utf8(text) ? core::parse_json(text)
                                : std::unexpected(std::string("the text is not UTF-8"));
  if (parsed) {
    return std::move(*parsed);
  }
  std::string message(texts::kParseError);
  if (wording == ParseWording::bridge) {
    message += ": " + parsed.error();
  }
  return std::unexpected(error_answer(nullptr, kParseErrorCode, std::move(message)));
}

std::optional<Answer> mcp_dispatch(const nlohmann::json& message,
                                   const ToolCallHandler& call_tool_handler) {
  // An array ends here too, so a JSON-RPC batch is refused as a whole with a null id.
  if (!message.is_object()) {
    return Answer{error_answer(nullptr, kInvalidRequestCode, std::string(texts::kNotOneObject))};
  }
  const auto method_member = message.find("method");
  const bool has_method = method_member != message.end() && method_member->is_string();
  const auto id_member = message.find("id");
  const bool has_id = id_member != message.end();
  // Both members make a request, one alone gets no answer, and neither is an error. `id` is tested
  // for presence only: a request with `"id": null` is still answered.
  if (!has_method || !has_id) {
    if (has_method || has_id) {
      return std::nullopt;  // a notification, or a client's reply
    }
    return Answer{error_answer(nullptr, kInvalidRequestCode, std::string(texts::kMissingMethod))};
  }
  const nlohmann::json& id = *id_member;
  const auto& method = method_member->get_ref<const std::string&>();
  const auto params_member = message.find("params");
  const nlohmann::json params =
      params_member != message.end() ? *params_member : nlohmann::json::object();

  // Checked ahead of the method, so even a `ping` that names an unsupported version is refused,
  // with the supported list for the client to choose from. The `protocolVersion` of `initialize`
  // is not judged here; negotiated_version settles it.
  if (const auto* version = requested_version(params)) {
    const auto& text = version->get_ref<const std::string&>();
    if (!is_supported(text)) {
      return Answer{
          error_answer(id, kUnsupportedVersionCode, std::string(texts::kUnsupportedVersion),
                       nlohmann::json{{"supported", supported_versions()}, {"requested", text}}),
          true};
    }
  }

  if (method == "ping") {
    return Answer{result_answer(id, nlohmann::json::object())};
  }
  if (method == "initialize") {
    return Answer{result_answer(id, {{"protocolVersion", negotiated_version(params)},
                                     {"capabilities", server_capabilities()},
                                     {"serverInfo", server_info()},
                                     {"instructions", server_instructions()}})};
  }
  // Unlike `initialize`, which settles on one version, this lists them all, the newest draft
  // included.
  if (method == "server/discover") {
    return Answer{result_answer(id, {{"supportedVersions", supported_versions()},
                                     {"capabilities", server_capabilities()},
                                     {"instructions", server_instructions()},
                                     {"_meta", {{kServerInfoMetaKey, server_info()}}}})};
  }
  if (method == "tools/list") {
    return Answer{result_answer(id, {{"tools", mcp_tools_list()}})};
  }
  // Prompts and resources get an empty list, so a client that asks sees "none" and not an unknown
  // method.
  if (method == "prompts/list") {
    return Answer{result_answer(id, {{"prompts", nlohmann::json::array()}})};
  }
  if (method == "resources/list") {
    return Answer{result_answer(id, {{"resources", nlohmann::json::array()}})};
  }
  if (method == "tools/call") {
    return call_tool(id, params, call_tool_handler);
  }
  return Answer{
      error_answer(id, kMethodNotFoundCode, std::string(texts::kMethodNotFound) + method)};
}

// The array is spelled out to keep a one-item list; the inner pairs, each led by a string, become
// that item's object.
nlohmann::json tool_failure_result(std::string_view text) {
  return {{"content", nlohmann::json::array({{{"type", "text"}, {"text", text}}})},
          {"isError", true}};
}

// -1 puts everything on one line, and non-ASCII text stays as UTF-8 instead of escapes. Invalid
// bytes in a string, say from a tool's result, become U+FFFD; the default handler would throw.
std::string answer_text(const nlohmann::json& answer) {
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zorvik::mcp
