// The scene's sound section through the bridge: the AI is told the channel's library and its
// habits, its suggestions open grouped by scene to check, and the chosen ones are placed at the
// density's volume as AI sounds, a library sound keeping its own reference.
import { afterEach, describe, expect, it } from "vitest";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import { uninstallShell } from "../../bridge/testing";
import type { SuggestScene } from "../../lib/board/sfxPlace";
import type { Channel, Clip, DisplayScene, Project } from "../../lib/project/types";
import { clipPlacements } from "../../lib/sound/pacing";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { StoreProvider } from "../../store";
import { byText, click, draw, settle } from "../../ui/testing";
import { SceneSounds, timelineSounds } from "./SceneSounds";

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
});

const scenes: SuggestScene[] = ["s1", "s2"].map((id, i) => ({
  id,
  beat: i === 0 ? "HOOK" : "POINT",
  startSec: i * 4,
  durationSec: 4,
  text: "ราคา 100 บาท",
  words: [
    { text: "ราคา", offset: 0.2, source: "v1", at: i * 4 + 0.2 },
    { text: "100", offset: 1.2, source: "v1", at: i * 4 + 1.2 },
  ],
}));

function installModel(suggestions: object[]) {
  const model = fakeModel([{ suggestions }]);
  const answer = model.shell.answer!;
  model.shell.answer = async (call) => {
    if (call.cmd === "sfx_local_get") return { folders: [], overrides: {}, aiVoice: false };
    if (call.cmd === "sfx_bundled_list")
      return [
        {
          id: "cash-register",
          path: "/app/sfx/cash-register.wav",
          nameTh: "เครื่องคิดเงิน",
          nameEn: "register",
          category: "notify",
          license: "CC0",
          source: "Zorvik",
          durationSec: 1,
        },
      ];
    return answer(call);
  };
  return model;
}

async function drawSounds(clipExtra: Partial<Clip>, channelAudio: object = {}) {
  const backend = { ...memoryBackend(new Map()), projectDir: async () => "/p/one" };
  const store = new ProjectStore({ inShell: false, storage: null, backend });
  await store.start();
  let clip = {
    id: "c1",
    title: "กาแฟ",
    ratios: ["9:16"],
    board: { scenes: [] },
    scenes: [
      { id: "s1", kind: "Hook" },
      { id: "s2", kind: "เนื้อหา" },
    ] as unknown as DisplayScene[],
    ...clipExtra,
  } as unknown as Clip;
  const channel = { ...store.state.channels[0]!, audio: channelAudio } as Channel;
  const project = { id: "p1", title: "p", brief: {}, clips: [clip] } as unknown as Project;
  const ui = () => (
    <StoreProvider store={store}>
      <SceneSounds
        project={project}
        channel={channel}
        clip={clip}
        scene={clip.scenes[0]!}
        sceneNumber={1}
        sceneStart={0}
        sceneLength={4}
        plan={{
          sceneId: "s1",
          outStart: 0,
          outEnd: 4,
          ranges: [{ source: "v1", start: 0, end: 4 }],
        }}
        aiScenes={() => scenes}
        onSeek={() => undefined}
        onClip={(change) => {
          clip = change(clip);
          void drawn.rerender(ui());
        }}
      />
    </StoreProvider>
  );
  const drawn = await draw(ui());
  return { clip: () => clip };
}

describe("the AI's sounds of a scene", () => {
  it("offers the channel's library, groups its picks by scene and places the chosen ones", async () => {
    const model = installModel([
      { scene: "s1", sound: "LIB1", word: "ราคา", reason: "เงินเข้า" },
      { scene: "s2", sound: "coin", word: "100" },
    ]);
    const { clip } = await drawSounds({ finish: { sfxDensity: "normal" } });
    await click(byText(document.body, "button", "ให้ AI ใส่เสียงให้"));
    await settle(10);

    const asked = model.lastUserMessages()[0]!;
    expect(asked).toContain("- lib1 · notify · เครื่องคิดเงิน");
    expect(asked).toContain("- coin: เหรียญ / เงินเข้า (coin)");
    // The channel plays its own whoosh on every cut by default.
    expect(asked).toContain("do not suggest a whoosh or transition sound at a scene start.");

    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.textContent).toContain("เสียงที่ AI แนะนำ");
    const groups = [...dialog.querySelectorAll("fieldset")].map((f) =>
      f.getAttribute("data-scene-id"),
    );
    expect(groups).toEqual(["s1", "s2"]);
    expect(dialog.textContent).toContain("ฉาก 2 เนื้อหา · 1 จุด");
    const second = dialog.querySelector('[data-scene-id="s2"]')!;
    await click(byText(second, "button", "ไม่เลือกฉากนี้"));
    expect(byText(second, "button", "เลือกทั้งฉาก")).toBeTruthy();
    await click(byText(document.body, "button", "ใส่ที่เลือก (1)"));

    const placed = clipPlacements(clip().sfx);
    expect(placed).toHaveLength(1);
    expect(placed[0]).toMatchObject({
      sceneId: "s1",
      ai: true,
      volume: 55,
      anchor: { type: "word", text: "ราคา" },
      ref: { kind: "bundled", id: "cash-register" },
    });
    expect(document.body.textContent).toContain("ใส่เสียงที่ AI แนะนำ 1 จุดแล้ว แก้หรือลบได้ทีละจุด");
  });

  it("reads the channel's density when the clip has none, and says so when nothing fits", async () => {
    installModel([]);
    await drawSounds({}, { sfxDensity: "full" });
    expect(document.body.textContent).toContain("ใส่เสียงตลอดคลิป ฉากละหลายจุดตามคำพูด");
    await click(byText(document.body, "button", "ให้ AI ใส่เสียงให้"));
    await settle(10);
    expect(document.body.textContent).toContain(
      'AI ดูแล้วไม่มีจุดไหนที่ควรใส่เสียงเพิ่ม (ปริมาณ "จัดเต็ม" ปรับได้ด้านบน)',
    );
  });

  it("puts each placed sound on the timeline at its time in its scene", () => {
    const clip = {
      sfx: [
        {
          id: "a",
          sceneId: "s2",
          anchor: { type: "word", source: "v1", at: 21 },
          ref: { kind: "builtin", sound: "coin" },
          volume: 70,
          ai: true,
        },
        {
          id: "b",
          sceneId: "s2",
          anchor: { type: "start" },
          ref: { kind: "builtin", sound: "pop" },
          volume: 70,
        },
      ],
    } as unknown as Clip;
    const plans = [
      { sceneId: "s2", outStart: 4, outEnd: 8, ranges: [{ source: "v1", start: 20, end: 24 }] },
    ];
    expect(timelineSounds(clip, plans)).toEqual({
      s2: [
        { at: 1, ai: true, title: "เหรียญ / เงินเข้า (coin) · 1.0 วิ" },
        { at: 0, ai: false, title: "ป๊อป (pop) · 0.0 วิ" },
      ],
    });
  });
});
