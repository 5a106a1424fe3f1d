// The channel style controls where a wrong value would slip into the channel: font weights of a
// new font, the logo switch without a logo, an outro card's template change, and presets that
// ask for a codec the machine cannot write.
import { afterEach, describe, expect, it } from "vitest";
import { EXPORT_PRESETS } from "../../lib/output";
import type { FontFamily } from "../../lib/fonts";
import { click, draw, type Drawn } from "../../ui/testing";
import { withTemplate } from "./BumperControl";
import { FileSettings } from "./FileSettings";
import { nearestWeight, weightForChoice } from "./fontChoice";
import { LogoControl, type StyleLogo } from "./LogoControl";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
});

const families = [{ family: "Twin", weights: [400, 800] }] as unknown as FontFamily[];

describe("font weight of a new choice", () => {
  it.each([
    ["a brand font at 600 takes 400", "brand:f1", 600, 400],
    ["a brand font keeps 700", "brand:f1", 700, 700],
    ["a family without 700 takes its nearest", "Twin", 700, 800],
    ["an exact tie goes to the heavier weight", "Twin", 600, 800],
    ["an unknown font has only 400", "Nowhere", 800, 400],
  ])("%s", (_name, font, weight, expected) => {
    expect(weightForChoice(font, weight, families)).toBe(expected);
  });
  it("nearest weight stays on an offered one", () => {
    expect(nearestWeight([500, 700], 400)).toBe(500);
  });
});

describe("logo switch", () => {
  it("switched on without a logo opens the picker and stores nothing empty", async () => {
    const stored: StyleLogo[] = [];
    let asked = 0;
    drawn = await draw(
      <LogoControl
        channelId="ch1"
        logo={undefined}
        onChange={(l) => stored.push(l)}
        initials="ZV"
        color="#2255ff"
        onError={() => {}}
        pick={async () => {
          asked += 1;
          return null;
        }}
      />,
    );
    await click(drawn.container.querySelector("input[type=checkbox]")!);
    expect(asked).toBe(1);
    expect(stored).toEqual([]);
  });

  it("a picked file is copied into the channel's folder, keeps the previous placement and shows", async () => {
    const stored: StyleLogo[] = [];
    const copied: [string, string][] = [];
    drawn = await draw(
      <LogoControl
        channelId="ch1"
        copy={async (channelId, src) => {
          copied.push([channelId, src]);
          return {
            path: "/data/channels/ch1/brandkit/logo-2.png",
            fileName: "logo-2.png",
            size: 9,
            kind: "image",
          };
        }}
        logo={{ corner: "bl", opacity: 60, sizePct: 20, enabled: false }}
        onChange={(l) => stored.push(l)}
        initials="ZV"
        color="#2255ff"
        onError={() => {}}
        pick={async () => ({ file: "logo.png", path: "/b/logo.png" })}
      />,
    );
    await click(drawn.container.querySelector("input[type=checkbox]")!);
    expect(copied).toEqual([["ch1", "/b/logo.png"]]);
    expect(stored).toEqual([
      {
        file: "logo-2.png",
        path: "/data/channels/ch1/brandkit/logo-2.png",
        corner: "bl",
        opacity: 60,
        sizePct: 20,
        enabled: true,
      },
    ]);
  });
});

describe("logo settings", () => {
  it("keep a space between a value and the next control's label", async () => {
    drawn = await draw(
      <LogoControl
        channelId="ch1"
        logo={{
          file: "l.png",
          src: "data:image/png;base64,",
          corner: "tr",
          opacity: 80,
          sizePct: 12,
          enabled: true,
        }}
        onChange={() => {}}
        initials="ZV"
        color="#2255ff"
        onError={() => {}}
      />,
    );
    expect(drawn.container.textContent).toContain("12% ความทึบ");
  });
});

describe("bumper card", () => {
  it("an outro card switched to another template keeps its length", () => {
    const value = withTemplate({ mode: "card" }, "outro", "subscribe", "ช่องเรา");
    const longer = { ...value, card: { ...value.card!, durationSec: 4 } };
    const next = withTemplate(longer, "outro", "website", "ช่องเรา");
    expect(next.card).toMatchObject({ template: "website", durationSec: 4 });
  });
});

describe("file settings", () => {
  it("a preset with HEVC writes H.264 on a machine without HEVC", async () => {
    const changes: unknown[] = [];
    const hevcPreset = { ...EXPORT_PRESETS[0]!, codec: "hevc" as const };
    drawn = await draw(
      <FileSettings
        value={{ resolution: 720, fps: 24, quality: "small", codec: "h264" }}
        onChange={(c) => changes.push(c)}
        hasLibx265={false}
        presets={[hevcPreset]}
      />,
    );
    expect(drawn.container.textContent).not.toContain("Codec");
    await click(drawn.container.querySelector("button")!);
    expect(changes).toEqual([
      {
        resolution: hevcPreset.resolution,
        fps: hevcPreset.fps,
        quality: hevcPreset.quality,
        codec: "h264",
      },
    ]);
  });
});

describe("keyword pop-up sound", () => {
  it("silences, offers the default pop back, and takes a sound picked in the library", async () => {
    const { KeywordSettings } = await import("./KeywordSettings");
    const { channelAudio } = await import("../../lib/finish");
    const changes: unknown[] = [];
    let style: Record<string, unknown> = {};
    const view = () => (
      <KeywordSettings
        style={style}
        audio={channelAudio(undefined)}
        onChange={(c) => {
          changes.push(c);
          style = { ...style, ...c };
        }}
      />
    );
    drawn = await draw(view());
    const body = document.body;
    const button = (text: string) =>
      [...body.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);
    expect(body.textContent).toContain("เสียงตอนเด้ง: ป๊อป (pop)");
    expect(button("ใช้ป๊อป (ค่าเริ่มต้น)")).toBeUndefined();
    await click(button("ไม่ใส่เสียง")!);
    await drawn.rerender(view());
    expect(body.textContent).toContain("เสียงตอนเด้ง: ไม่มีเสียง");
    await click(button("เปลี่ยนเสียง")!);
    const ding = [...body.querySelectorAll(".pk-row")].find((r) =>
      r.textContent?.includes("ติ๊ง แจ้งเตือน (ding)"),
    )!;
    await click([...ding.querySelectorAll("button")].find((b) => b.textContent === "เลือก")!);
    await click(button("ใช้เสียงนี้")!);
    await drawn.rerender(view());
    expect(changes).toEqual([{ sound: null }, { sound: { kind: "builtin", sound: "ding" } }]);
    await click(button("ใช้ป๊อป (ค่าเริ่มต้น)")!);
    expect(changes.at(-1)).toEqual({ sound: { kind: "builtin", sound: "pop" } });
  });
});

describe("keyword pop-up looks", () => {
  it("shows one sample per look, the chosen one pressed, and picks a look by its sample", async () => {
    const { KeywordSettings } = await import("./KeywordSettings");
    const { channelAudio } = await import("../../lib/finish");
    const { sampleHit } = await import("./KeywordPreview");
    const { popupSettings } = await import("../../lib/popups");
    const changes: unknown[] = [];
    drawn = await draw(
      <KeywordSettings
        style={{ look: "big", emoji: "auto" }}
        audio={channelAudio(undefined)}
        accent="#FFE600"
        onChange={(c) => changes.push(c)}
      />,
    );
    const samples = [
      ...document.body.querySelectorAll<HTMLButtonElement>("[aria-label='ตัวอย่างแต่ละแบบ'] button"),
    ];
    expect(samples.map((b) => b.getAttribute("aria-pressed"))).toEqual(["false", "true", "false"]);
    await click(samples[2]!);
    expect(changes).toEqual([{ look: "sticker" }]);
    expect(document.body.querySelector("[aria-label='ตัวอย่าง ตัวใหญ่กลางจอ · เด้ง']")).not.toBeNull();
    // The sample word carries the money emoji only while emoji are on.
    expect(sampleHit(popupSettings({ emoji: "auto" }, undefined), "label").emoji).toBe("💸");
    expect(sampleHit(popupSettings({}, undefined), "label").emoji).toBeNull();
  });
});

describe("bumper clip", () => {
  it("shows the picked clip's picture and length, and keeps a clip whose probe fails", async () => {
    const { BumperControl } = await import("./BumperControl");
    const values: unknown[] = [];
    let value: import("./BumperControl").BumperValue = { mode: "clip" };
    const view = (probe: (path: string) => Promise<number>) => (
      <BumperControl
        slot="intro"
        value={value}
        onChange={(v) => {
          values.push(v);
          value = v;
        }}
        channelName="ช่อง"
        initials="ช"
        color="#2563EB"
        font="Kanit"
        weight={700}
        onError={() => {}}
        deps={{
          pick: async () => ({ file: "intro.mp4", path: "/v/intro-poster.mp4" }),
          probe,
          poster: async (path, t) => `data:image/jpeg;base64,${path.length}-${t}`,
        }}
      />
    );
    drawn = await draw(view(async () => 6));
    await click(
      [...document.body.querySelectorAll("button")].find((b) => b.textContent === "เลือกคลิป")!,
    );
    await drawn.rerender(view(async () => 6));
    expect(value.clip).toEqual({ file: "intro.mp4", path: "/v/intro-poster.mp4", durationSec: 6 });
    expect(document.body.querySelector("img")?.getAttribute("src")).toBe(
      "data:image/jpeg;base64,19-1",
    );
    expect(document.body.textContent).toContain("intro.mp4 · 0:06");

    value = { mode: "clip" };
    await drawn.rerender(
      <BumperControl
        slot="outro"
        value={value}
        onChange={(v) => (value = v)}
        channelName="ช่อง"
        initials="ช"
        color="#2563EB"
        font="Kanit"
        weight={700}
        onError={() => {}}
        deps={{
          pick: async () => ({ file: "broken.mov", path: "/v/broken.mov" }),
          probe: async () => Promise.reject(new Error("probe")),
          poster: async () => undefined,
        }}
      />,
    );
    await click(
      [...document.body.querySelectorAll("button")].find((b) => b.textContent === "เลือกคลิป")!,
    );
    expect(value.clip).toEqual({ file: "broken.mov", path: "/v/broken.mov" });
  });
});
