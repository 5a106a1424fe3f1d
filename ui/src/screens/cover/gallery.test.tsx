// The channel's cover style panel through the real store: the gallery's search, the channel's
// templates (renamed, copied, deleted), a template file imported with its dropped pieces told,
// and the colour choices; the thumbnail queue that draws each tile once.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { StoreProvider, useStore } from "../../store";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { writeTemplateFile } from "../../lib/cover/saved";
import { templateFromPreset, titleTemplate } from "../../lib/cover/templates";
import { byText, click, draw, settle, typeInto, type Drawn } from "../../ui/testing";
import { ChannelCoverPanel } from "./ChannelCoverPanel";
import { aiPickedStyle, COVER_COLOURS, coverColourChoices } from "./rules";
import { matchPresets } from "./CoverGallery";
import { cachedThumb, queueThumb, rememberThumb } from "./thumbs";

let store: ProjectStore | undefined;
let drawn: Drawn | undefined;
const flashes: string[] = [];

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store?.stop();
  store = undefined;
  flashes.length = 0;
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

function Panel() {
  const api = useStore();
  const channel = api.channelById(api.state.activeChannelId)!;
  return <ChannelCoverPanel channel={channel} flash={(t) => flashes.push(t)} />;
}

async function mount(style: Record<string, unknown> = {}) {
  store = new ProjectStore({ inShell: false, storage: null, backend: memoryBackend(new Map()) });
  await store.start();
  store.updateChannel(store.state.activeChannelId, (c) => ({
    ...c,
    style: { ...c.style, ...style },
  }));
  drawn = await draw(
    <StoreProvider store={store}>
      <Panel />
    </StoreProvider>,
  );
  await settle();
}

const style = () => store!.channelById(store!.state.activeChannelId)!.style;
const body = () => document.body;
const button = (text: string) => byText(body(), "button", text);

const saved = (id: string, name: string) => ({
  id,
  name,
  template: templateFromPreset("news"),
  createdAt: 1,
  updatedAt: 1,
});

async function importText(text: string) {
  const input = body().querySelector<HTMLInputElement>(
    'input[type=file][aria-label="นำเข้าแม่แบบ"]',
  )!;
  Object.defineProperty(input, "files", {
    value: [new File([text], "t.json")],
    configurable: true,
  });
  await act(async () => {
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await settle();
}

describe("the gallery", () => {
  it("imports a template file, telling how many pieces it could not read", async () => {
    await mount();
    await click(button("เลือกแบบปก (29 แบบ)"));
    await importText("{ not json");
    expect(flashes.at(-1)).toBe("ไฟล์นี้ไม่ใช่ JSON — เลือกไฟล์แม่แบบปกที่ส่งออกจาก Zorvik");
    const file = JSON.parse(writeTemplateFile("ปกข่าว", templateFromPreset("news")));
    file.template.layers = [
      { kind: "emoji", char: "🔥", place: { x: 0.5, y: 0.5, w: 0.2, h: 0.2, rot: 0 } },
      { kind: "blob" },
    ];
    await importText(JSON.stringify(file));
    expect(flashes.at(-1)).toBe("นำเข้า “ปกข่าว” แล้ว (ข้ามชิ้นที่อ่านไม่ได้ 1 ชิ้น)");
    const list = style().coverTemplates as { name: string; template: unknown }[];
    expect(list.map((t) => t.name)).toEqual(["ปกข่าว"]);
    expect(titleTemplate(list[0]!.template)?.layers).toHaveLength(1);
  });

  it("renames (a blank name changes nothing), copies and deletes the channel's templates", async () => {
    await mount({ coverTemplates: [saved("T1", "ข่าวเช้า"), saved("T2", "สรุปงาน")] });
    await click(button("เลือกแบบปก (29 แบบ)"));
    expect(body().textContent).toContain("29 แบบ + แม่แบบของช่อง 2");
    const names = () => (style().coverTemplates as { name: string }[]).map((t) => t.name);

    await click(body().querySelector('[aria-label="เปลี่ยนชื่อ “ข่าวเช้า”"]')!);
    await typeInto(body().querySelector<HTMLInputElement>('[aria-label="ชื่อแม่แบบใหม่"]')!, "   ");
    await click(button("ตกลง"));
    expect(names()).toEqual(["ข่าวเช้า", "สรุปงาน"]);
    await click(body().querySelector('[aria-label="เปลี่ยนชื่อ “ข่าวเช้า”"]')!);
    await typeInto(body().querySelector<HTMLInputElement>('[aria-label="ชื่อแม่แบบใหม่"]')!, "ข่าวค่ำ");
    await click(button("ตกลง"));
    expect(names()).toEqual(["ข่าวค่ำ", "สรุปงาน"]);

    await click(body().querySelector('[aria-label="ทำสำเนา “ข่าวค่ำ”"]')!);
    expect(names()).toEqual(["ข่าวค่ำ", "ข่าวค่ำ (สำเนา)", "สรุปงาน"]);

    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await click(body().querySelector('[aria-label="ลบแม่แบบ “สรุปงาน”"]')!);
    // The question goes through the page's fake back end, whose answers load with its first call.
    await vi.waitFor(() => expect(confirm).toHaveBeenCalledWith("ลบแม่แบบ “สรุปงาน”?"));
    await settle();
    expect(names()).toHaveLength(3);
    confirm.mockReturnValue(true);
    await click(body().querySelector('[aria-label="ลบแม่แบบ “สรุปงาน”"]')!);
    await settle();
    expect(names()).toEqual(["ข่าวค่ำ", "ข่าวค่ำ (สำเนา)"]);
  });

  it("searches presets by label, description and id, and templates by name", async () => {
    expect(matchPresets("NEWS")).toEqual(expect.arrayContaining(["news", "technews"]));
    expect(matchPresets("สติกเกอร์")).toContain("sticker");
    await mount({ coverTemplates: [saved("T1", "ข่าวเช้า"), saved("T2", "สรุปงาน")] });
    await click(button("เลือกแบบปก (29 แบบ)"));
    await typeInto(
      body().querySelector<HTMLInputElement>('[aria-label="ค้นหาแบบ เช่น ข่าว, สติกเกอร์"]')!,
      "ข่าว",
    );
    const templates = body().querySelector('[aria-label="แม่แบบของช่อง"]')!;
    expect(templates.textContent).toContain("ข่าวเช้า");
    expect(templates.textContent).not.toContain("สรุปงาน");
    expect(body().textContent).not.toContain("หัวข้อด้านบน");
  });

  it("switches a style that was off back on when its own template is picked again", async () => {
    const off = { ...templateFromPreset("news"), enabled: false, durationSec: 4.5 };
    await mount({ cover: off });
    await click(button("เลือกแบบปก (29 แบบ)"));
    await click(body().querySelector('[aria-label="กล่องดำตัวเหลือง (ข่าว)"]')!.closest("button")!);
    expect(titleTemplate(style().cover)).toMatchObject({ enabled: true, durationSec: 4.5 });
  });
});

describe("a confirmed brand kit", () => {
  const kit = {
    confirmedAt: 1,
    colors: [
      { hex: "#0F766E", role: "primary" },
      { hex: "#F59E0B", role: "accent" },
    ],
    fonts: { heading: "Prompt", headingWeight: 800 },
  };

  it("is checked against the cover, fixed by its button, and put on a picked template", async () => {
    const cover = { ...templateFromPreset("talk"), accentColor: "#E11D48" };
    await mount({ cover, brandKit: kit });
    const check = body()
      .querySelector('[aria-label^="ตรวจตาม CI"]')!
      .textContent!.replace(/\s+/g, " ");
    expect(check).toContain("สีคำเด่น: #E11D48 → ใน CI ใกล้สุด #F59E0B");
    expect(check).toContain("ฟอนต์บรรทัด 1: Kanit → ใน CI ใกล้สุด Prompt");
    await click(button("ใช้สีและฟอนต์จาก CI"));
    expect(titleTemplate(style().cover)).toMatchObject({ accentColor: "#F59E0B" });
    expect(titleTemplate(style().cover)!.line1.font).toBe("Prompt");
    expect(body().textContent).toContain("ตรงตาม CI");

    await click(button("เปลี่ยนแบบปก (29 แบบ)"));
    await click(body().querySelector('[aria-label="กล่องดำตัวเหลือง (ข่าว)"]')!.closest("button")!);
    const picked = titleTemplate(style().cover)!;
    expect([picked.preset, picked.line1.font, picked.accentColor]).toEqual([
      "news",
      "Prompt",
      "#F59E0B",
    ]);
  });
});

describe("colours and the AI's pick", () => {
  it("offers a confirmed kit's colours first, then two defaults it lacks", () => {
    const kit = {
      confirmedAt: 1,
      colors: [
        { hex: "#E11D48", role: "primary", name: "แดงแบรนด์" },
        { hex: "#FFFFFF", role: "neutral" },
      ],
    };
    // White is the kit's own already, so the two defaults after it are yellow and red.
    expect(coverColourChoices(kit).map((c) => c.name)).toEqual([
      "แดงแบรนด์",
      "#FFFFFF",
      "เหลือง",
      "แดง",
    ]);
    expect(coverColourChoices({ ...kit, confirmedAt: undefined })).toEqual(COVER_COLOURS);
  });

  it("keeps the style's time on screen and hold when the AI picks another template", () => {
    const channel = { style: { brand: { color: "#2563EB" } } } as never;
    const before = { ...templateFromPreset("talk"), durationSec: 4, holdHookScene: true };
    expect(aiPickedStyle(channel, before, "bignum")).toMatchObject({
      preset: "bignum",
      durationSec: 4,
      holdHookScene: true,
    });
    expect(aiPickedStyle(channel, undefined, "vs").durationSec).toBe(3);
  });
});

describe("thumbnails", () => {
  it("draws each tile once, one at a time, and keeps at most 300", async () => {
    let running = 0;
    let most = 0;
    const drawn: string[] = [];
    const draw = (name: string) => async () => {
      running++;
      most = Math.max(most, running);
      await new Promise((r) => setTimeout(r, 1));
      running--;
      drawn.push(name);
      return `data:${name}`;
    };
    const all = await Promise.all([
      queueThumb("k-a", draw("a")),
      queueThumb("k-b", draw("b")),
      queueThumb("k-a", draw("a again")),
    ]);
    expect(all).toEqual(["data:a", "data:b", "data:a"]);
    expect(drawn).toEqual(["a", "b"]);
    expect(most).toBe(1);
    for (let i = 0; i < 300; i++) rememberThumb(`fill-${i}`, "x");
    expect(cachedThumb("k-a")).toBeUndefined();
    expect(cachedThumb("fill-299")).toBe("x");
  });
});
