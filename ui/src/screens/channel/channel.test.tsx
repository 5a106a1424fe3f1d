// The channel screens drawn against a store in memory: the AI profile's cutting card, spelling
// rules and template deletion, the style screen's theme presets and line-break rule, and the
// brand-font upload.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router";
import { sampleChannel } from "../../lib/project";
import type { Channel, StructureTemplate } from "../../lib/project/types";
import { memoryBackend, ProjectStore, StoreProvider, useStore } from "../../store";
import { byText, click, draw, type Drawn, settle, typeInto } from "../../ui/testing";
import { uploadBrandFont, withBrandFont } from "./brandFont";
import { ChannelAiScreen, ChannelStyleScreen } from ".";

let store: ProjectStore;
let drawn: Drawn | undefined;

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

const now = () => store.state.channels[0]!;

async function open(channel: Channel, screen: "ai" | "style", route = "/") {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  const Screen = () => {
    const current = useStore().state.channels[0]!;
    return screen === "ai" ? (
      <ChannelAiScreen channel={current} />
    ) : (
      <ChannelStyleScreen channel={current} />
    );
  };
  drawn = await draw(
    <StoreProvider store={store}>
      <MemoryRouter initialEntries={[route]}>
        <Screen />
      </MemoryRouter>
    </StoreProvider>,
  );
  await settle();
  return drawn.container;
}

const card = (root: HTMLElement, id: string) =>
  root.querySelector<HTMLElement>(`[data-card="${id}"]`)!;

describe("cutting rules card", () => {
  it("shows an unknown stored level as level 2 and keeps only tweaks that differ from the level", async () => {
    const base = sampleChannel();
    const root = await open({ ...base, rules: { ...base.rules, cutLevel: 9 } }, "ai");
    const cut = card(root, "cut");
    const levels = cut.querySelectorAll<HTMLInputElement>('input[type="radio"]');
    expect([...levels].map((l) => l.checked)).toEqual([false, true, false, false, false]);
    expect(cut.textContent).toContain("ตัดช่วงเงียบที่ยาวเกิน 0.5 วิ");

    const silence = cut.querySelector<HTMLInputElement>('input[type="number"]')!;
    await act(async () => silence.focus());
    await typeInto(silence, "0.04");
    expect(now().rules.cutTweaks).toBeUndefined();
    await act(async () => silence.blur());
    expect(silence.value).toBe("0.5");

    await act(async () => silence.focus());
    await typeInto(silence, "0.8");
    expect(now().rules.cutTweaks).toEqual({ silenceSec: 0.8 });
    expect(now().rules.silenceThresholdSec).toBe(0.8);
    expect(cut.textContent).toContain("ตัดช่วงเงียบที่ยาวเกิน 0.8 วิ");
    expect(cut.textContent).toContain("ปรับละเอียด · ปรับแล้ว");
    await typeInto(silence, "0.5");
    expect(now().rules.cutTweaks).toBeUndefined();

    await click(levels[3]!);
    expect(now().rules.cutLevel).toBe(4);
    expect(now().rules.silenceThresholdSec).toBe(0.3);
  });
});

describe("spelling rules", () => {
  it("resolves an undecided pair with the word pressed", async () => {
    const base = sampleChannel();
    const root = await open(
      { ...base, profile: { ...base.profile, bannedWords: "เชอ → เฌอ · กาแฟ / กาเฟ่" } },
      "ai",
    );
    const profile = card(root, "profile");
    expect(profile.textContent).toContain("แก้ในซับให้: เชอ → เฌอ");
    expect(profile.textContent).toContain("“กาแฟ / กาเฟ่” ยังไม่รู้ว่าคำไหนถูก");
    await click(byText(profile, "button", "กาเฟ่"));
    expect(now().profile.bannedWords).toBe("เชอ → เฌอ · กาแฟ → กาเฟ่");
    expect(profile.textContent).toContain("แก้ในซับให้: เชอ → เฌอ · กาแฟ → กาเฟ่");
  });
});

describe("voice card", () => {
  it("names a sample voice, writes the chosen voice and toggles dubbing languages", async () => {
    const base = sampleChannel();
    const root = await open({ ...base, voice: { ...base.voice, voiceId: "el-malee" } }, "ai");
    const voice = card(root, "voice");
    expect(voice.textContent).toContain("เสียงเริ่มต้น: Malee");
    await vi.waitFor(() => expect(voice.querySelector('[role="radiogroup"] input')).not.toBeNull());
    await click(byText(voice, "label", "Somchai").querySelector("input")!);
    expect(now().voice).toMatchObject({
      voiceId: "el-somchai",
      voiceName: "Somchai",
      provider: "elevenlabs",
    });
    await click(byText(voice, "button", "ญี่ปุ่น"));
    expect(now().voice.dubLanguages).toEqual([...base.voice.dubLanguages, "ja"]);
    await click(byText(voice, "button", "ญี่ปุ่น"));
    expect(now().voice.dubLanguages).toEqual(base.voice.dubLanguages);
  });
});

describe("structure templates", () => {
  const template = (id: string, name: string): StructureTemplate => ({
    id,
    name,
    approxSec: 30,
    beats: [{ id: `${id}-b`, kind: "hook", label: "HOOK", durationSec: 30 }],
  });

  it("deletes the default after asking, moving the default to the first left", async () => {
    const base = sampleChannel();
    const root = await open(
      {
        ...base,
        structureTemplates: [template("a", "แรก"), template("b", "สอง")],
        defaultTemplateId: "a",
      },
      "ai",
    );
    await click(byText(card(root, "templates"), "strong", "แรก").closest("button")!);
    const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
    await click(byText(dialog, "button", "ลบ"));
    await click(byText(dialog, "button", "ไม่ลบ"));
    expect(now().structureTemplates).toHaveLength(2);
    await click(byText(dialog, "button", "ลบ"));
    await click(byText(dialog, "button", "ยืนยันลบ"));
    expect(now().structureTemplates.map((t) => t.id)).toEqual(["b"]);
    expect(now().defaultTemplateId).toBe("b");
    expect(root.textContent).toContain("ลบเทมเพลต แรก แล้ว");

    await click(byText(card(root, "templates"), "strong", "สอง").closest("button")!);
    const last = document.querySelector<HTMLElement>('[role="dialog"]')!;
    const remove = byText(last, "button", "ลบ") as HTMLButtonElement;
    expect(remove.disabled).toBe(true);
    expect(remove.title).toBe("ต้องมีอย่างน้อย 1 เทมเพลต");
  });
});

describe("look cards", () => {
  it("a theme preset replaces the subtitle fields it defines and keeps the others", async () => {
    const base = sampleChannel();
    const subtitle = { ...base.style.subtitle, size: 100, position: "top", color: "#00FF00" };
    const root = await open(
      { ...base, style: { ...base.style, subtitle } },
      "style",
      "/?section=text",
    );
    await click(byText(card(root, "theme"), "span", "Corporate").closest("button")!);
    expect(now().style.theme).toBe("corporate");
    expect(now().style.subtitle).toMatchObject({
      size: 100,
      position: "top",
      font: "Prompt",
      color: "#FFFFFF",
      outline: "box",
      emphasis: "none",
    });
    expect(root.textContent).toContain("คืนค่าตอนเปิดหน้า");
  });

  it("with line break by word the single-line switch is on and cannot be changed", async () => {
    const base = sampleChannel();
    const root = await open(base, "style", "/?section=text");
    const sub = card(root, "subtitle");
    await click(byText(sub, "button", "ทีละคำ"));
    const single = byText(sub, "label", "บรรทัดเดียว").querySelector("input")!;
    expect(single.checked).toBe(true);
    expect(single.disabled).toBe(true);
    await click(byText(sub, "button", "วลีสั้น"));
    expect(single.disabled).toBe(false);
    expect(single.checked).toBe(now().style.subtitle.singleLine === true);
  });
});

describe("brand font upload", () => {
  it("refuses another file type, keeps a font that does not load out, and chooses a good one", async () => {
    const picked = (file: string, path?: string) => async () => ({
      file,
      ...(path ? { path } : {}),
    });
    const refused = await uploadBrandFont({
      pick: async () => {
        throw new Error("รองรับเฉพาะไฟล์ฟอนต์ .ttf .otf .woff .woff2");
      },
    });
    expect(refused).toEqual({ ok: false, notice: "รองรับเฉพาะไฟล์ฟอนต์ .ttf .otf .woff .woff2" });
    const broken = await uploadBrandFont({
      pick: picked("เสีย.ttf", "/f/เสีย.ttf"),
      register: async () => "missing",
    });
    expect(broken).toEqual({ ok: false, notice: "ไฟล์นี้ใช้เป็นฟอนต์ไม่ได้ ลองไฟล์ .ttf หรือ .otf อื่น" });
    expect(await uploadBrandFont({ pick: async () => null })).toBeNull();

    const registered: string[] = [];
    const good = await uploadBrandFont({
      pick: picked("Brand Sans.otf", "/f/Brand Sans.otf"),
      register: async (font) => {
        registered.push(font.id);
        return "ready";
      },
    });
    if (!good?.ok) throw new Error("expected an upload");
    expect(good.notice).toBe("เพิ่มฟอนต์ Brand Sans แล้ว");
    expect(registered).toEqual([good.font]);
    expect(good.font).toBe(`brand:${good.entry.id}`);
    expect(good.entry).toMatchObject({
      name: "Brand Sans",
      fileName: "Brand Sans.otf",
      path: "/f/Brand Sans.otf",
    });
    const style = withBrandFont(sampleChannel().style, good, "hook");
    expect(style.brandFonts).toEqual([good.entry]);
    expect(style.hook).toMatchObject({ font: good.font, weight: 700 });

    const session = await uploadBrandFont({
      pick: picked("Mine.ttf"),
      register: async () => "ready",
    });
    expect(session?.notice).toBe("เพิ่มฟอนต์ Mine แล้ว (เปิดในเบราว์เซอร์ ใช้ได้เฉพาะรอบนี้)");
  });
});
