// Explore sessions and page sessions on real Chromium against the loopback fixture site.
#include "screenrec/explore.hpp"

#include "core/scoped_temp_folder.hpp"
#include "screenrec/fixture_site.hpp"
#include "screenrec/page_session.hpp"
#include "screenrec/step.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

namespace zorvik::screenrec {
namespace {

using testing::FixtureSite;
using testing::ScopedFixtureRouting;
using zorvik::testing::ScopedTempFolder;

// Member order matters: routing_ is built from site_, so site_ has to exist first and is destroyed
// after it. The constructor body runs once all members exist, so temp_ already has its folder when
// XDG_DATA_HOME is pointed into it, and the tests leave the user's own data folder alone.
class ExploreTest : public ::testing::Test {
 protected:
  ExploreTest() : routing_(site_) { ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1); }

  Step step(const std::string& json) {
    auto decoded = decode_step(nlohmann::json::parse(json));
    // EXPECT is used because ASSERT needs a function returning void. A step that does not decode
    // is recorded as a failure, and the test goes on with an empty Step.
    EXPECT_TRUE(decoded) << decoded.error();
    return decoded ? *decoded : Step{};
  }

  // Counts the POSTs that reached the site. Writes answered inside the browser do not show up
  // here; the snapshot's echoed_writes counts those.
  std::size_t posts() const {
    std::size_t count = 0;
    for (const auto& request : site_.requests()) {
      count += request.method == "POST" ? 1 : 0;
    }
    return count;
  }

  ScopedTempFolder temp_;
  FixtureSite site_;
  ScopedFixtureRouting routing_;
};

// One session is carried through the whole test, so the steps build on each other: echoed_writes
// and blocked_offsite accumulate, and each step starts on the page the previous one left. Moving a
// step changes the numbers expected after it.
TEST_F(ExploreTest, AFormPageIsReadStepByStepInRehearsal) {
  auto opened = explore_open({"main_01", FixtureSite::url("/#top"), LayoutKind::desktop, {}});
  ASSERT_TRUE(opened) << opened.error().message;
  const std::string id = opened->session_id;
  EXPECT_TRUE(id.starts_with("explore-"));
  const PageSnapshot& first = opened->snapshot;
  // The session was opened at /#top, but the snapshot's address comes without the fragment.
  EXPECT_EQ(first.url, "http://shop.example/");
  EXPECT_EQ(first.title, "Shop form");
  // Elements are listed one to a line as role, quoted name and attributes. The newline inside the
  // expected text therefore also checks that nothing follows on that line.
  EXPECT_NE(first.text.find("heading \"Shop\" level=1\n"), std::string::npos) << first.text;
  EXPECT_NE(first.text.find("textbox \"Name\"\n"), std::string::npos) << first.text;
  EXPECT_NE(first.text.find("button \"Save\"\n"), std::string::npos) << first.text;

  // Typing, then the script POST: echoed, never sent.
  auto filled = explore_act(id, step(R"({"action":{"type":"fill","target":{"role":"textbox",)"
                                     R"("name":"Name"},"value":"ส้มโอ"}})"));
  ASSERT_TRUE(filled);
  EXPECT_TRUE(filled->ok) << filled->error.value_or("");
  // outcome and target_css are both optional, so both are checked before the width is read.
  ASSERT_TRUE(filled->outcome && filled->outcome->target_css);
  EXPECT_GT(filled->outcome->target_css->w, 0);
  auto saved = explore_act(id, step(R"({"action":{"type":"click","target":{"role":"button",)"
                                    R"("name":"Save"}}})"));
  ASSERT_TRUE(saved && saved->ok) << (saved ? saved->error.value_or("") : saved.error().message);
  auto after_save = explore_snapshot(id);
  ASSERT_TRUE(after_save);
  // The page shows the typed name inside the reply to its own POST, so the script received an
  // answer although the site got no request.
  EXPECT_NE(after_save->text.find("saved zorvik-rehearsal ส้มโอ"), std::string::npos)
      << after_save->text;
  EXPECT_EQ(after_save->echoed_writes, 1U);
  // The form submit is stopped with no content: the page stays, nothing reaches the site.
  auto sent = explore_act(id, step(R"({"action":{"type":"click","target":{"text":"Send"}}})"));
  ASSERT_TRUE(sent && sent->ok) << (sent ? sent->error.value_or("") : sent.error().message);
  EXPECT_EQ(posts(), 0U);
  // The count runs over the whole session: one write from Save and one from this form give 2.
  EXPECT_EQ(sent->snapshot->echoed_writes, 2U);

  // A drop-down list and a missing option.
  auto size = explore_act(id, step(R"({"action":{"type":"fill","target":{"role":"combobox",)"
                                   R"("name":"Size"},"value":"large"}})"));
  ASSERT_TRUE(size && size->ok) << (size ? size->error.value_or("") : size.error().message);
  // The step asked for large, and the snapshot shows the option as Large.
  EXPECT_NE(size->snapshot->text.find("value=\"Large\""), std::string::npos)
      << size->snapshot->text;
  auto missing = explore_act(id, step(R"({"action":{"type":"fill","target":{"role":"combobox",)"
                                      R"("name":"Size"},"value":"Huge"}})"));
  // A step that was carried out and failed still comes back as a result, with ok false and a
  // message. The outer error is kept for requests that are not run, such as the ftp address
  // further down.
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->error, "ไม่มีตัวเลือก \"Huge\" ในรายการ");

  // A WebSocket in the page throws.
  auto socket =
      explore_act(id, step(R"({"action":{"type":"click","target":{"text":"Open socket"}}})"));
  ASSERT_TRUE(socket && socket->ok);
  EXPECT_NE(socket->snapshot->text.find("SecurityError: WebSocket ถูกปิดในโหมดทดลอง"),
            std::string::npos)
      << socket->snapshot->text;

  // An element that shows up late is found on a later attempt.
  auto late = explore_act(id, step(R"({"action":{"type":"wait","target":{"text":"Late offer"}}})"));
  ASSERT_TRUE(late && late->ok) << (late ? late->error.value_or("") : late.error().message);

  // An off-site link is stopped and listed once; a second try stops at the same origin.
  auto offsite = explore_act(id, step(R"({"action":{"type":"click","target":{"role":"link",)"
                                      R"("name":"Partner"}}})"));
  ASSERT_TRUE(offsite);
  EXPECT_FALSE(offsite->ok);
  EXPECT_EQ(offsite->error, offsite_message("https://partner.example"));
  auto again = explore_act(id, step(R"({"action":{"type":"click","target":{"role":"link",)"
                                    R"("name":"Partner"}}})"));
  // The repeated click passes without leaving the page, so ok alone does not show that a link was
  // followed; the snapshot's url does.
  ASSERT_TRUE(again && again->ok);
  EXPECT_EQ(again->snapshot->blocked_offsite, std::vector<std::string>{"https://partner.example"});
  EXPECT_EQ(again->snapshot->url, "http://shop.example/");

  // A link with target _blank opens in the same tab.
  auto next = explore_act(id, step(R"({"action":{"type":"click","target":{"text":"Next page"}}})"));
  ASSERT_TRUE(next && next->ok) << (next ? next->error.value_or("") : next.error().message);
  EXPECT_EQ(next->outcome->url, "http://shop.example/next");

  auto navigate =
      explore_act(id, step(R"({"action":{"type":"navigate","url":"https://other.example/"}})"));
  ASSERT_TRUE(navigate);
  // A failed action while origins were stopped before names the last of them too.
  EXPECT_EQ(navigate->error, offsite_message("https://other.example") + " · " +
                                 offsite_message("https://partner.example"));

  auto refused = explore_act(id, step(R"({"action":{"type":"navigate","url":"ftp://x/"}})"));
  // Unlike the https address above, which is tried as a step and stopped, an ftp address is
  // rejected as a request, so there is no step result to read.
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "invalid_request");

  auto shot = explore_screenshot(id);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(shot->starts_with("data:image/jpeg;base64,/9j/"));

  close_explore_session(id);
  // The id is of no use after the close, and asking for a snapshot gives an error instead of
  // opening the browser again.
  auto gone = explore_snapshot(id);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "หน้าต่างสำรวจเว็บถูกปิดไปแล้ว เริ่มใหม่อีกครั้ง");
}

TEST_F(ExploreTest, FormsAndLinksAimedAtNewWindowsStayInTheTab) {
  auto opened = explore_open({"main_01", FixtureSite::url("/forms"), LayoutKind::desktop, {}});
  ASSERT_TRUE(opened) << opened.error().message;
  const std::string id = opened->session_id;
  // Returns to the form page between cases; the relative address is resolved against the session's
  // site. An ASSERT in a lambda leaves just the lambda, so a failed return is recorded while the
  // test carries on.
  const auto back = [&] {
    auto went = explore_act(id, step(R"({"action":{"type":"navigate","url":"/forms"}})"));
    ASSERT_TRUE(went && went->ok) << (went ? went->error.value_or("") : went.error().message);
  };
  // The text is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
  const auto click = [&](const std::string& text) {
    return explore_act(id,
                       step(R"({"action":{"type":"click","target":{"text":")" + text + R"("}}})"));
  };

  // The POST is answered here: the page stays and the site gets nothing.
  auto ordered = click("Send order");
  ASSERT_TRUE(ordered && ordered->ok)
      << (ordered ? ordered->error.value_or("") : ordered.error().message);
  EXPECT_EQ(ordered->outcome->url, "http://shop.example/forms");
  EXPECT_EQ(ordered->snapshot->echoed_writes, 1U);
  EXPECT_EQ(posts(), 0U);

  // Pairs the text to click with the address where the tab must end up. For example, Ask has to
  // bring the tab itself to /search?q=formtarget rather than open a second window.
  struct Case {
    const char* text;
    const char* url;
  };
  const Case cases[] = {
      {"Search", "http://shop.example/search?q=mango"},
      {"Ask", "http://shop.example/search?q=formtarget"},
      {"Quick search", "http://shop.example/search?q=scripted"},
      {"Base search", "http://shop.example/search?q=base"},
      {"Base link", "http://shop.example/next"},
  };
  for (const auto& c : cases) {
    // A case that passes leaves the tab on another page, where the next text would not be found.
    back();
    auto sent = click(c.text);
    ASSERT_TRUE(sent && sent->ok) << c.text << ": "
                                  << (sent ? sent->error.value_or("") : sent.error().message);
    EXPECT_EQ(sent->outcome->url, c.url) << c.text;
  }

  // A form aimed at a frame of the page loads there; the tab stays.
  back();
  auto framed = click("Frame search");
  ASSERT_TRUE(framed && framed->ok)
      << (framed ? framed->error.value_or("") : framed.error().message);
  EXPECT_EQ(framed->outcome->url, "http://shop.example/forms");
  // The outcome gives the tab's address, which does not change for a load inside a frame, so the
  // site's own record of requests is what shows that the search arrived.
  EXPECT_TRUE(site_.wait_for("/search?q=framed"));

  // A window opened empty and sent on is not followed: the step says so rather than passing.
  back();
  auto blank = click("Empty window");
  ASSERT_TRUE(blank);
  // Passing here would let a recording continue on the old page while the content had moved to a
  // window it does not follow.
  EXPECT_FALSE(blank->ok);
  EXPECT_EQ(blank->error, "ขั้นนี้เปิดหน้าต่างใหม่ ซึ่งการอัดตามไปไม่ได้ ให้เปิดลิงก์นั้นด้วยขั้น \"เปิดหน้า\" แทน");
  close_explore_session(id);
}

// The page ends a rehearsal without waiting for the close, then opens the channel's browser
// again (to record): the new browser waits for the old one to let go of the profile.
TEST_F(ExploreTest, AChannelsBrowserOpensOnceAClosingOneHasLetGoOfTheProfile) {
  auto first = explore_open({"main_01", FixtureSite::url("/"), LayoutKind::desktop, {}});
  ASSERT_TRUE(first) << first.error().message;
  const std::string id = first->session_id;
  // A step under way holds the session, so its close is still going on when the next opening
  // comes.
  auto stepping = std::async(std::launch::async, [&] {
    return explore_act(id, step(R"({"action":{"type":"wait","ms":3000}})"));
  });
  // The close runs on its own thread because it has to wait for the step. Futures from std::async
  // wait in their destructors, so even when an ASSERT leaves the test early, both threads finish
  // before the id they captured by reference goes away.
  auto closing = std::async(std::launch::async, [&] { close_explore_session(id); });
  // The session leaves the list before its close is complete. Waiting for that moment makes sure
  // the close has begun, so the next opening meets a browser that is on its way out rather than an
  // active session.
  while (explore_session_listed_for_testing(id)) {
    std::this_thread::yield();
  }
  auto second = explore_open({"main_01", FixtureSite::url("/next"), LayoutKind::desktop, {}});
  ASSERT_TRUE(second) << second.error().code << " " << second.error().message;
  EXPECT_EQ(second->snapshot.url, "http://shop.example/next");
  // Collects the first close before the second session is closed, so no work on the old browser is
  // left running.
  closing.get();
  (void)stepping.get();
  close_explore_session(second->session_id);
}

// Sessions are tied to the channel key, not to the layout: a desktop session for main ends the
// mobile one. The other channel at the end has a different key, so there it is the age of 16
// minutes that closes the session.
TEST_F(ExploreTest, ASecondSessionOfAChannelClosesTheFirst) {
  auto first = explore_open({"main", FixtureSite::url("/next"), LayoutKind::mobile, {}});
  ASSERT_TRUE(first) << first.error().message;
  auto second = explore_open({"main", FixtureSite::url("/next"), LayoutKind::desktop, {}});
  ASSERT_TRUE(second) << second.error().message;
  auto old = explore_snapshot(first->session_id);
  ASSERT_FALSE(old);
  EXPECT_STREQ(old.error().code, "session_closed");
  // An idle session is closed by the next open of any channel.
  age_explore_session_for_testing(second->session_id, std::chrono::seconds(16 * 60));
  auto other = explore_open({"other", FixtureSite::url("/next"), LayoutKind::desktop, {}});
  ASSERT_TRUE(other) << other.error().message;
  // The aged session is gone while the one just opened still answers, so the cleanup did not take
  // the new session with it.
  EXPECT_FALSE(explore_snapshot(second->session_id));
  EXPECT_TRUE(explore_snapshot(other->session_id));
  close_explore_session(other->session_id);
}

TEST_F(ExploreTest, OpeningRefusesWhatTheGuardRefuses) {
  // A loopback address is refused with url_refused even though the fixture site itself runs on
  // loopback: the tests reach that site through its host name and the routing.
  auto local = explore_open({"main", "http://127.0.0.1/", LayoutKind::desktop, {}});
  ASSERT_FALSE(local);
  EXPECT_STREQ(local.error().code, "url_refused");
  // The address is acceptable in this case, so the refusal comes from the channel key alone.
  auto bad_key = explore_open({"../..", FixtureSite::url("/"), LayoutKind::desktop, {}});
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error().message, "รหัสช่องไม่ถูกต้อง");
}

// Works on a page session directly, because pacing is set in PageSessionRequest and the
// explore_open calls here pass no such option. The guard's result supplies both the start address
// and the scope, so it has to be checked before the request is filled in.
TEST_F(ExploreTest, APacedFillTypesSixtyCharactersOneByOneThenTheRest) {
  const auto browser = web::find_browser();
  ASSERT_TRUE(browser);
  auto start = url_guard_check(FixtureSite::url("/"));
  ASSERT_TRUE(start) << start.error().message;
  PageSessionRequest request;
  request.scope = build_site_scope(start->url, {}, false);
  request.start = *start;
  request.layout = record_layout(LayoutKind::desktop);
  request.browser_path = browser->path;
  // The profile lies inside the temporary folder, apart from the ones that explore_open uses for
  // channels.
  request.profile_dir = temp_.path() / "paced";
  request.paced = true;
  auto session = open_page_session(request);
  ASSERT_TRUE(session) << session.error();
  const std::string value(100, 'x');
  auto typed = run_step(
      **session, (*session)->page(),
      step(R"({"action":{"type":"fill","target":{"role":"textbox","name":"Name"},"value":")" +
           value + "\"}}"));
  ASSERT_TRUE(typed) << typed.error();
  const auto count = page_eval((*session)->page(), "document.getElementById('count').textContent");
  ASSERT_TRUE(count);
  // The value has 100 characters: 60 typed singly and the remaining 40 entered together make 61
  // inputs. Typing everything singly would give 100, and one plain fill would give 1.
  EXPECT_EQ(*count, "61");
  const auto field = page_eval((*session)->page(), "document.getElementById('name').value");
  // The count alone would not show a lost or doubled character where typing hands over to the bulk
  // entry, so the whole value is compared too.
  EXPECT_EQ(*field, value);
  // This session was not opened through explore_open, so there is no id to close it by and the
  // browser is closed directly.
  web::close_browser(*(*session)->browser);
}

}  // namespace
}  // namespace zorvik::screenrec
