#include "screenrec/page_eval.hpp"

#include "screenrec/page_js.hpp"

#include <fmt/format.h>

#include <cmath>
#include <thread>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
constexpr auto kPageCallLimit = 30s;

std::chrono::milliseconds call_limit(const Page& page, std::chrono::milliseconds limit) {
  if (page.cancel.is_set()) {
    return 0ms;
  }
  if (!page.deadline) {
    return limit;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      *page.deadline - std::chrono::steady_clock::now());
  return std::clamp(left, 0ms, limit);
}

nlohmann::json value_of(const nlohmann::json& result) {
  const auto inner = result.find("result");
  if (inner == result.end() || !inner->is_object()) {
    return nullptr;
  }
  const auto value = inner->find("value");
  return value == inner->end() ? nlohmann::json() : *value;
}

bool threw(const nlohmann::json& result) {
  return result.is_object() && result.contains("exceptionDetails");
}

double number_or_zero(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_number() ? found->get<double>() : 0.0;
}

}  // namespace

bool Page::expired() const {
  return cancel.is_set() || (deadline && std::chrono::steady_clock::now() >= *deadline);
}

PageResult page_call(const Page& page, std::string_view method, nlohmann::json params) {
  return page_call(page, method, std::move(params), kPageCallLimit);
}

PageResult page_call(const Page& page, std::string_view method, nlohmann::json params,
                     std::chrono::milliseconds limit) {
  auto result = web::cdp_call(*page.connection, method, std::move(params), page.session_id,
                              call_limit(page, limit));
  if (!result) {
    return std::unexpected(result.error().text());
  }
  return std::move(*result);
}

PageResult page_eval(const Page& page, std::string_view expression) {
  nlohmann::json params = nlohmann::json::object();
  params["expression"] = expression;
  params["returnByValue"] = true;
  params["awaitPromise"] = true;
  auto result = page_call(page, "Runtime.evaluate", std::move(params));
  if (!result) {
    return result;
  }
  if (threw(*result)) {
    return std::unexpected("page script error");
  }
  return value_of(*result);
}

PageResult element_eval(const Page& page, const std::string& object_id, std::string_view expression,
                        nlohmann::json args) {
  nlohmann::json arguments = nlohmann::json::array();
  for (auto& arg : args) {
    arguments.push_back({{"value", std::move(arg)}});
  }
  nlohmann::json params = nlohmann::json::object();
  params["objectId"] = object_id;
  params["functionDeclaration"] =
      fmt::format("function() {{ const a = arguments; return ({}); }}", expression);
  params["arguments"] = std::move(arguments);
  params["returnByValue"] = true;
  params["awaitPromise"] = true;
  auto result = page_call(page, "Runtime.callFunctionOn", std::move(params));
  if (!result) {
    return result;
  }
  if (threw(*result)) {
    return std::unexpected("element script error");
  }
  return value_of(*result);
}

std::expected<void, std::string> install_page_helper(const Page& page) {
  nlohmann::json params = nlohmann::json::object();
  params["expression"] = page_helper_script();
  params["returnByValue"] = true;
  auto result = page_call(page, "Runtime.evaluate", std::move(params));
  if (!result) {
    return std::unexpected(std::move(result.error()));
  }
  if (threw(*result)) {
    return std::unexpected("page script: " +
                           std::string(web::json_str((*result)["exceptionDetails"], "text")));
  }
  return {};
}

std::expected<ElementInfo, std::string> element_info(const Page& page,
                                                     const std::string& object_id) {
  auto value = element_eval(page, object_id, "window.__zvrec.info(this)");
  if (!value) {
    return std::unexpected(std::move(value.error()));
  }
  ElementInfo info;
  if (!value->is_object()) {
    return info;
  }
  const auto visible = value->find("visible");
  info.visible = visible != value->end() && visible->is_boolean() && visible->get<bool>();
  info.x = number_or_zero(*value, "x");
  info.y = number_or_zero(*value, "y");
  info.w = number_or_zero(*value, "w");
  info.h = number_or_zero(*value, "h");
  info.tag = std::string(web::json_str(*value, "tag"));
  return info;
}

void page_pause(const Page& page, std::chrono::milliseconds duration) {
  auto until = std::chrono::steady_clock::now() + duration;
  if (page.deadline && *page.deadline < until) {
    until = *page.deadline;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      until - std::chrono::steady_clock::now());
  if (left > 0ms) {
    (void)page.cancel.wait_for(left);
  }
}

std::string js_number(double value) {
  if (!std::isfinite(value)) {
    return "0";
  }
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    return fmt::format("{:.0f}", value);
  }
  std::string text = fmt::format("{}", value);
  if (text.find('e') != std::string::npos) {
    text = fmt::format("{:.17f}", value);
    while (text.ends_with('0')) {
      text.pop_back();
    }
    if (text.ends_with('.')) {
      text.pop_back();
    }
  }
  return text;
}

}  // namespace zorvik::screenrec
