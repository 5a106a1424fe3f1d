// The theme block as the creator uses it: a preset choice written as a whole theme, the look
// controls only beside a preset other than the classic one, the series name typed with its
// spaces, and the accent swatches named in Thai.
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { resolveAnimationTheme } from "../../lib/animation/theme";
import type { Channel } from "../../lib/project/types";
import { click, draw, typeInto } from "../../ui/testing";
import { ThemeBlock } from "./ThemeBlock";

afterEach(() => {
  document.body.innerHTML = "";
});

const CHANNEL = {
  id: "ch1",
  name: "ช่อง",
  style: { theme: "clean", brand: { color: "#E11D48" } },
} as unknown as Channel;

async function drawTheme() {
  let current = CHANNEL;
  function Harness() {
    const [channel, setChannel] = useState(CHANNEL);
    current = channel;
    return (
      <ThemeBlock
        channel={channel}
        onStyle={(change) => setChannel((c) => ({ ...c, style: change(c.style) }))}
      />
    );
  }
  const drawn = await draw(<Harness />);
  return { ...drawn, stored: () => current.style.animationTheme };
}

const field = (root: ParentNode, label: string) =>
  [...root.querySelectorAll<HTMLInputElement>("label")]
    .find((l) => l.textContent?.startsWith(label))
    ?.querySelector("input") ?? null;

describe("the theme block", () => {
  it("writes a chosen preset whole and shows its look controls, the series typed as it is", async () => {
    const view = await drawTheme();
    expect(view.container.querySelector('select[aria-label="พื้นหลัง"]')).toBeNull();
    const swatches = [...view.container.querySelectorAll(".at-swatch")];
    expect(swatches).toHaveLength(4);
    for (const swatch of swatches)
      expect(swatch.getAttribute("title")).toMatch(/^[\u0E00-\u0E7F]+$/);

    const room = [...view.container.querySelectorAll('[role="radio"]')].find(
      (r) => r.textContent === "ห้องประชุมภาพวาด",
    )!;
    await click(room);
    expect(room.getAttribute("aria-checked")).toBe("true");
    expect(view.stored()).toEqual(resolveAnimationTheme({ preset: "meeting-room" }));
    const captions = [
      ...view.container.querySelectorAll<HTMLOptionElement>(
        'select[aria-label="ป้ายคำบรรยาย"] option',
      ),
    ].map((o) => o.textContent);
    expect(captions).toEqual([
      "ป้ายคำบรรยาย: ไม่มี",
      "ป้ายคำบรรยาย: ป้ายเข้ม",
      "ป้ายคำบรรยาย: ป้ายสว่าง",
      "ป้ายคำบรรยาย: กล่องคำพูด",
    ]);

    const series = field(view.container, "ชื่อซีรีส์")!;
    expect(series.value).toBe("TECH WORK 101");
    series.focus();
    await typeInto(series, "ทีม ");
    expect(series.value).toBe("ทีม ");
    await typeInto(series, "ทีม ขาย");
    expect(resolveAnimationTheme(view.stored()).header).toEqual({
      enabled: true,
      series: "ทีม ขาย",
      pill: "EP 1",
      progress: true,
    });

    const off = [...view.container.querySelectorAll<HTMLInputElement>('input[role="switch"]')][0]!;
    await click(off);
    expect(field(view.container, "ชื่อซีรีส์")).toBeNull();
    expect(resolveAnimationTheme(view.stored()).header.series).toBe("ทีม ขาย");
  });
});
