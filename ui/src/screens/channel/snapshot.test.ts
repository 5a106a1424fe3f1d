// @vitest-environment node
import { describe, expect, it } from "vitest";
import { sampleChannel } from "../../lib/project";
import { differsFrom, restoreSnapshot, takeSnapshot } from "./snapshot";

describe("the opening snapshot", () => {
  it("puts back what the screen edits, drops what was added, and leaves the name alone", () => {
    const opened = sampleChannel();
    const snapshot = takeSnapshot(opened);
    expect(differsFrom(opened, snapshot)).toBe(false);

    const edited = {
      ...opened,
      name: "ชื่อใหม่",
      sttEngine: "whisper",
      audio: { musicVolume: 40 },
      style: { ...opened.style, subtitle: { ...opened.style.subtitle, size: 120 } },
    };
    expect(differsFrom(edited, snapshot)).toBe(true);
    const back = restoreSnapshot(edited, snapshot);
    expect(differsFrom(back, snapshot)).toBe(false);
    expect(back.style).toEqual(opened.style);
    expect("sttEngine" in back).toBe(false);
    expect("audio" in back).toBe(opened.audio !== undefined);
    expect(back.name).toBe("ชื่อใหม่");
    // The snapshot is a copy: a later change inside the opened channel's objects does not reach it.
    const size = opened.style.subtitle.size;
    opened.style.subtitle.size = 40;
    expect(snapshot.style!.subtitle.size).toBe(size);
  });
});
