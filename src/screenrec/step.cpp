/*
 * Plays one scripted step on a page and returns its outcome, or a message when something stops it.
 * run_step first reads the load, blocked-site and window state, then finds, scrolls to, measures
 * and rings the element to be marked, hands the action to perform, and compares the state again
 * once the page has settled. The marked element's object id is passed along, so an action on the
 * same target needs no second search. Input goes to the browser as protocol events, while ring,
 * pointer and pulse come from a page script that has to be installed first.
 */
#include "screenrec/step.hpp"

#include "core/record.hpp"
#include "core/utf8.hpp"
#include "screenrec/screenrec_texts.hpp"
#include "screenrec/snapshot.hpp"

#include <fmt/format.h>

#include <array>
#include <set>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
// Limit for finding the target of a mark, click, fill or scroll; a wait sets its own limit in
// perform.
constexpr auto kFindAllowed = 10s;
constexpr auto kStepSettleLimit = 25s;
constexpr std::size_t kTypedOneByOne = 60;
constexpr auto kBrowserCallLimit = 30s;

struct KeySpec {
  std::string_view name;
  std::string_view key;
  std::string_view code;
  int virtual_key;
  std::string_view text;  // empty: the key types nothing
};

// Names are matched exactly, case included. The stated size has to grow with a new row; a size
// larger than the list would leave blank entries that an empty name matches.
constexpr std::array<KeySpec, 9> kKeyTable = {{
    {"Enter", "Enter", "Enter", 13, "\r"},
    {"Space", " ", "Space", 32, " "},
    {"Tab", "Tab", "Tab", 9, ""},
    {"Escape", "Escape", "Escape", 27, ""},
    {"ArrowUp", "ArrowUp", "ArrowUp", 38, ""},
    {"ArrowDown", "ArrowDown", "ArrowDown", 40, ""},
    {"ArrowLeft", "ArrowLeft", "ArrowLeft", 37, ""},
    {"ArrowRight", "ArrowRight", "ArrowRight", 39, ""},
    {"Backspace", "Backspace", "Backspace", 8, ""},
}};

// The browser's pages (tabs and windows) by target id; none when the browser does not answer.
std::optional<std::set<std::string>> page_targets(const Page& page) {
  const auto listed = web::cdp_call(*page.connection, "Target.getTargets", nlohmann::json::object(),
                                    std::nullopt, kBrowserCallLimit);
  // An unanswered call gives no set rather than an empty one: against an empty set, run_step would
  // take each open page for a new window and close it.
  if (!listed || !listed->is_object()) {
    return std::nullopt;
  }
  const auto infos = listed->find("targetInfos");
  if (infos == listed->end() || !infos->is_array()) {
    return std::nullopt;
  }
  std::set<std::string> pages;
  for (const auto& info : *infos) {
    if (web::json_str(info, "type") == "page") {
      pages.emplace(web::json_str(info, "targetId"));
    }
  }
  return pages;
}

// Keeps the message and drops the answer. Where a function here returns an optional string, no
// value means success.
std::optional<std::string> failure(const std::expected<nlohmann::json, std::string>& result) {
  if (!result) {
    return result.error();
  }
  return std::nullopt;
}

std::optional<std::string> press_key(const Page& page, const std::string& name) {
  const auto key = std::ranges::find(kKeyTable, name, &KeySpec::name);
  if (key == kKeyTable.end()) {
    return fmt::format(texts::kKeyFailed, name);
  }
  // A key with text is sent as keyDown, which enters the character too; one without is a
  // rawKeyDown, which gives the key event alone. Enter carries a carriage return, so it can submit
  // a form or break a line.
  nlohmann::json down = {{"type", key->text.empty() ? "rawKeyDown" : "keyDown"},
                         {"key", key->key},
                         {"code", key->code},
                         {"windowsVirtualKeyCode", key->virtual_key}};
  if (!key->text.empty()) {
    down["text"] = key->text;
  }
  if (auto failed = failure(page_call(page, "Input.dispatchKeyEvent", std::move(down)))) {
    return failed;
  }
  return failure(page_call(page, "Input.dispatchKeyEvent",
                           {{"type", "keyUp"},
                            {"key", key->key},
                            {"code", key->code},
                            {"windowsVirtualKeyCode", key->virtual_key}}));
}

// The protocol call names no element: the text lands in whatever has the focus, so the field must
// be focused beforehand.
std::optional<std::string> insert_text(const Page& page, std::string_view text) {
  return failure(page_call(page, "Input.insertText", {{"text", std::string(text)}}));
}

std::optional<std::string> type_value(const Page& page, const std::string& value, bool paced) {
  if (!paced) {
    return insert_text(page, value);
  }
  std::size_t i = 0;
  std::size_t typed = 0;
  while (i < value.size() && typed < kTypedOneByOne) {
    const std::size_t start = i;
    // Moves i past one whole code point, so a multi-byte one is not split between two calls. A
    // text of 100 code points goes in as 60 single inserts and one of 40.
    core::next_code_point(value, i);
    if (auto failed = insert_text(page, std::string_view(value).substr(start, i - start))) {
      return failed;
    }
    ++typed;
    page_pause(page, 45ms);
  }
  if (i < value.size()) {
    return insert_text(page, std::string_view(value).substr(i));
  }
  return std::nullopt;
}

// The element the step marks, if any.
std::optional<Target> marked_target(const Step& step) {
  const Action& action = step.action;
  if (step.highlight) {
    // A highlight may name another target than the action's, and then it wins. False marks
    // nothing; true and no highlight at all both fall through to the action's own target.
    if (const auto* target = std::get_if<Target>(&*step.highlight)) {
      return *target;
    }
    if (!std::get<bool>(*step.highlight)) {
      return std::nullopt;
    }
  }
  // A wait's target is left out, and perform looks it up with the wait's own limit. For a press or
  // navigate, even a highlight of true marks nothing.
  const bool own = action.kind == ActionKind::click || action.kind == ActionKind::fill ||
                   (action.kind == ActionKind::scroll && action.target);
  return own ? action.target : std::nullopt;
}

// The element run_step has ringed, kept with the target that found it so that element_for can tell
// whether the action means the same one.
struct Marked {
  Target target;
  std::string object_id;
};

std::expected<std::string, std::string> element_for(const PageSession& session, const Page& page,
                                                    const Target& target,
                                                    const std::optional<Marked>& marked) {
  // Reusing the id keeps the action on the very element that was ringed; a second search could
  // pick another if the page had changed meanwhile.
  if (marked && marked->target == target) {
    return marked->object_id;
  }
  return resolve_target(session, page, target, kFindAllowed);
}

// Gives a message on failure and no value on success. Click and fill read the target without
// testing it, so the step must carry one before it gets here.
std::optional<std::string> perform(const PageSession& session, const Page& page,
                                   const Action& action, const std::optional<Marked>& marked) {
  switch (action.kind) {
    case ActionKind::none:
      return std::nullopt;
    case ActionKind::click: {
      auto element = element_for(session, page, *action.target, marked);
      if (!element) {
        return element.error();
      }
      return click_element(session, page, *element);
    }
    case ActionKind::fill: {
      auto element = element_for(session, page, *action.target, marked);
      if (!element) {
        return element.error();
      }
      // The click gives the field the focus that type_value relies on.
      if (auto failed = click_element(session, page, *element)) {
        return failed;
      }
      auto kind = element_eval(page, *element, "window.__zvrec.prepFill(this)");
      if (!kind) {
        return kind.error();
      }
      // A select takes no typed text, so its option is chosen by script. Any answer but true fails
      // the step with the value in the message.
      if (kind->is_string() && kind->get<std::string>() == "select") {
        auto chosen = element_eval(page, *element, "window.__zvrec.chooseOption(this, a[0])",
                                   nlohmann::json::array({action.value}));
        if (!chosen) {
          return chosen.error();
        }
        if (!chosen->is_boolean() || !chosen->get<bool>()) {
          return fmt::format(texts::kNoSuchOption, action.value);
        }
        return std::nullopt;
      }
      return type_value(page, action.value, session.paced);
    }
    case ActionKind::press:
      return press_key(page, action.key);
    case ActionKind::scroll:
      // Without a target the page is scrolled by dy, or by 600 when none is given. The script's
      // result is ignored, so this branch reports no failure.
      if (!action.target) {
        (void)page_eval(page, fmt::format("window.__zvrec.scrollBy({})", action.dy.value_or(600)));
        page_pause(page, 700ms);
        return std::nullopt;
      }
      // If this target is the marked one, run_step has already scrolled to it and only the pause
      // is left to do.
      if (!(marked && marked->target == *action.target)) {
        auto element = resolve_target(session, page, *action.target, kFindAllowed);
        if (!element) {
          return element.error();
        }
        if (auto failed =
                failure(element_eval(page, *element, "window.__zvrec.scrollTo(this, a[0])",
                                     nlohmann::json::array({session.paced})))) {
          return failed;
        }
      }
      page_pause(page, 600ms);
      return std::nullopt;
    case ActionKind::navigate:
      return navigate_page(session, page, action.url);
    case ActionKind::wait:
      // The field ms has two meanings: without a target it is the length of the pause, 1000 by
      // default; with one it is the longest time to search, 10,000 by default.
      if (!action.target) {
        page_pause(page, std::chrono::milliseconds(action.ms.value_or(1000)));
        return std::nullopt;
      }
      if (auto found = resolve_target(session, page, *action.target,
                                      std::chrono::milliseconds(action.ms.value_or(10'000)));
          !found) {
        return found.error();
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// The test for the helper lets this run on a page that lacks it, such as a document the action has
// just loaded.
void clear_ring(const Page& page) {
  (void)page_eval(page, "window.__zvrec && window.__zvrec.clearRing()");
}

}  // namespace

const core::record::Table& StepOutcome::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StepOutcome::target_css>("targetCss"),
      record::written<&StepOutcome::url>("url"),
  };
  static constexpr record::Table kTable{"StepOutcome", kFields};
  return kTable;
}

// Scrolls before it measures, since scrolling moves the box and a position read earlier would send
// the click elsewhere. Failures of the pointer and pulse scripts are ignored; those of the input
// events are returned.
std::optional<std::string> click_element(const PageSession& session, const Page& page,
                                         const std::string& object_id) {
  if (auto failed =
          failure(element_eval(page, object_id, "window.__zvrec.scrollTo(this, false)"))) {
    return failed;
  }
  auto info = element_info(page, object_id);
  if (!info) {
    return info.error();
  }
  if (!info->visible) {
    return std::string(texts::kTargetHidden);
  }
  // The click lands on the middle of the box: x 100 and w 40 give 120.
  const double x = info->x + info->w * 0.5;
  const double y = info->y + info->h * 0.5;
  const auto glide = session.paced ? 600ms : 0ms;
  const bool mobile = session.layout.mobile();
  (void)page_eval(page, fmt::format("window.__zvrec.cursorTo({},{},{},{})", js_number(x),
                                    js_number(y), glide.count(), mobile ? "true" : "false"));
  // Waits out the glide with 60 ms to spare, so the press does not come before the drawn pointer
  // arrives: 660 ms when paced, 60 ms when not.
  page_pause(page, glide + 60ms);
  const std::string pulse = fmt::format("window.__zvrec.pulse({},{})", js_number(x), js_number(y));
  if (mobile) {
    nlohmann::json point = {{"x", x},       {"y", y},     {"radiusX", 8},
                            {"radiusY", 8}, {"force", 1}, {"id", 1}};
    if (auto failed = failure(
            page_call(page, "Input.dispatchTouchEvent",
                      {{"type", "touchStart"}, {"touchPoints", nlohmann::json::array({point})}}))) {
      return failed;
    }
    page_pause(page, 70ms);
    (void)page_eval(page, pulse);
    // The protocol wants a touchEnd to list no points; the empty array lifts the finger that
    // touchStart put down.
    return failure(page_call(page, "Input.dispatchTouchEvent",
                             {{"type", "touchEnd"}, {"touchPoints", nlohmann::json::array()}}));
  }
  // Moving first lets the page react to the pointer, hover styles and menus included, before the
  // button goes down.
  if (auto failed = failure(page_call(
          page, "Input.dispatchMouseEvent",
          {{"type", "mouseMoved"}, {"x", x}, {"y", y}, {"button", "none"}, {"clickCount", 1}}))) {
    return failed;
  }
  // The buttons field tells which buttons are held, so it is 1 (left) on the press and 0 on the
  // release. Both events carry a clickCount of 1, which the browser needs to make a click of them.
  if (auto failed = failure(page_call(page, "Input.dispatchMouseEvent",
                                      {{"type", "mousePressed"},
                                       {"x", x},
                                       {"y", y},
                                       {"button", "left"},
                                       {"clickCount", 1},
                                       {"buttons", 1}}))) {
    return failed;
  }
  page_pause(page, 70ms);
  (void)page_eval(page, pulse);
  return failure(page_call(page, "Input.dispatchMouseEvent",
                           {{"type", "mouseReleased"},
                            {"x", x},
                            {"y", y},
                            {"button", "left"},
                            {"clickCount", 1},
                            {"buttons", 0}}));
}

std::expected<StepOutcome, std::string> run_step(const PageSession& session, const Page& page,
                                                 const Step& step) {
  if (auto installed = install_page_helper(page); !installed) {
    return std::unexpected(std::move(installed.error()));
  }
  // These readings must come before the action: a load, a refused site or a window that came first
  // would be counted as old and go unnoticed.
  const std::uint64_t started = session.main_frame->loads_started.load();
  const std::uint64_t stopped = session.main_frame->loads_stopped.load();
  const std::size_t blocked_before = session.tally->blocked().size();
  const auto pages_before = page_targets(page);

  StepOutcome outcome;
  std::optional<Marked> marked;
  if (const auto target = marked_target(step)) {
    auto element = resolve_target(session, page, *target, kFindAllowed);
    if (!element) {
      return std::unexpected(std::move(element.error()));
    }
    if (auto failed = failure(element_eval(page, *element, "window.__zvrec.scrollTo(this, a[0])",
                                           nlohmann::json::array({session.paced})))) {
      return std::unexpected(std::move(*failed));
    }
    // Gives the scroll time to come to rest before the box is measured; target_css could otherwise
    // hold a position the element was only passing through.
    page_pause(page, session.paced ? 500ms : 120ms);
    auto info = element_info(page, *element);
    if (!info) {
      return std::unexpected(std::move(info.error()));
    }
    outcome.target_css = RectF{info->x, info->y, info->w, info->h};
    if (auto failed = failure(element_eval(page, *element, "window.__zvrec.ring(this)"))) {
      return std::unexpected(std::move(*failed));
    }
    if (session.paced) {
      page_pause(page, 350ms);
    }
    // The id is moved out of element here, so later code has to take it from marked.
    marked = Marked{*target, std::move(*element)};
  }

  if (auto failed = perform(session, page, step.action, marked)) {
    clear_ring(page);
    const auto blocked = session.tally->blocked();
    if (!blocked.empty()) {
      return std::unexpected(*failed + " · " + offsite_message(blocked.back()));
    }
    return std::unexpected(std::move(*failed));
  }
  const ActionKind kind = step.action.kind;
  // These kinds drop the ring before the page settles, 250 ms later when paced. After the other
  // kinds the ring is not cleared here unless the action fails.
  if (kind == ActionKind::click || kind == ActionKind::fill || kind == ActionKind::press) {
    if (session.paced) {
      page_pause(page, 250ms);
    }
    clear_ring(page);
  }
  // Gives a load set off by the action time to show in loads_started. Without the pause, a click
  // on a link could pass for one that loads nothing.
  page_pause(page, 350ms);
  if (session.main_frame->loads_started.load() > started) {
    // The stop count is the one from before the action, so a load that ended during the pause
    // already shows as a higher count.
    wait_load_settled(session, page, stopped, kStepSettleLimit);
    wait_body_text(session, page);
  } else {
    page_pause(page, 100ms);
  }
  const auto blocked = session.tally->blocked();
  // Compares with the earlier count so that sites refused in former steps do not fail this one:
  // with 2 before and 3 now, the step fails and names the last.
  if (blocked.size() > blocked_before) {
    return std::unexpected(offsite_message(blocked.back()));
  }
  // A window the same-tab script could not keep in the tab (one opened empty, then sent on) is
  // not in the video, and what it would load or send is not the step's: it is closed and the
  // step fails rather than pass as done. The browser makes a window before the script that asks
  // for it goes on, so one opened by the action itself is listed by now.
  if (const auto pages_after = page_targets(page); pages_before && pages_after) {
    // Reached only when both lists could be read; if either is missing, the window check is
    // skipped.
    bool opened = false;
    // Goes through the whole set before failing, so that each new page is told to close and not
    // just the first.
    for (const auto& target_id : *pages_after) {
      if (!pages_before->contains(target_id)) {
        opened = true;
        (void)web::cdp_call(*page.connection, "Target.closeTarget", {{"targetId", target_id}},
                            std::nullopt, kBrowserCallLimit);
      }
    }
    if (opened) {
      return std::unexpected(std::string(texts::kStepOpenedWindow));
    }
  }
  // Read last, so that it is the address after a load the step caused.
  outcome.url = current_page_url(session);
  return outcome;
}

}  // namespace zorvik::screenrec
