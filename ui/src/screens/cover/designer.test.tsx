// The cover designer on the page: pieces added and selected, the stage's keys, a drag that undoes
// as one step, an upload kept small, and the three ways out (file, channel template, the style).
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { CoverLayer } from "../../lib/cover/layers";
import { readTemplateFile } from "../../lib/cover/saved";
import { templateFromPreset, type TitleTemplate } from "../../lib/cover/templates";
import { byText, click, draw, press, settle, type Drawn } from "../../ui/testing";
import CoverDesigner, { type CoverDesignerProps, type SavedEntry } from "./CoverDesigner";
import { dragRotation, encodeUpload, layerLabel, mascotLabel, uploadSize } from "./designer";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  document.body.innerHTML = "";
});

interface Seen {
  applied: TitleTemplate[];
  saved: SavedEntry[];
  files: { name: string; text: string }[];
}

async function open(extra: Partial<CoverDesignerProps> = {}) {
  const seen: Seen = { applied: [], saved: [], files: [] };
  drawn = await draw(
    <CoverDesigner
      open
      onClose={() => undefined}
      template={templateFromPreset("talk")}
      onApply={(t) => seen.applied.push(t)}
      onSaveTemplate={(entry) => {
        seen.saved.push(entry);
        return entry.id ?? "T-new";
      }}
      channelName="ช่องทดสอบ"
      brandFonts={[]}
      pictures={{
        logo: { path: "/brand/logo.png" },
        mascots: [{ name: "น้องหมีสีน้ำตาลตัวใหญ่มาก ๆ", path: "/m.png" }],
      }}
      deps={{
        download: (name, text) => seen.files.push({ name, text }),
        thumbnail: async () => "data:image/jpeg;base64,AA",
        readUpload: async () => "data:image/png;base64,iVBOR",
        pickUpload: async () => new Blob(["x"]),
      }}
      {...extra}
    />,
  );
  return seen;
}

const body = () => document.body;
const stage = () => body().querySelector<HTMLElement>('[aria-label="พื้นที่ออกแบบปก"]')!;
const layerNames = () =>
  [...body().querySelectorAll(".cd-layers .cd-layer-name")].map((b) => b.textContent);
const button = (text: string) => byText(body(), "button", text);

async function pointer(target: Element, type: string, x: number, y: number) {
  await act(async () => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y }));
  });
}

describe("adding pieces", () => {
  it("lists the pieces top first, selects each new one and offers the channel's pictures", async () => {
    const seen = await open();
    expect(body().textContent).toContain("ยังไม่มีชิ้นงาน");
    await click(button("+ ข้อความ"));
    await click(button("+ หัวข้อของคลิป"));
    await click(button("+ อีโมจิ"));
    expect(layerNames()).toEqual(["🔥 อีโมจิ", "หัวข้อของคลิป", "พิมพ์ข้อความ"]);
    expect(body().querySelector(".cd-layers [aria-current=true]")?.textContent).toContain("🔥");
    // A mascot's button carries its name cut to 16 characters, whole letters: the 16th, "ต",
    // goes with the vowel that follows it.
    const mascot = mascotLabel("น้องหมีสีน้ำตาลตัวใหญ่มาก ๆ");
    expect(mascot).toBe("น้องหมีสีน้ำตาล");
    expect(button(`+ ${mascot}`)).toBeTruthy();
    await click(button("+ โลโก้ช่อง"));
    await click(button("+ อัปโหลดรูป"));
    await settle();
    await click(button("ใช้แบบนี้กับช่อง"));
    const pictures = seen.applied[0]!.layers!.filter((l) => l.kind === "image");
    expect(pictures.map((l) => [l.role, l.path ?? l.src])).toEqual([
      ["logo", "/brand/logo.png"],
      ["upload", "data:image/png;base64,iVBOR"],
    ]);
  });

  it("keeps an uploaded picture within 900 px and stores a large one as JPEG", () => {
    expect(uploadSize(4000, 3000)).toEqual({ width: 900, height: 675 });
    expect(uploadSize(600, 400)).toEqual({ width: 600, height: 400 });
    const asked: string[] = [];
    const big = encodeUpload((type) => {
      asked.push(type);
      return type === "image/png" ? "x".repeat(1_500_001) : "data:image/jpeg;base64,AA";
    });
    expect(asked).toEqual(["image/png", "image/jpeg"]);
    expect(big).toBe("data:image/jpeg;base64,AA");
  });
});

describe("the stage", () => {
  it("removes, duplicates and nudges the selection by key, and undoes and redoes", async () => {
    const seen = await open();
    await click(button("+ กล่อง"));
    await press(stage(), "ArrowRight");
    await press(stage(), "ArrowDown", { shiftKey: true });
    await press(stage(), "d", { ctrlKey: true });
    expect(layerNames()).toEqual(["รูปทรง", "รูปทรง"]);
    await press(stage(), "Delete");
    expect(layerNames()).toEqual(["รูปทรง"]);
    await press(stage(), "z", { ctrlKey: true });
    expect(layerNames()).toHaveLength(2);
    await press(stage(), "z", { ctrlKey: true, shiftKey: true });
    expect(layerNames()).toHaveLength(1);
    await click(button("ใช้แบบนี้กับช่อง"));
    const box = seen.applied[0]!.layers![0]!;
    expect(box.place.x).toBeCloseTo(0.505, 3);
    expect(box.place.y).toBeCloseTo(0.55, 3);
    expect(seen.applied[0]!.enabled).toBe(true);
  });

  it("makes one undo step of a whole drag, and moves a pinned piece on its own size only", async () => {
    const seen = await open();
    await click(button("+ กล่อง"));
    const canvas = stage().querySelector("canvas")!;
    // The box sits at the frame's centre (270, 480 on the 540 × 960 stage).
    await pointer(canvas, "pointerdown", 270, 480);
    for (const x of [280, 300, 320]) await pointer(canvas, "pointermove", x, 480);
    await pointer(canvas, "pointerup", 320, 480);
    await click(button("ใช้แบบนี้กับช่อง"));
    expect(seen.applied[0]!.layers![0]!.place.x).toBeCloseTo(320 / 540, 2);
    await click(button("เลิกทำ"));
    await click(button("ใช้แบบนี้กับช่อง"));
    expect(seen.applied[1]!.layers![0]!.place.x).toBe(0.5);

    await click(
      byText(body(), "label", "ตำแหน่งเฉพาะขนาด 9:16 (ไม่ตามขนาดอื่น)").querySelector("input")!,
    );
    await press(stage(), "ArrowLeft", { shiftKey: true });
    await click(button("ใช้แบบนี้กับช่อง"));
    const pinned = seen.applied[2]!.layers![0]!;
    expect(pinned.place.x).toBe(0.5);
    expect(pinned.at?.["9x16"]?.x).toBeCloseTo(0.45, 3);
  });

  it("snaps a turn near 45° and otherwise keeps the whole degree", () => {
    // Straight up from the centre is 0°; the pointer's angle plus 90° is the turn.
    expect(dragRotation(0, 0, 0, -10)).toBe(0);
    expect(dragRotation(0, 0, 10, -10.7)).toBe(45);
    expect(dragRotation(0, 0, 10, -5)).toBe(63);
  });
});

describe("leaving the designer", () => {
  it("exports a template file that reads back, and saves into the edited template's place", async () => {
    const seen = await open({ name: "ปก/ข่าว:ด่วน", templateId: "T1" });
    await click(button("+ ลูกศร"));
    await click(button("ส่งออกไฟล์แม่แบบ"));
    expect(seen.files[0]!.name).toBe("ปก_ข่าว_ด่วน.zorvik-cover.json");
    const read = readTemplateFile(seen.files[0]!.text);
    expect(read.ok && read.template.layers?.map((l: CoverLayer) => l.kind)).toEqual(["arrow"]);

    await click(button("บันทึกเป็นแม่แบบของช่อง"));
    await settle();
    expect(seen.saved[0]).toMatchObject({
      id: "T1",
      name: "ปก/ข่าว:ด่วน",
      thumb: "data:image/jpeg;base64,AA",
    });
    expect(body().textContent).toContain("บันทึก “ปก/ข่าว:ด่วน” เป็นแม่แบบของช่องแล้ว");
  });

  it("names layers by their own name, their text, or where their text comes from", () => {
    const text = (extra: object) =>
      ({ kind: "text", source: "custom", text: "", ...extra }) as unknown as CoverLayer;
    expect(layerLabel(text({ text: "ลดราคา" }))).toBe("ลดราคา");
    expect(layerLabel(text({ source: "line2" }))).toBe("บรรทัด 2 ของคลิป");
    expect(layerLabel(text({ name: "ชื่อ", text: "x" }))).toBe("ชื่อ");
    expect(layerLabel({ kind: "arrow" } as CoverLayer)).toBe("ลูกศร");
    // A layer template's piece stored under its old id-like name.
    expect(layerLabel({ kind: "shape", id: "nbBar", name: "nbBar" } as CoverLayer)).toBe("แถบชื่อ");
    expect(layerLabel({ kind: "shape", id: "L1", name: "nbBar" } as CoverLayer)).toBe("nbBar");
  });
});
