// The cold-open line and switch over a stored board: the quoted sentence and where it came from,
// and the message when the search finds no sentence that fits.
import { afterEach, describe, expect, it } from "vitest";
import type { CutTools } from "../../lib/cut/tools";
import { replanClip } from "../../lib/cut/replan";
import { talk, transcript } from "../../lib/cut/testFixtures";
import type { PlanSpeech } from "../../lib/cut/types";
import { buildPhrases } from "../../lib/thai";
import type { Channel, Clip, DisplayScene, Project } from "../../lib/project/types";
import { byText, click, draw, type Drawn, settle } from "../../ui/testing";
import { ColdOpenSection, TightnessSection } from "./ClipTools";

const shown = (id: string, text: string) => ({ id, text }) as DisplayScene;
function clipWith(coldText: string, coldOf: string): Clip {
  return {
    id: "c",
    storyOptionId: "a",
    title: "t",
    ratios: ["9:16"],
    topUp: { coldOpen: true },
    scenes: [shown("cold", coldText), shown("s1", "หนึ่ง"), shown("s2", "สอง")],
    board: {
      scenes: [
        { id: "cold", beat: "HOOK", keepPhraseIds: ["v#3"], coldOpenOf: coldOf },
        { id: "s1", beat: "HOOK", keepPhraseIds: ["v#1"] },
        { id: "s2", beat: "POINT", keepPhraseIds: ["v#2", "v#3"] },
      ],
      plans: [{ sceneId: "cold", ranges: [], outStart: 0, outEnd: 2.46 }],
      totalSec: 20,
      warnings: [],
    },
  } as unknown as Clip;
}

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

function tools(found: boolean, calls: unknown[][]): CutTools {
  return {
    setColdOpen: async (...args: unknown[]) => {
      calls.push(args);
      return found;
    },
  } as unknown as CutTools;
}
const project = { id: "p", override: {} } as unknown as Project;
const channel = {} as Channel;

describe("cold open", () => {
  it("quotes the sentence cut at 60 characters, its length and its scene", async () => {
    const long = "ก".repeat(61);
    drawn = await draw(
      <ColdOpenSection
        project={project}
        channel={channel}
        clip={clipWith(long, "s2")}
        tools={tools(true, [])}
        busy={false}
      />,
    );
    const line = drawn.container.querySelector(".sb-cold__line")!.textContent!;
    expect(line).toContain(`“${"ก".repeat(59)}…”`);
    expect(line).toContain("(2.5 วิ) · จากฉาก 3");
    expect(drawn.container.textContent).toContain("เฉพาะคลิปนี้");
    const options = [...drawn.container.querySelectorAll("option")].map((o) => o.textContent);
    expect(options).toEqual(["ฉาก 3 (ตอนนี้) — เปลี่ยนเป็น…", "ฉาก 2 · HOOK", "ฉาก 3 · POINT"]);
  });

  it("says the original scene is gone, and names a failed search in the chosen scene", async () => {
    const calls: unknown[][] = [];
    drawn = await draw(
      <ColdOpenSection
        project={project}
        channel={channel}
        clip={clipWith("สั้น", "gone")}
        tools={tools(false, calls)}
        busy={false}
      />,
    );
    const root = drawn.container;
    expect(root.querySelector(".sb-cold__line")!.textContent).toContain(" · ฉากเดิมถูกลบแล้ว");
    const select = root.querySelector("select")!;
    select.value = "s1";
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await settle();
    expect(calls).toEqual([["p", "c", true, "s1"]]);
    expect(root.querySelector('[role="alert"]')!.textContent).toBe(
      "ไม่เจอประโยคในฉากนี้ที่สั้นพอ (ไม่เกิน 6 วิ) พูดจบในตัว และไม่ได้ยินซ้ำเร็วเกินไป — ลองเลือกฉากอื่น",
    );
    await click(byText(root, "label", "ยกประโยค Hook มาเปิดคลิป").querySelector("input")!);
    expect(calls.at(-1)).toEqual(["p", "c", false, undefined]);
  });
});

describe("tightness section", () => {
  it("at level 5 asks the AI trim for the length in the field, starting from the last target", async () => {
    const calls: unknown[][] = [];
    const cut = {
      set: async (...args: unknown[]) => void calls.push(["set", ...args]),
      trim: async (...args: unknown[]) => void calls.push(["trim", ...args]),
      smooth: async (...args: unknown[]) => void calls.push(["smooth", ...args]),
    } as unknown as CutTools;
    const clip = {
      ...clipWith("x", "s1"),
      tightness: { level: 5, trim: { targetSec: 45, dropped: [{}, {}], reply: "ตัดส่วนซ้ำ", at: 1 } },
    } as Clip;
    drawn = await draw(
      <TightnessSection project={project} channel={channel} clip={clip} tools={cut} busy={false} />,
    );
    const root = drawn.container;
    // The section's heading names the control once; the levels' own label is not drawn again.
    expect(root.textContent!.split("ระดับความกระชับ")).toHaveLength(2);
    expect(root.querySelector('[role="radiogroup"]')!.getAttribute("aria-label")).toBe(
      "ระดับความกระชับ",
    );
    expect(root.textContent).toContain("ตัดส่วนซ้ำ · ตอนนี้ยาว 20 วิ (ตั้งไว้ 45 วิ) · ตัด 2 ประโยค");
    const field = root.querySelector<HTMLInputElement>('.sb-tight__trim input[type="number"]')!;
    expect(field.value).toBe("45");
    await click(byText(root, "button", "ให้ AI เลือกใหม่"));
    await click(byText(root, "button", "ให้ AI ช่วยตัดให้ลื่น"));
    expect(calls).toEqual([
      ["trim", "p", "c", 45],
      ["smooth", "p", "c"],
    ]);
    // The channel's level (2) with a trim still held keeps the record at level 2.
    await click(byText(root, "button", "ใช้ค่าของช่อง (กระชับ)"));
    expect(calls.at(-1)).toEqual([
      "set",
      "p",
      "c",
      { level: 2, trim: clip.tightness!.trim },
      'ตั้งระดับความกระชับ "กระชับ"',
    ]);
  });
});

describe("AI smoothing", () => {
  // A planned board over real words: with "แบบ" heard there is one spot; without, none.
  function planned(words: string[][]) {
    const spoken = talk(words);
    const speech: PlanSpeech = {
      transcripts: { v1: transcript(spoken, spoken.at(-1)!.end + 1) },
      phrases: buildPhrases(spoken, "v1"),
    };
    const clip = {
      id: "c",
      storyOptionId: "a",
      title: "t",
      ratios: ["9:16"],
      scenes: [],
      tightness: { level: 3 },
      board: {
        scenes: speech.phrases.map((p, i) => ({
          id: `s${i}`,
          beat: "POINT",
          keepPhraseIds: [p.id],
        })),
      },
    } as unknown as Clip;
    return { clip: replanClip(clip, { ...speech, channel }), speech };
  }

  it.each([
    [
      "finds the context spots and lets the AI look",
      [["ร้าน", "นี้", "แบบ", "อร่อย"]],
      "พบ 1 จุดที่ต้องดูบริบท",
      false,
    ],
    ["with none found there is nothing to ask", [["ร้าน", "นี้", "อร่อย"]], "พบ 0 จุดที่ต้องดูบริบท", true],
  ])("%s", async (_, words, line, disabled) => {
    const { clip, speech } = planned(words);
    drawn = await draw(
      <TightnessSection
        project={project}
        channel={channel}
        clip={clip}
        tools={{} as CutTools}
        busy={false}
        speech={speech}
      />,
    );
    expect(drawn.container.textContent).toContain(line);
    expect(byText(drawn.container, "button", "ให้ AI ช่วยตัดให้ลื่น").hasAttribute("disabled")).toBe(
      disabled,
    );
  });
});
