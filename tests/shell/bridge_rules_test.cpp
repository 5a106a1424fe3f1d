// The bridge's rules that need no window: who receives an event, which plug-in commands the
// page may call, which addresses it may open, and the JSON forms the page reads.
#include "shell/bridge_script.hpp"
#include "shell/drag_payload.hpp"
#include "shell/event_router.hpp"
#include "shell/plugin_permissions.hpp"
#include "shell/url_scope.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::shell {
namespace {

// Four subscriptions on two events, with handlers 7 to 10 telling the deliveries apart. An empty
// target listens for any window, a labelled one for that window. The id that listen returns is
// what the page sees in the payload and what unlisten takes.
TEST(EventRouter, DeliversByNameAndTargetInSubscriptionOrder) {
  EventRouter router;
  const auto progress = router.listen("media://progress", {}, 7);
  const auto drag_main =
      router.listen("zorvik://drag-drop", {EventTarget::Kind::any_label, "main"}, 8);
  router.listen("zorvik://drag-drop", {EventTarget::Kind::any_label, "help"}, 9);
  const auto drag_any = router.listen("zorvik://drag-drop", {}, 10);

  const auto to_all = router.deliveries("media://progress", std::nullopt, R"({"pct":5})");
  ASSERT_EQ(to_all.size(), 1u);
  EXPECT_EQ(to_all[0].handler, 7u);
  // Both sides are parsed before comparing, so the order of keys and the spacing in the payload do
  // not matter.
  EXPECT_EQ(nlohmann::json::parse(to_all[0].payload_json),
            nlohmann::json::parse(R"({"event":"media://progress","id":)" +
                                  std::to_string(progress) + R"(,"payload":{"pct":5}})"));

  // Sent to the main window: its own subscribers and those of any target.
  const auto to_main = router.deliveries("zorvik://drag-drop", "main", "null");
  // Handler 9 listens for "help" and is left out, and the other two arrive in the order they
  // subscribed.
  ASSERT_EQ(to_main.size(), 2u);
  EXPECT_EQ(to_main[0].handler, 8u);
  EXPECT_EQ(to_main[1].handler, 10u);
  EXPECT_EQ(nlohmann::json::parse(to_main[0].payload_json)["id"], drag_main);
  // Sent to everyone: every subscriber of the name.
  EXPECT_EQ(router.deliveries("zorvik://drag-drop", std::nullopt, "null").size(), 3u);

  // With handler 10 gone, "main" is left with handler 8 alone. The next call pairs a real id with
  // the wrong event, and both counts of 1 below show that it removed neither subscription.
  router.unlisten("zorvik://drag-drop", drag_any);
  router.unlisten("media://progress", drag_main);  // another event's id: ignored
  EXPECT_EQ(router.deliveries("zorvik://drag-drop", "main", "null").size(), 1u);
  EXPECT_EQ(router.deliveries("media://progress", std::nullopt, "null").size(), 1u);
  EXPECT_TRUE(router.deliveries("storage-move-progress", std::nullopt, "null").empty());
}

TEST(EventRouter, EventNames) {
  EXPECT_TRUE(is_valid_event_name("media://progress"));
  EXPECT_TRUE(is_valid_event_name("storage-move-progress"));
  EXPECT_TRUE(is_valid_event_name("a_b:c/d-e"));
  EXPECT_FALSE(is_valid_event_name(""));
  EXPECT_FALSE(is_valid_event_name("bad name"));
  // A name that would close a quoted string and start a script statement. The quote, parentheses
  // and semicolons are outside the accepted characters.
  EXPECT_FALSE(is_valid_event_name("x\");alert(1);//"));
}

// Parsing and granting are separate steps: the refused names in the table parse well and are then
// turned down by the grant. Grants are per command, not per plug-in, so "process" may restart but
// not exit and "opener" may open a URL but not a path.
TEST(PluginPermissions, TheGrantOfTheMainWindow) {
  struct Case {
    std::string_view name;
    bool granted;
  };
  const Case cases[] = {
      {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},
      {"plugin:app|version", true},
      {"plugin:dialog|open", true},
      {"plugin:dialog|save", true},
      {"plugin:dialog|message", true},
      {"plugin:opener|open_url", true},
      {"plugin:updater|check", true},
      {"plugin:updater|download_and_install", true},
      {"plugin:process|restart", true},
      {"plugin:resources|close", true},
      {"plugin:window|inner_size", true},
      {"plugin:window|set_title", false},
      {"plugin:window|set_size", false},
      {"plugin:process|exit", false},
      {"plugin:opener|open_path", false},
      {"plugin:opener|reveal_item_in_dir", false},
      {"plugin:fs|read_file", false},
      {"plugin:shell|execute", false},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_plugin_command(c.name);
    ASSERT_TRUE(parsed.has_value()) << c.name;
    EXPECT_EQ(plugin_command_granted(parsed->plugin, parsed->command), c.granted) << c.name;
  }
  EXPECT_EQ(plugin_not_allowed_text("window", "set_title"), "plugin:window|set_title not allowed");
  // Malformed names yield no value. The prefix must be lowercase "plugin:", the bar must be there,
  // and neither half may be empty.
  for (const auto bad : {"media_probe", "plugin:", "plugin:event", "plugin:|listen",
                         "plugin:event|", "Plugin:event|listen"}) {
    EXPECT_FALSE(parse_plugin_command(bad).has_value()) << bad;
  }
}

TEST(UrlScope, OnlyHttpsAddressesOfTheScope) {
  const auto scope = default_opener_scope();
  // Pins the number of entries, so adding or removing an address in the scope needs a deliberate
  // change here.
  EXPECT_EQ(scope.size(), 23u);
  struct Case {
    std::string_view url;
    bool allowed;
  };
  // The host is compared without regard to case and as a whole, so a longer name that starts with
  // an allowed one is refused. A fixed path such as "/apikey" also matches as a whole: a query
  // after it is fine, but "/apikeys" is another page. A port, a user name or a ".." segment is
  // refused even where the host is allowed.
  const Case cases[] = {
      {"https://nodejs.org/en/download", true},
      {"https://NODEJS.org/", true},
      {"https://nodejs.org", true},
      {"https://www.pexels.com/api/", true},
      {"https://aistudio.google.com/apikey", true},
      {"https://aistudio.google.com/apikey?hl=th", true},
      {"https://aistudio.google.com/apikeys", false},
      {"https://zorvik.app/help/start", true},
      {"https://zorvik.app/chat", true},
      {"https://zorvik.app/admin", false},
      {"http://nodejs.org/", false},
      {"https://nodejs.org:8443/", false},
      {"https://nodejs.org.evil.example/", false},
      {"https://evil.example/?https://nodejs.org/", false},
      {"https://user@nodejs.org/", false},
      {"https://zorvik.app/help/../admin", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url_in_scope(c.url, scope), c.allowed) << c.url;
  }
}

TEST(BridgeScript, CallbackAndChannelForms) {
  // The second argument goes into the script as it is, so it must already be valid JSON;
  // callback_script adds no quoting.
  EXPECT_EQ(callback_script(12, R"({"a":1})"),
            R"(window.__ZORVIK_INTERNALS__.runCallback(12,{"a":1});)");
  EXPECT_EQ(channel_message_json(0, R"("hi")"), R"({"index":0,"message":"hi"})");
  EXPECT_EQ(channel_end_json(-1), R"({"end":-1})");
  EXPECT_EQ(channel_end_json(4), R"({"end":4})");
  // Labels reach the script as JSON strings, whatever they hold.
  const auto script = internals_script("ma\"in", "main");
  // The quote inside the label arrives escaped, so it cannot end the string early. The next check
  // makes sure that the template's placeholder was replaced.
  EXPECT_NE(script.find(R"("ma\"in")"), std::string::npos);
  EXPECT_EQ(script.find("@WINDOW@"), std::string::npos);
}

// The media origin is added to img-src and media-src, the two directives that list the asset
// scheme. default-src and connect-src keep their sources, so the new origin opens nothing else. An
// empty origin returns the policy unchanged.
TEST(BridgeScript, MediaOriginJoinsTheAssetSchemeInThePolicy) {
  const std::string policy =
      "default-src 'self'; img-src 'self' data: asset: asset://localhost; "
      "media-src 'self' asset: asset://localhost; connect-src 'self' ipc: ipc://localhost";
  EXPECT_EQ(policy_with_media_origin(policy, "http://127.0.0.1:4321"),
            "default-src 'self'; img-src 'self' data: asset: asset://localhost "
            "http://127.0.0.1:4321; media-src 'self' asset: asset://localhost "
            "http://127.0.0.1:4321; connect-src 'self' ipc: ipc://localhost");
  EXPECT_EQ(policy_with_media_origin(policy, ""), policy);
}

TEST(DragPayload, PathsAndPhysicalPosition) {
  // The list uses CRLF line ends. Comment lines and addresses that are not files are skipped, and
  // percent escapes are decoded as UTF-8 bytes, so "%20" becomes a space and the second path gets
  // its Thai name back.
  const auto paths = paths_from_uri_list(
      "# a comment\r\nfile:///home/user/clip%20one.mp4\r\nhttps://example.com/x.mp4\r\n"
      "file:///tmp/%E0%B8%84%E0%B8%A5%E0%B8%B4%E0%B8%9B.mov\r\n");
  EXPECT_EQ(paths, (std::vector<std::string>{"/home/user/clip one.mp4", "/tmp/คลิป.mov"}));
  // Positions are multiplied by the scale and rounded: 10.4 * 2.0 = 20.8 gives 21, where
  // truncating would give 20.
  EXPECT_EQ(
      nlohmann::json::parse(drag_payload(&paths, 10.4, 20, 2.0)),
      nlohmann::json::parse(
          R"({"paths":["/home/user/clip one.mp4","/tmp/คลิป.mov"],"position":{"x":21,"y":40}})"));
  // Without a path list the "paths" key is left out altogether, not sent as null or as an empty
  // array.
  EXPECT_EQ(drag_payload(nullptr, 3, 4, 1.0), R"({"position":{"x":3,"y":4}})");
}

}  // namespace
}  // namespace zorvik::shell
