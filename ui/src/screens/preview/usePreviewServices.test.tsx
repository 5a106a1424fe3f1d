// The preview's services through the bridge: a b-roll slot with the speaker in front asks the back
// end for its matte preview (the source stretch under the slot, after the 700 ms settle), the
// summary follows the job, a failure offers a retry that asks again, and a file without a proxy
// says it plays from the original.
import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeShell, uninstallShell } from "../../bridge/testing";
import type { Clip, Project } from "../../lib/project/types";
import { StoreProvider } from "../../store";
import { memoryBackend } from "../../store/backends";
import { ProjectStore } from "../../store/core";
import { byText, click, draw, settle } from "../../ui/testing";
import { ScenePreview } from "./usePreviewServices";

afterEach(() => {
  uninstallShell();
  document.body.innerHTML = "";
});

const clip = {
  id: "c1",
  storyOptionId: "o1",
  title: "ร้านกาแฟ",
  ratios: ["9:16"],
  scenes: [],
  board: {
    scenes: [],
    plans: [
      {
        sceneId: "s1",
        beat: "POINT",
        ranges: [{ source: "v1", start: 10, end: 14 }],
        outStart: 0,
        outEnd: 4,
        highlights: [],
        brollSlots: [],
      },
    ],
    totalSec: 4,
    warnings: [],
    reshoots: [],
  },
  broll: [
    {
      id: "m1",
      sceneId: "s1",
      keyword: "กาแฟ",
      query: "coffee",
      offsetSec: 1,
      durationSec: 2,
      zoom: 1.2,
      matte: true,
      asset: { kind: "stock", path: "/p/one/broll/cup.mp4", label: "cup", durationSec: 6 },
    },
  ],
} as unknown as Clip;

describe("the preview's matte and proxy services", () => {
  it("renders the slot's matte preview, follows it, and retries a failed one", async () => {
    const previews: { args: Record<string, unknown>; settle(ok: boolean): void }[] = [];
    new FakeShell({
      answer: ({ cmd, args }) => {
        if (cmd !== "matte_preview") return null;
        return new Promise((resolve, reject) =>
          previews.push({
            args: args as Record<string, unknown>,
            settle: (ok) =>
              ok
                ? resolve({
                    path: "/p/one/.matte/m1.mp4",
                    key: "k",
                    cached: false,
                    width: 540,
                    height: 960,
                    duration: 4,
                    matteKey: "mk",
                    matteCached: false,
                    provider: "cpu",
                    speedFps: 30,
                  })
                : reject({ code: "matte_failed", message: "โมเดลโหลดไม่ได้" }),
          }),
        );
      },
    }).install();
    const backend = { ...memoryBackend(new Map()), projectDir: async () => "/p/one" };
    const store = new ProjectStore({ inShell: false, storage: null, backend });
    await store.start();
    const project = {
      id: "p1",
      footage: [
        {
          id: "v1",
          name: "talk.mp4",
          media: { path: "/p/one/talk.mp4", hash: "h1", width: 1080, height: 1920 },
        },
      ],
    } as unknown as Project;

    await draw(
      <StoreProvider store={store}>
        <ScenePreview
          project={project}
          clip={clip}
          cutRanges={[{ source: "v1", start: 10, end: 14 }]}
          proxies={{}}
          ranges={[{ url: "asset://talk", start: 10, end: 14 }]}
          ratio="9:16"
          broll={[{ id: "m1", start: 1, duration: 2, url: "asset://cup", matte: true, zoom: 1.2 }]}
        />
      </StoreProvider>,
    );
    expect(document.body.textContent).toContain("เล่นจากไฟล์ต้นฉบับ");
    await settle(100);
    expect(previews).toHaveLength(0);
    await settle(800);
    expect(previews).toHaveLength(1);
    expect(previews[0]!.args).toMatchObject({
      projectDir: "/p/one",
      jobId: expect.stringMatching(/^mattepv-[0-9a-z]+-\d+$/),
      request: {
        sourcePath: "/p/one/talk.mp4",
        start: 11,
        end: 13,
        brollPath: "/p/one/broll/cup.mp4",
        zoom: 1.2,
        width: 540,
        height: 960,
        fit: "crop-center",
      },
    });
    expect(document.body.textContent).toContain(
      "ตัวอย่าง Matte พร้อม 0/1 — กำลังทำ 0% · กำลังเตรียมตัวอย่าง Matte",
    );

    previews[0]!.settle(false);
    await settle(10);
    expect(document.body.textContent).toContain("ตัวอย่าง Matte พร้อม 0/1 — ผิดพลาด: โมเดลโหลดไม่ได้");
    await click(byText(document.body, "button", "ลองใหม่"));
    await settle(10);
    expect(previews).toHaveLength(2);
    previews[1]!.settle(true);
    await settle(10);
    expect(document.body.textContent).toContain("ตัวอย่าง Matte พร้อม 1/1");
    expect(document.body.textContent).not.toContain("ลองใหม่");
  });

  it("plays own-footage b-roll from its proxy and asks for the played file's copy on play", async () => {
    const shell = new FakeShell({
      answer: ({ cmd }) => (cmd === "media_proxy" ? new Promise(() => {}) : null),
    });
    shell.install();
    // The page's media elements play nothing under test.
    vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockReturnValue(undefined);
    vi.spyOn(HTMLMediaElement.prototype, "load").mockReturnValue(undefined);
    const backend = { ...memoryBackend(new Map()), projectDir: async () => "/p/two" };
    const store = new ProjectStore({ inShell: false, storage: null, backend });
    await store.start();
    const project = {
      id: "p2",
      footage: [
        {
          id: "v1",
          name: "talk.mp4",
          media: { path: "/p/two/talk.mp4", hash: "h1", width: 1080, height: 1920 },
        },
        {
          id: "v2",
          name: "cup.mp4",
          media: { path: "/p/two/cup.mp4", hash: "h2", width: 1080, height: 1920, durationSec: 9 },
        },
      ],
    } as unknown as Project;
    const own = {
      ...clip,
      broll: [
        {
          id: "o1",
          sceneId: "s1",
          keyword: "กาแฟ",
          query: "coffee",
          offsetSec: 1,
          durationSec: 2,
          asset: {
            kind: "own",
            path: "/p/two/cup.mp4",
            label: "cup",
            durationSec: 9,
            sourceId: "v2",
            fileStart: 3,
          },
        },
      ],
    } as unknown as Clip;
    await draw(
      <StoreProvider store={store}>
        <ScenePreview
          project={project}
          clip={own}
          cutRanges={[{ source: "v1", start: 10, end: 14 }]}
          proxies={{
            h2: {
              status: "ready",
              pct: 100,
              stage: "full",
              queued: false,
              path: "/p/two/.proxy/h2.mp4",
            },
          }}
          ranges={[{ url: "asset://talk", start: 10, end: 14 }]}
          ratio="9:16"
          broll={[{ id: "o1", start: 1, duration: 2, url: "asset://cup", fileStart: 3 }]}
          seek={{ n: 1, t: 1.5 }}
        />
      </StoreProvider>,
    );
    await settle(10);
    const broll = document.querySelector<HTMLVideoElement>(
      "video.scene-player__broll:not([hidden])",
    )!;
    expect(broll.getAttribute("src")).toContain(encodeURIComponent("/p/two/.proxy/h2.mp4"));
    expect(shell.calls.some((c) => c.cmd === "media_proxy")).toBe(false);
    await click(byText(document.body, "button", "เล่นฉากนี้"));
    await settle(10);
    const asked = shell.calls.filter((c) => c.cmd === "media_proxy");
    expect(asked.map((c) => (c.args as { hash: string }).hash)).toEqual(["h1"]);
    await click(byText(document.body, "button", "หยุดฉากนี้"));
    vi.restoreAllMocks();
  });

  it("cannot play outside the desktop shell", async () => {
    const backend = { ...memoryBackend(new Map()), projectDir: async () => "/p/three" };
    const store = new ProjectStore({ inShell: false, storage: null, backend });
    await store.start();
    await draw(
      <StoreProvider store={store}>
        <ScenePreview
          project={{ id: "p3", footage: [] } as unknown as Project}
          clip={clip}
          cutRanges={[{ source: "v1", start: 10, end: 14 }]}
          proxies={{}}
          ranges={[{ url: "/p/three/talk.mp4", start: 10, end: 14 }]}
          ratio="9:16"
        />
      </StoreProvider>,
    );
    expect(byText(document.body, "button", "เล่นฉากนี้").hasAttribute("disabled")).toBe(true);
  });
});
