// @vitest-environment node
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import * as hb from "harfbuzzjs";
import subsetFont from "subset-font";
import { describe, expect, it } from "vitest";
import { EMOJI_FILE, emojiRange } from "./shipped";

// Whether a code point lies in a CSS unicode-range.
function inRange(range: string, char: string): boolean {
  const code = char.codePointAt(0)!;
  return range.split(", ").some((part) => {
    const [from, to = from] = part.slice(2).split("-");
    return code >= parseInt(from!, 16) && code <= parseInt(to!, 16);
  });
}

describe("the emoji face's families", () => {
  it.each([
    // char, in the family for emoji alone, in the family of text
    ["🔥", true, true],
    ["✨", true, true],
    ["💸", true, true],
    ["\u200D", true, true],
    ["\uFE0F", true, true],
    ["▶", true, false],
    ["⚠", true, false],
    ["❤", true, false],
    ["1", true, false],
    ["ก", false, false],
    ["a", false, false],
    [" ", false, false],
  ])("%s: alone %s, in text %s", (char, alone, inText) => {
    expect(inRange(emojiRange(false), char)).toBe(alone);
    expect(inRange(emojiRange(true), char)).toBe(inText);
  });

  it("the face draws every emoji the page offers", async () => {
    // The pop-up picker's groups, the cover designer's emoji and the interface's own.
    const offered =
      "💰💸🤑💵🪙🛒⏰⏳📅⚠️🚨❗🛑✅❌👍👎💡🧠✨🎯🔥💥⭐🏆🚀⚡📈📉📊🚗✈️🏠🤖💻📱😱😂😍🤯❤️👀" +
      "👉🎉";
    const require = createRequire(import.meta.url);
    const file = readFileSync(require.resolve(EMOJI_FILE));
    const font = new hb.Font(
      new hb.Face(new hb.Blob(await subsetFont(file, offered, { targetFormat: "truetype" }))),
    );
    const missing = [...new Intl.Segmenter().segment(offered)]
      .map(({ segment }) => segment)
      .filter((emoji) => {
        const buffer = new hb.Buffer();
        buffer.addText(emoji);
        buffer.guessSegmentProperties();
        hb.shape(font, buffer);
        return buffer.getGlyphInfos().some((glyph) => glyph.codepoint === 0);
      });
    expect(missing).toEqual([]);
  });
});
