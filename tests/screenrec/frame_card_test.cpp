// The device frame card's page: where the desktop window and the phone are drawn, the host
// written as a script literal that cannot end the script, and the colours that reach it.
#include "screenrec/frame_card.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::screenrec {
namespace {

// Matches exact text, so spacing and statement order inside one piece count, while separate calls
// say nothing about which piece comes first.
bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(FrameCard, TheDesktopWindowIsDrawnAroundTheScreen) {
  const std::string html =
      frame_card_html(record_layout(LayoutKind::desktop), "#112233", "#aabbcc", "shop.example");
  EXPECT_TRUE(has(html, "<canvas id=\"c\" width=\"1920\" height=\"1080\"></canvas>")) << html;
  EXPECT_TRUE(has(html, "const W=1920,H=1080,HOST=\"shop.example\";"));
  EXPECT_TRUE(has(html, "html,body{margin:0;background:transparent;overflow:hidden}"));
  EXPECT_TRUE(has(html,
                  "g.createLinearGradient(0,0,W,H);bg.addColorStop(0,'#112233');"
                  "bg.addColorStop(1,'#aabbcc')"));
  // The window spans x 192 to 1728 and y 36 to 940. Its bar is 40 high, so the dots and the
  // address box share the centre line y = 56 (43 + 26 / 2) and the page area starts at 76.
  EXPECT_TRUE(has(html, "rr(192,36,1536,904,14);g.fillStyle='#f3f4f6'"));
  EXPECT_TRUE(has(html, "g.fillRect(192,75,1536,1)"));
  EXPECT_TRUE(has(html, "g.arc(214,56,6,0,Math.PI*2);g.fillStyle='#ff5f57'"));
  EXPECT_TRUE(has(html, "g.arc(234,56,6,0,Math.PI*2);g.fillStyle='#febc2e'"));
  EXPECT_TRUE(has(html, "g.arc(254,56,6,0,Math.PI*2);g.fillStyle='#28c840'"));
  EXPECT_TRUE(has(html, "rr(288,43,768,26,13);g.fillStyle='#ffffff'"));
  EXPECT_TRUE(has(html, "g.fillText(HOST,304,56.5)"));
  // The page area has square top corners and bottom corners of the window's radius 14: 1728 - 14 =
  // 1714, 940 - 14 = 926, 192 + 14 = 206. The composite mode has to return to source-over, or
  // later drawing would go on using the previous one.
  EXPECT_TRUE(has(html,
                  "g.moveTo(192,76);g.lineTo(1728,76);g.lineTo(1728,926);"
                  "g.quadraticCurveTo(1728,940,1714,940);g.lineTo(206,940);"
                  "g.quadraticCurveTo(192,940,192,926);g.closePath();g.fill();"
                  "g.globalCompositeOperation='source-over'"));
  // The title is the script's last statement, so it reads 'ready' only once the drawing calls
  // before it have run.
  EXPECT_TRUE(html.ends_with("document.title='ready';\n</script></body></html>\n"));
}

TEST(FrameCard, ThePhoneIsDrawnWithItsOuterRadius) {
  const std::string html = frame_card_html(record_layout(LayoutKind::mobile), kDefaultBgFrom,
                                           kDefaultBgTo, "m.shop.example");
  EXPECT_TRUE(has(html, "width=\"1080\" height=\"1920\""));
  EXPECT_TRUE(has(html, "g.createLinearGradient(0,0,0,H)"));
  // A 16 pixel rim surrounds the 640×1386 screen: 640 + 2 * 16 = 672, 1386 + 2 * 16 = 1418, and
  // radius 56 + 16 = 72 keeps the curves concentric. The outline sits one pixel further in, hence
  // radius 71.
  EXPECT_TRUE(has(html, "rr(204,164,672,1418,72);g.fillStyle='#16191f'"));
  EXPECT_TRUE(has(html, "rr(205,165,670,1416,71);g.strokeStyle='rgba(255,255,255,.12)'"));
  EXPECT_TRUE(has(html, "g.globalCompositeOperation='destination-out';rr(220,180,640,1386,56)"));
}

TEST(FrameCard, TheHostIsAJsonLiteralThatCannotCloseTheScript) {
  const RecordLayout& desktop = record_layout(LayoutKind::desktop);
  EXPECT_TRUE(has(frame_card_html(desktop, "#000000", "#000000", ""), "HOST=\"\";"));
  const std::string html = frame_card_html(desktop, "#000000", "#000000", "a\"</script><script>x");
  // Escaping `<` alone is enough, since an HTML parser needs it to see an end tag; `>` stays as it
  // is.
  EXPECT_TRUE(has(html, R"(HOST="a\"\u003c/script>\u003cscript>x";)")) << html;
  EXPECT_FALSE(has(html, "</script><script>"));
  // The byte 0xff never occurs in valid UTF-8, and such a host ends up as the empty literal.
  EXPECT_TRUE(has(frame_card_html(desktop, "#000000", "#000000", "\xff"), "HOST=\"\";"));
}

// Letter case is kept, but shorthand, a missing `#`, a non-hex digit or a trailing space falls
// back to the default.
TEST(FrameCard, OnlySixDigitColoursAreUsed) {
  const struct {
    std::optional<std::string> given;
    std::string used;
  } cases[] = {
      {"#a1b2c3", "#a1b2c3"},  {"#A1B2C3", "#A1B2C3"},   {std::nullopt, "#2563EB"},
      {"a1b2c3", "#2563EB"},   {"#abc", "#2563EB"},      {"#a1b2g3", "#2563EB"},
      {"#a1b2c3 ", "#2563EB"}, {"#a1b2c');", "#2563EB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(color_or_default(c.given, kDefaultBgFrom), c.used) << c.given.value_or("(none)");
  }
  // A colour that is not one never reaches the script.
  EXPECT_TRUE(
      has(frame_card_html(record_layout(LayoutKind::desktop), "');alert(1);('", "#0F172A", "h"),
          "bg.addColorStop(0,'#2563EB')"));
}

}  // namespace
}  // namespace zorvik::screenrec
