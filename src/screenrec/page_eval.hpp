// The calls everything the recorder does inside a page goes through: one DevTools call on the
// tab's session (30 s), an expression evaluated in the page or on one element, the page helper
// installed, an element measured. Failures are texts: the DevTools error ("method: message"),
// "page script error", "element script error", "page script: <exception text>".
#pragma once

#include "core/cancel.hpp"
#include "web/cdp.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::screenrec {

// One tab: its connection and its DevTools session. With a deadline (an explore step's), every
// call is cut at it and every pause ends there, so a step past its time gives up at once; a
// recording's job cancel flag ends them the same way once it is set.
struct Page {
  std::shared_ptr<web::CdpConnection> connection;
  std::string session_id;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  core::CancelFlag cancel = {};
  bool expired() const;
};

using PageResult = std::expected<nlohmann::json, std::string>;

PageResult page_call(const Page& page, std::string_view method, nlohmann::json params);
// The same with a limit of the caller's (`Page.navigate` waits 45 s).
PageResult page_call(const Page& page, std::string_view method, nlohmann::json params,
                     std::chrono::milliseconds limit);
PageResult page_eval(const Page& page, std::string_view expression);
PageResult element_eval(const Page& page, const std::string& object_id, std::string_view expression,
                        nlohmann::json args = nlohmann::json::array());
std::expected<void, std::string> install_page_helper(const Page& page);

struct ElementInfo {
  bool visible = false;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  std::string tag;
};
std::expected<ElementInfo, std::string> element_info(const Page& page,
                                                     const std::string& object_id);

// Waits `duration`, or until the page's deadline when that comes first.
void page_pause(const Page& page, std::chrono::milliseconds duration);

// A number as the stored expressions take it: the shortest decimal that reads back the same, no
// exponent, no decimal point for a whole value.
std::string js_number(double value);

}  // namespace zorvik::screenrec
