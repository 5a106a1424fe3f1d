#include "screenrec/frame_card.hpp"

#include "core/base64.hpp"
#include "screenrec/page_eval.hpp"
#include "screenrec/page_session.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
constexpr auto kCardCallLimit = 30s;
constexpr auto kCardTabReadyLimit = 10s;
constexpr std::string_view kCardDrawn =
    "new Promise(function (done) { (function look() {"
    " if (document.title === 'ready' || document.readyState === 'complete') done(true);"
    " else setTimeout(look, 20); })(); })";

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The host as a script string literal: JSON, with "<" escaped so that no "</script>" can end the
// script early; the empty literal when the host is not valid text.
std::string host_literal(std::string_view host) {
  std::string literal;
  try {
    literal = nlohmann::json(std::string(host)).dump();
  } catch (const nlohmann::json::exception&) {
    return "\"\"";
  }
  std::string out;
  out.reserve(literal.size());
  for (const char c : literal) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string n(double value) {
  return js_number(value);
}

std::string desktop_body(const RecordLayout& layout) {
  const RectF& c = layout.chrome;
  const RectF& s = layout.screen;
  const double r = layout.radius;
  std::string out;
  out += fmt::format(
      "g.save();g.shadowColor='rgba(0,0,0,.35)';g.shadowBlur=48;g.shadowOffsetY=18;"
      "rr({},{},{},{},{});g.fillStyle='#f3f4f6';g.fill();g.restore();\n",
      n(c.x), n(c.y), n(c.w), n(c.h), n(r));
  out += fmt::format("g.fillStyle='#e5e7eb';g.fillRect({},{},{},1);\n", n(c.x), n(s.y - 1), n(c.w));
  constexpr std::string_view kButtons[] = {"#ff5f57", "#febc2e", "#28c840"};
  for (int k = 0; k < 3; ++k) {
    out += fmt::format("g.beginPath();g.arc({},{},6,0,Math.PI*2);g.fillStyle='{}';g.fill();\n",
                       n(c.x + 22 + 20 * k), n(c.y + 20), kButtons[k]);
  }
  out += fmt::format("rr({},{},{},26,13);g.fillStyle='#ffffff';g.fill();\n", n(c.x + 96),
                     n(c.y + 7), n(std::round(c.w * 0.5)));
  out += fmt::format(
      "g.fillStyle='#6b7280';g.font='500 15px \"Segoe UI\", \"Noto Sans Thai\", system-ui, "
      "sans-serif';g.textBaseline='middle';g.fillText(HOST,{},{});\n",
      n(c.x + 112), n(c.y + 20.5));
  out += fmt::format(
      "g.globalCompositeOperation='destination-out';g.beginPath();g.moveTo({},{});"
      "g.lineTo({},{});g.lineTo({},{});g.quadraticCurveTo({},{},{},{});g.lineTo({},{});"
      "g.quadraticCurveTo({},{},{},{});g.closePath();g.fill();"
      "g.globalCompositeOperation='source-over';\n",
      n(s.x), n(s.y), n(s.x + s.w), n(s.y), n(s.x + s.w), n(s.y + s.h - r), n(s.x + s.w),
      n(s.y + s.h), n(s.x + s.w - r), n(s.y + s.h), n(s.x + r), n(s.y + s.h), n(s.x), n(s.y + s.h),
      n(s.x), n(s.y + s.h - r));
  return out;
}

std::string mobile_body(const RecordLayout& layout) {
  const RectF& c = layout.chrome;
  const RectF& s = layout.screen;
  const double r = layout.radius;
  const double body_radius = (s.x - c.x) + r;
  std::string out;
  out += fmt::format(
      "g.save();g.shadowColor='rgba(0,0,0,.45)';g.shadowBlur=60;g.shadowOffsetY=24;"
      "rr({},{},{},{},{});g.fillStyle='#16191f';g.fill();g.restore();\n",
      n(c.x), n(c.y), n(c.w), n(c.h), n(body_radius));
  out += fmt::format(
      "rr({},{},{},{},{});g.strokeStyle='rgba(255,255,255,.12)';g.lineWidth=2;g.stroke();\n",
      n(c.x + 1), n(c.y + 1), n(c.w - 2), n(c.h - 2), n(body_radius - 1));
  out += fmt::format(
      "g.globalCompositeOperation='destination-out';rr({},{},{},{},{});g.fill();"
      "g.globalCompositeOperation='source-over';\n",
      n(s.x), n(s.y), n(s.w), n(s.h), n(r));
  return out;
}

}  // namespace

std::string color_or_default(const std::optional<std::string>& colour, std::string_view fallback) {
  if (colour && colour->size() == 7 && colour->front() == '#' &&
      std::all_of(colour->begin() + 1, colour->end(), hex_digit)) {
    return *colour;
  }
  return std::string(fallback);
}

std::string frame_card_html(const RecordLayout& layout, std::string_view bg_from,
                            std::string_view bg_to, std::string_view host) {
  const std::string from = color_or_default(std::string(bg_from), kDefaultBgFrom);
  const std::string to = color_or_default(std::string(bg_to), kDefaultBgTo);
  std::string html = fmt::format(
      "<!doctype html>\n<html><head><meta charset=\"utf-8\"><style>"
      "html,body{{margin:0;background:transparent;overflow:hidden}}canvas{{display:block}}"
      "</style></head><body><canvas id=\"c\" width=\"{0}\" height=\"{1}\"></canvas><script>\n"
      "const W={0},H={1},HOST={2};\n"
      "const g=document.getElementById('c').getContext('2d');\n"
      "function rr(x,y,w,h,r){{g.beginPath();g.roundRect(x,y,w,h,r);}}\n",
      layout.width, layout.height, host_literal(host));
  html += fmt::format(
      "const bg=g.createLinearGradient(0,0,{},{});bg.addColorStop(0,'{}');"
      "bg.addColorStop(1,'{}');g.fillStyle=bg;g.fillRect(0,0,W,H);\n",
      layout.mobile() ? "0" : "W", "H", from, to);
  html += layout.mobile() ? mobile_body(layout) : desktop_body(layout);
  html += "document.title='ready';\n</script></body></html>\n";
  return html;
}

std::expected<std::string, std::string> draw_frame_card(const PageSession& session,
                                                        std::string_view bg_from,
                                                        std::string_view bg_to,
                                                        std::string_view host) {
  const RecordLayout& layout = session.layout;
  web::CdpConnection& connection = session.browser->connection();
  auto created = web::cdp_call(connection, "Target.createTarget", {{"url", "about:blank"}},
                               std::nullopt, kCardCallLimit);
  if (!created) {
    return std::unexpected(created.error().text());
  }
  const std::string target_id(web::json_str(*created, "targetId"));
  const auto tab = session.targets->wait_ready(target_id, kCardTabReadyLimit);
  if (!tab) {
    return std::unexpected("card tab not ready");
  }
  const auto call = [&](std::string_view method, nlohmann::json params) {
    return web::cdp_call(connection, method, std::move(params), *tab, kCardCallLimit);
  };
  const auto draw = [&]() -> std::expected<std::string, std::string> {
    nlohmann::json metrics = nlohmann::json::object();
    metrics["width"] = layout.width;
    metrics["height"] = layout.height;
    metrics["deviceScaleFactor"] = 1;
    metrics["mobile"] = false;
    if (auto sized = call("Emulation.setDeviceMetricsOverride", std::move(metrics)); !sized) {
      return std::unexpected(sized.error().text());
    }
    if (auto clear = call("Emulation.setDefaultBackgroundColorOverride",
                          {{"color", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}}}});
        !clear) {
      return std::unexpected(clear.error().text());
    }
    auto tree = call("Page.getFrameTree", nlohmann::json::object());
    if (!tree) {
      return std::unexpected(tree.error().text());
    }
    std::string frame_id;
    if (const auto frame_tree = tree->find("frameTree");
        frame_tree != tree->end() && frame_tree->is_object()) {
      if (const auto frame = frame_tree->find("frame"); frame != frame_tree->end()) {
        frame_id = web::json_str(*frame, "id");
      }
    }
    nlohmann::json content = nlohmann::json::object();
    content["frameId"] = frame_id;
    content["html"] = frame_card_html(layout, bg_from, bg_to, host);
    if (auto set = call("Page.setDocumentContent", std::move(content)); !set) {
      return std::unexpected(set.error().text());
    }
    // The card's script ends by naming the page "ready"; the picture waits for that, or for the
    // document to be complete (its script has then run, or failed and left what it drew).
    if (auto drawn =
            call("Runtime.evaluate",
                 {{"expression", kCardDrawn}, {"awaitPromise", true}, {"returnByValue", true}});
        !drawn) {
      return std::unexpected(drawn.error().text());
    }
    auto shot = call("Page.captureScreenshot", {{"format", "png"}, {"fromSurface", true}});
    if (!shot) {
      return std::unexpected(shot.error().text());
    }
    auto bytes = core::base64_decode(web::json_str(*shot, "data"));
    if (!bytes) {
      return std::unexpected("Invalid base64 screenshot data");
    }
    return std::move(*bytes);
  };
  auto png = draw();
  (void)web::cdp_call(connection, "Target.closeTarget", {{"targetId", target_id}}, std::nullopt,
                      kCardCallLimit);
  return png;
}

}  // namespace zorvik::screenrec
