// @vitest-environment node
// The channel edits merge into the channel as it is stored now: a rule, a template or a style
// already there is not added twice, a setting switched back to "auto" leaves no trace, and
// whatever the edit does not name (other accounts, unknown fields, the owner's switch) stays.
import { describe, expect, it } from "vitest";
import { sampleChannel } from "../lib/project";
import type { Beat, Channel } from "../lib/project/types";
import { withoutConnection } from "../lib/social/posts";
import {
  withAnimationStyle,
  withClipKind,
  withHookType,
  withLearnedRules,
  withoutClipKind,
  withPerformanceCleared,
  withPerformanceOn,
  withStabilize,
  withStructureTemplate,
  withSttEngine,
} from "./channelEdits";

const channel = (extra: Partial<Channel> = {}): Channel => ({ ...sampleChannel(), ...extra });

describe("channel edits", () => {
  it("learn only the rules the channel lacks, switched on", () => {
    const before = channel({ learnedRules: [{ id: "r0", text: "short hooks", enabled: false }] });
    const after = withLearnedRules(before, ["short hooks", "no music", "fast cuts"], "from P", 36);
    expect(after.learnedRules).toEqual([
      { id: "r0", text: "short hooks", enabled: false },
      { id: "rule-10-0", text: "no music", detail: "from P", enabled: true },
      { id: "rule-10-1", text: "fast cuts", detail: "from P", enabled: true },
    ]);
  });

  it("keep a structure as the template of its id, added once", () => {
    const beats: Beat[] = [{ id: "b1", kind: "hook", label: "HOOK", durationSec: 5 }];
    const before = channel({
      structureTemplates: [{ id: "t1", name: "Old name", approxSec: 30, beats: [] }],
    });
    const updated = withStructureTemplate(before, { id: "t1", name: "New", approxSec: 5, beats });
    expect(updated.structureTemplates).toEqual([
      { id: "t1", name: "Old name", approxSec: 5, beats },
    ]);
    const added = withStructureTemplate(before, { id: "t2", name: "New", approxSec: 5, beats });
    expect(added.structureTemplates.map((t) => t.id)).toEqual(["t1", "t2"]);
  });

  it("put a saved animation style first and keep twelve", () => {
    const style = (n: number) => ({ id: `s${n}`, name: `S${n}`, source: "x", createdAt: n });
    const full = channel();
    full.style = { ...full.style, animationStyles: Array.from({ length: 12 }, (_, i) => style(i)) };
    const after = withAnimationStyle(full, style(99)).style.animationStyles as { id: string }[];
    expect(after.map((s) => s.id)).toEqual([
      "s99",
      ...Array.from({ length: 11 }, (_, i) => `s${i}`),
    ]);
    const broken = channel();
    broken.style = { ...broken.style, animationStyles: "garbage" };
    expect(withAnimationStyle(broken, style(1)).style.animationStyles).toEqual([style(1)]);
  });

  it.each([
    [
      "hook type",
      (c: Channel, v: string) => withHookType(c, v),
      "question",
      "auto",
      (c: Channel) => c.profile.hookType,
    ],
    [
      "speech-to-text engine",
      (c: Channel, v: string) => withSttEngine(c, v),
      "whisper",
      "auto",
      (c: Channel) => c.sttEngine,
    ],
    [
      "stabilising",
      (c: Channel, v: string) => withStabilize(c, v),
      "on",
      "off",
      (c: Channel) => c.rules.stabilize,
    ],
  ])("store a %s and take it away again", (_name, set, value, none, read) => {
    const on = set(channel(), value);
    expect(read(on)).toBe(value);
    // "auto" leaves nothing behind: the channel is again the one without the setting.
    expect(set(on, none)).toEqual(channel());
  });

  it("add and remove clip kinds, dropping entries a hand edit broke", () => {
    const before = channel({ clipKinds: [{ id: "k1", label: "Vlog" }, { id: 3 }] });
    const added = withClipKind(before, { id: "k2", label: "Cooking" });
    expect(added.clipKinds).toEqual([
      { id: "k1", label: "Vlog" },
      { id: "k2", label: "Cooking" },
    ]);
    expect(withoutClipKind(added, "k1").clipKinds).toEqual([{ id: "k2", label: "Cooking" }]);
  });

  it("switch or clear the posts' summary, keeping the owner's switch", () => {
    const none = channel();
    expect(withPerformanceOn(none, false)).toBe(none);
    const stored = channel({ performance: { lines: ["a"], at: 1, posts: 3, enabled: true } });
    const off = withPerformanceOn(stored, false);
    expect(off.performance).toEqual({ lines: ["a"], at: 1, posts: 3, enabled: false });
    expect(withPerformanceCleared(off, 9).performance).toEqual({
      lines: [],
      at: 9,
      posts: 0,
      enabled: false,
    });
    expect(withPerformanceCleared(none, 9).performance).toMatchObject({ enabled: true });
  });

  it("disconnect one account and keep the rest of the posting settings", () => {
    const accounts = [
      { id: "a1", platform: "tiktok", name: "One" },
      { id: "a2", platform: "youtube", name: "Two" },
    ];
    const before = channel({ social: { connections: accounts, defaults: { privacy: "public" } } });
    expect(withoutConnection(before, "a1").social).toEqual({
      connections: [accounts[1]],
      defaults: { privacy: "public" },
    });
  });
});
