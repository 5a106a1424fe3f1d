// The slot list's picker through the bridge: the slot's words are searched in every switched-on
// catalogue, a hit two catalogues both return shows once, and choosing a hit downloads it and
// puts it on the slot in place of the automatic pick's marks.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { SearchQuery } from "../../bridge/broll";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import type { BrollEntry } from "../../lib/broll/layers";
import { ProjectStore } from "../../store/core";
import { memoryBackend } from "../../store/backends";
import { StoreProvider } from "../../store";
import { byText, click, draw, settle } from "../../ui/testing";
import { BrollSlots } from "./BrollSlots";
import { probeInfo } from "../../bridge/fake/media";

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
});

const hit = (provider: string, id: string) => ({
  id,
  provider,
  previewUrl: "",
  thumbUrl: "",
  width: 1080,
  height: 1920,
  durationSec: 6,
  author: `author ${id}`,
  authorUrl: "",
  license: "CC0",
  pageUrl: `https://example.org/${id}`,
  files: [],
  kind: "video",
  title: id,
  tags: [],
  licenseUrl: "",
  shareAlike: false,
  site: "",
});

const credit = {
  provider: "pexels",
  id: "1",
  file: "broll/pexels-1.mp4",
  downloadedAt: 1,
  author: "author 1",
  authorUrl: "",
  pageUrl: "",
  license: "CC0",
  kind: "video",
  title: "",
  licenseUrl: "",
  shareAlike: false,
  site: "",
};

async function drawSlots(slot: BrollEntry, onChange: (next: BrollEntry[]) => void) {
  const backend = { ...memoryBackend(new Map()), projectDir: async () => "/p/one" };
  const store = new ProjectStore({ inShell: false, storage: null, backend });
  await store.start();
  const projectId = store.createProject(store.state.activeChannelId, "footage");
  await draw(
    <StoreProvider store={store}>
      <BrollSlots
        sceneId="s1"
        sceneLength={6}
        slots={[slot]}
        brollOn
        talkingHead
        picking={false}
        defaults={{}}
        onChange={onChange}
        onAutoPick={() => undefined}
        projectId={projectId}
        ratio="9:16"
      />
    </StoreProvider>,
  );
  return store;
}

const slot: BrollEntry = {
  id: "s1:a",
  sceneId: "s1",
  keyword: "ร้าน",
  query: "coffee shop",
  offsetSec: 1,
  durationSec: 2,
  zoom: 1.15,
  auto: true,
  autoError: "ไม่พบ",
};

describe("b-roll slots with the picker", () => {
  it("searches the slot's words, shows a repeated hit once and puts the chosen one on the slot", async () => {
    const searches: SearchQuery[] = [];
    const shell = new FakeShell({
      answer: ({ cmd, args }) => {
        if (cmd === "broll_search") {
          const { query } = args as { query: SearchQuery };
          searches.push(query);
          // Two catalogues answering the same provider id: the grid shows it once.
          const results =
            query.source === "pexels"
              ? [hit("pexels", "1"), hit("pexels", "2")]
              : [hit("pexels", "1")];
          return {
            provider: query.source,
            results,
            page: 1,
            perPage: query.perPage,
            totalResults: results.length,
            hasNext: false,
            rateLimitRemaining: null,
            attribution: { text: `ภาพจาก ${query.source}`, url: "" },
            cached: false,
          };
        }
        if (cmd === "broll_preview") return "";
        if (cmd === "broll_download") {
          return {
            path: "/p/one/broll/pexels-1.mp4",
            relPath: "broll/pexels-1.mp4",
            width: 1080,
            height: 1920,
            durationSec: 6,
            videoCodec: "h264",
            size: 10,
            cached: false,
            credit,
            kind: "video",
          };
        }
        return null;
      },
    });
    shell.install();
    const changes: BrollEntry[][] = [];
    await drawSlots(slot, (next) => changes.push(next));

    await click(byText(document.body, "button", "ค้นหา B-roll"));
    await settle(10);
    expect(document.body.textContent).toContain('B-roll ที่คำว่า "ร้าน"');
    expect(document.body.textContent).toContain("ยาว 2.0 วิ · 9:16");
    expect(searches.length).toBeGreaterThan(1);
    expect(searches.every((q) => q.query === "coffee shop" && q.orientation === "portrait")).toBe(
      true,
    );
    const cards = [...document.querySelectorAll("[data-key]")].map((c) =>
      c.getAttribute("data-key"),
    );
    expect(cards).toEqual(["pexels-1", "pexels-2"]);

    await click(byText(document.querySelector('[data-key="pexels-1"]')!, "button", "เลือกคลิปนี้"));
    await settle(10);
    const download = shell.calls.find((c) => c.cmd === "broll_download")!;
    expect(download.args).toMatchObject({
      projectDir: "/p/one",
      jobId: expect.stringMatching(/^broll-/),
    });
    const chosen = changes.at(-1)![0]!;
    expect(chosen.asset).toMatchObject({
      kind: "stock",
      relPath: "broll/pexels-1.mp4",
      key: "pexels-1",
    });
    expect(chosen.auto).toBeUndefined();
    expect(chosen.autoError).toBeUndefined();
    expect(document.body.textContent).not.toContain('B-roll ที่คำว่า "ร้าน"');
  });

  it("offers the picker only inside the app", async () => {
    await drawSlots({ ...slot, keyword: "" }, () => undefined);
    await click(byText(document.body, "button", "ยังไม่ได้เลือก B-roll — กดเพื่อเลือก"));
    expect(document.body.textContent).toContain("เลือก B-roll");
    expect(document.body.textContent).toContain("ใช้ได้เฉพาะในแอป Zorvik");
  });

  it("takes a local file only when it has a picture", async () => {
    let hasVideo = false;
    const shell = new FakeShell({
      answer: ({ cmd }) => {
        if (cmd === "plugin:dialog|open") return "/home/me/clips/ร้าน.mov";
        if (cmd === "media_probe")
          return {
            ...probeInfo("/home/me/clips/ร้าน.mov"),
            duration: 4,
            width: 720,
            height: 1280,
            hasVideo,
          };
        if (cmd === "broll_search")
          return Promise.reject({ code: "no_key", message: "ยังไม่ได้ใส่ key" });
        return null;
      },
    });
    shell.install();
    const changes: BrollEntry[][] = [];
    await drawSlots(slot, (next) => changes.push(next));
    await click(byText(document.body, "button", "ค้นหา B-roll"));
    await settle(10);
    expect(document.body.textContent).toContain("ไปที่ตั้งค่า → แหล่ง AI");
    await click(byText(document.body, "button", "เลือกไฟล์จากเครื่อง"));
    await settle(10);
    expect(document.body.textContent).toContain("ไฟล์นี้ไม่มีภาพวิดีโอ เลือกไฟล์วิดีโอแทน");
    expect(changes).toEqual([]);
    hasVideo = true;
    await click(byText(document.body, "button", "เลือกไฟล์จากเครื่อง"));
    await settle(10);
    expect(changes.at(-1)![0]!.asset).toMatchObject({
      kind: "local",
      path: "/home/me/clips/ร้าน.mov",
      label: "ร้าน.mov",
      durationSec: 4,
    });
  });
});

describe("a slot's row", () => {
  const stock = (extra: Partial<NonNullable<BrollEntry["asset"]>> = {}) =>
    ({
      kind: "stock",
      path: "/p/one/broll/wikimedia-9.mp4",
      relPath: "broll/wikimedia-9.mp4",
      label: "Ann",
      durationSec: 8,
      key: "wikimedia-9",
      credit: {
        provider: "wikimedia",
        author: "Ann",
        authorUrl: "",
        pageUrl: "https://commons.example/9",
        license: "CC BY-SA 4.0",
        shareAlike: true,
      },
      ...extra,
    }) as BrollEntry["asset"];

  async function row(entry: BrollEntry, more: Partial<Parameters<typeof BrollSlots>[0]> = {}) {
    const changes: BrollEntry[][] = [];
    const seeks: number[] = [];
    await draw(
      <BrollSlots
        sceneId="s1"
        sceneLength={6}
        slots={[entry]}
        brollOn
        talkingHead
        picking={false}
        defaults={{}}
        onChange={(next) => changes.push(next)}
        onAutoPick={() => undefined}
        onSeek={(t) => seeks.push(t)}
        {...more}
      />,
    );
    return { changes, seeks, text: () => document.body.textContent ?? "" };
  }
  const select = (label: string) =>
    [...document.querySelectorAll("label.field")]
      .find((l) => l.querySelector(".field__label")?.textContent?.startsWith(label))!
      .querySelector("select")!;
  const choose = async (element: HTMLSelectElement | HTMLInputElement, value: string) => {
    await act(async () => {
      const proto = Object.getPrototypeOf(element) as object;
      Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(element, value);
      element.dispatchEvent(new Event("change", { bubbles: true }));
    });
  };

  it("names a stock picture with its site and share-alike licence, and its range seeks there", async () => {
    const shell = new FakeShell().install();
    const { seeks, text } = await row({
      ...slot,
      autoError: undefined,
      asset: stock(),
      found: "ชื่อภาพ",
    });
    expect(text()).toContain("✓ AI เลือกให้: คลิปของ Ann (Wikimedia Commons · CC BY-SA 4.0) · ชื่อภาพ");
    await click(byText(document.body, "button", "Ann"));
    expect(shell.calls.find((c) => c.cmd.includes("open_url"))?.args).toMatchObject({
      url: "https://commons.example/9",
    });
    await click(byText(document.body, "button", "0:01–0:03"));
    expect(seeks).toEqual([1]);
  });

  it.each([
    ["a still picture", { relPath: "broll/pexels-3.jpg", path: "/p/broll/pexels-3.jpg" }, false],
    ["a video", {}, true],
  ])("offers the speed only for %s", async (_name, asset, speed) => {
    await row({ ...slot, asset: stock(asset) });
    expect(document.body.textContent?.includes("ความเร็ว")).toBe(speed);
  });

  it("keeps a bubble's shape and corner, and says what the auto corner does", async () => {
    const { changes } = await row({ ...slot, bubble: true, asset: stock() });
    const corner = select("มุม");
    expect(corner.title).toBe("อัตโนมัติ = หลบซับไตเติลและโลโก้");
    await choose(corner, "bottom-left");
    expect(changes.at(-1)![0]).toMatchObject({ bubbleCorner: "bottom-left" });
    await choose(select("รูปทรง"), "rounded");
    expect(changes.at(-1)![0]).toMatchObject({ bubbleShape: "rounded" });
  });

  it("tells a matte slot its render time, the part a cut leaves it and a scene without a speaker", async () => {
    // The scene cuts at 2.5 s: a slot from 1 s to 3 s can keep the speaker for 1.5 s only.
    const plan = {
      ranges: [
        { source: "v1", start: 10, end: 12.5 },
        { source: "v1", start: 20, end: 23.5 },
      ],
    } as unknown as Parameters<typeof BrollSlots>[0]["plan"];
    const { text } = await row(
      { ...slot, matte: true, asset: stock() },
      { plan, talkingHead: false },
    );
    expect(text()).toContain("ตัดต่อนานขึ้น ~4 วิ (การ์ดจอ)");
    expect(text()).toContain("คร่อมรอยตัด · Matte ใช้ได้ 1.5 วิ");
    expect(text()).toContain("ไม่มีเสียงคนพูด · อาจไม่ต้องใช้ Matte");
  });

  it("shows a matte slot whose zoom was cleared at 1.15", async () => {
    await row({ ...slot, matte: true, zoom: null as unknown as number, asset: stock() });
    const zoom = [...document.querySelectorAll<HTMLInputElement>('input[type="range"]')].find(
      (input) => input.max === "1.5",
    )!;
    expect(zoom.value).toBe("1.15");
    expect(document.body.textContent).toContain("ซูม 1.15×");
  });
});
