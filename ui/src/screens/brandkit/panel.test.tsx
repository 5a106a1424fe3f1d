// The brand kit section through the real store in a plain browser: what only the app can do is
// said so, pasted CI text is read, reviewed and confirmed into the kit and the channel's look,
// and a confirmed kit's editor applies colour changes to the look while rule edits only store.
import { afterEach, describe, expect, it } from "vitest";
import { StoreProvider, useStore } from "../../store";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import type { BrandKit } from "../../lib/brandkit/kit";
import type { ChannelStyle } from "../../lib/project/types";
import { byText, click, draw, settle, type Drawn } from "../../ui/testing";
import BrandKitPanel from "./BrandKitPanel";

let store: ProjectStore | undefined;
let drawn: Drawn | undefined;

afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  await store?.stop();
  store = undefined;
  document.body.innerHTML = "";
});

function Panel() {
  const api = useStore();
  return <BrandKitPanel channel={api.channelById(api.state.activeChannelId)!} />;
}

async function mount(change: (style: ChannelStyle) => Partial<ChannelStyle> = () => ({})) {
  store = new ProjectStore({ inShell: false, storage: null, backend: memoryBackend(new Map()) });
  await store.start();
  store.updateChannel(store.state.activeChannelId, (c) => ({
    ...c,
    style: { ...c.style, ...change(c.style) },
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
const button = (text: string) => byText(body(), "button", text) as HTMLButtonElement;

async function typeArea(area: HTMLTextAreaElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
  setter.call(area, value);
  area.dispatchEvent(new Event("input", { bubbles: true }));
  await settle();
}

async function blurWith(input: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = input instanceof HTMLTextAreaElement ? HTMLTextAreaElement : HTMLInputElement;
  Object.getOwnPropertyDescriptor(proto.prototype, "value")!.set!.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.focus();
  input.blur();
  input.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  await settle();
}

describe("outside the app", () => {
  it("reads pasted CI text into a review and confirms it into the kit and the look", async () => {
    await mount();
    expect(body().textContent).toContain("ยังไม่ได้ตั้ง");
    expect(
      body().querySelector<HTMLInputElement>('[aria-label="ลิงก์เว็บไซต์ของแบรนด์"]')!.disabled,
    ).toBe(true);
    expect(body().textContent).toContain("ใช้ได้เฉพาะในแอป Zorvik");
    expect(button("ดึงสี ฟอนต์ และกฎจากไฟล์").disabled).toBe(true);
    expect(body().textContent).toContain("เพิ่มโลโก้ ไฟล์ CI หรือวางข้อความก่อน");

    await click(button("วางข้อความ CI"));
    const area = body().querySelector<HTMLTextAreaElement>("textarea")!;
    await typeArea(area, "สีหลัก: #0F766E\nสีเน้น #F59E0B\nฟอนต์หัวข้อ: Prompt SemiBold");
    await click(button("ดึงสี ฟอนต์ และกฎจากไฟล์"));
    await settle();
    const review = body().querySelector('[aria-label="ตรวจสิ่งที่ดึงได้"]')!;
    expect(review.textContent).toContain("อ่านแล้ว 1 รายการ");
    // Nothing is stored before the creator confirms.
    expect(style().brandKit).toBeUndefined();
    await click(byText(review as HTMLElement, "button", "ยืนยันและใช้กับช่อง"));
    await settle();

    const kit = style().brandKit as BrandKit;
    expect(kit.colors).toEqual([
      { hex: "#0F766E", role: "primary" },
      { hex: "#F59E0B", role: "accent" },
    ]);
    expect(kit.fonts).toMatchObject({ heading: "Prompt", headingWeight: 600 });
    expect(kit.confirmedAt).toBeGreaterThan(0);
    expect([style().brand.color, style().subtitle.emphasisColor, style().hook.font]).toEqual([
      "#0F766E",
      "#F59E0B",
      "Prompt",
    ]);
    expect(body().textContent).toContain("ใช้ CI กับช่องแล้ว");
    expect(body().textContent).toContain("ใช้ CI อยู่");
    // The kit names no body font, so the captions' own font is held against the heading font.
    expect(body().textContent!.replace(/\s+/g, " ")).toContain(
      "ตรวจตาม CI: ไม่ตรง 1 จุดฟอนต์เนื้อหาบนการ์ด: Kanit → ใน CI ใกล้สุด Prompt",
    );
  });
});

describe("a confirmed kit", () => {
  const kit = {
    confirmedAt: 1,
    colors: [{ hex: "#0F766E", role: "primary" }],
    rules: { tone: [], do: [], dont: [], style: [], brollMood: [] },
  };

  it("applies colour edits to the look, stores rule edits alone, and reports the style's drift", async () => {
    await mount((s) => ({ brandKit: kit, brand: { ...s.brand, color: "#DC2626" } }));
    expect(body().textContent!.replace(/\s+/g, " ")).toContain(
      "สีแบรนด์ (การ์ด ปุ่ม แถบ): #DC2626 → ใน CI ใกล้สุด #0F766E",
    );
    await click(button("แก้ไข CI"));
    await blurWith(
      body().querySelector<HTMLInputElement>('[aria-label="รหัสสี #0F766E"]')!,
      "1e40af",
    );
    expect(style().brand.color).toBe("#1E40AF");
    expect((style().brandKit as BrandKit).colors[0]!.hex).toBe("#1E40AF");

    const before = style().brand;
    const dont = [...body().querySelectorAll<HTMLTextAreaElement>("textarea")].find((t) =>
      t.closest("label")?.textContent?.startsWith("ห้ามทำ"),
    )!;
    await blurWith(dont, "ห้ามยืดโลโก้\n\n ห้ามใช้สีแดง ");
    expect((style().brandKit as BrandKit).rules.dont).toEqual(["ห้ามยืดโลโก้", "ห้ามใช้สีแดง"]);
    expect(style().brand).toBe(before);
  });
});
