// @vitest-environment node
// What the page stores or sends of a text typed or written at its limit: the field's value goes
// on through later code (a scene's beat and kind, the AI's guidance, a tool result, a post's
// title), and each of those keeps whole characters within the limit. A text ending on its last
// place in an emoji is kept whole; one whose Thai marks run past the limit loses the whole letter.
import { describe, expect, it } from "vitest";
import { resultContent, MAX_RESULT } from "./agent/loop";
import { beatChoice, newSceneOf } from "./lib/board/addScene";
import { addScene } from "./lib/cut/edits";
import type { Clip } from "./lib/project/types";
import {
  postTitle,
  tiktokCaption,
  youtubeDescription,
  youtubeTitle,
  YOUTUBE_TITLE_MAX,
} from "./lib/social/publish";
import { graphemes, hasLoneSurrogate } from "./lib/thai/graphemes";
import { dialogRequest, guidanceOf, MAX_GUIDANCE } from "./screens/board/animationDialogRules";

const boardClip = {
  id: "c1",
  title: "คลิป",
  ratios: ["9:16"],
  scenes: [],
  board: { scenes: [], plans: [], totalSec: 0, warnings: [] },
} as unknown as Clip;

/** The beat a typed beat becomes once the scene is added to the board, and the scene's kind. */
function addedBeat(typed: string): string {
  const wanted = newSceneOf(undefined, typed, [], { clipId: "v1", start: 0, end: 2 });
  const { clip, sceneId } = addScene(boardClip, wanted, [], 0);
  const scene = clip.board!.scenes.find((s) => s.id === sceneId)!;
  return `${scene.beat}|${scene.kind}`;
}

const k = (n: number) => "ก".repeat(n);

describe("a text at its limit, as stored and sent", () => {
  it.each([
    ["a typed beat, stored with its scene", 40, addedBeat, (kept: string) => `${kept}|point`],
    ["the AI's beat name", 40, (t: string) => beatChoice(t).typed, (kept: string) => kept],
    ["the animation guidance sent", MAX_GUIDANCE, guidanceOf, (kept: string) => kept],
    [
      "the guidance in the AI request",
      MAX_GUIDANCE,
      (t: string) =>
        dialogRequest(
          { sceneId: "s1", durationSec: 3, ratio: "9:16" } as never,
          "/p",
          {
            guidance: t,
            pictures: [],
            canSee: false,
            free: false,
            noTheme: false,
            pattern: "",
          } as never,
          [],
        ).guidance ?? "",
      (kept: string) => kept,
    ],
    ["a tool result read by the agent", MAX_RESULT, resultContent, null],
    ["a YouTube title", YOUTUBE_TITLE_MAX, (t: string) => youtubeTitle({ title: t }), null],
  ] as const)("%s", (_name, limit, stored, expected) => {
    // An emoji on the last place: it fits, and it is kept whole (a UTF-16 cut kept half of it).
    const emoji = k(limit - 1) + "😀";
    const shown = stored(emoji);
    expect(hasLoneSurrogate(shown)).toBe(false);
    if (expected) expect(shown).toBe(expected(emoji));
    else expect(shown.startsWith(emoji)).toBe(true);
    // "ที่" from the last place: the letter and its marks go together.
    const marks = k(limit - 1) + "ที่";
    const cut = stored(marks);
    expect(hasLoneSurrogate(cut)).toBe(false);
    if (expected) expect(cut).toBe(expected(k(limit - 1)));
    else expect(cut.startsWith(k(limit - 1)) && !cut.startsWith(k(limit - 1) + "ท")).toBe(true);
    // A text an earlier cut left with half an emoji is repaired, never passed on.
    expect(hasLoneSurrogate(stored(k(limit - 2) + "😀".slice(0, 1)))).toBe(false);
  });

  it("cuts a post's title by whole characters before its mark", () => {
    const title = postTitle("", k(58) + "👨‍👩‍👧" + k(5));
    expect(title).toBe(`${k(58)}…`);
    expect(graphemes(title).at(-2)).toBe("ก");
  });

  // Limits a service counts in its own unit: UTF-16 units (TikTok) and UTF-8 bytes (YouTube).
  it.each([
    ["a TikTok caption, a mark past the limit", tiktokCaption, k(2198) + "ที่", k(2198)],
    ["a TikTok caption, a family past it", tiktokCaption, k(2195) + "👨‍👩‍👧", k(2195)],
    [
      "a YouTube description (3 bytes a letter)",
      youtubeDescription,
      "#Shorts " + k(1663) + "ที่",
      "#Shorts " + k(1663),
    ],
  ])("cuts %s between whole characters", (_name, cut, text, expected) => {
    expect(cut(text)).toBe(expected);
  });
});
