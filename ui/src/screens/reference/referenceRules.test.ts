// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ReferenceAnalysis } from "../../bridge/reference";
import { defaultChannel } from "../../lib/project/defaults";
import type { Channel } from "../../lib/project/types";
import {
  applySuggestions,
  duplicateIds,
  type ReferenceEntry,
  referencesOf,
  suggestionsFor,
  withReferences,
} from "./referenceRules";

function analysis(change: (a: ReferenceAnalysis) => void = () => {}): ReferenceAnalysis {
  const a: ReferenceAnalysis = {
    version: 1,
    fileName: "ref.mp4",
    durationSec: 20,
    analyzedSec: 20,
    width: 1080,
    height: 1920,
    fps: 30,
    hasAudio: true,
    cuts: {
      cuts: 5,
      shots: 6,
      cutsPerMin: 15,
      avgShotSec: 3.3,
      medianShotSec: 3,
      shortestShotSec: 1,
      longestShotSec: 6,
      times: [],
      confidence: "high",
    },
    broll: {
      looks: 1,
      otherShare: 0,
      present: false,
      jumpCuts: 0,
      lookChanges: 0,
      confidence: "low",
    },
    zoom: { events: 0, perMin: 0, present: false, confidence: "low" },
    palette: [{ hex: "#112233", share: 1 }],
    look: {
      brightness: 120,
      saturation: 0.4,
      contrast: 50,
      warmth: 0,
      grade: "vivid",
      confidence: "medium",
    },
    caption: {
      found: true,
      centerY: 0.8,
      position: "bottom",
      bandTop: 0.75,
      bandBottom: 0.85,
      lineHeight: 0.05,
      size: 82,
      textColor: "#F0F0F0",
      outline: "none",
      outlineColor: null,
      boxColor: null,
      coverage: 0.9,
      confidence: "high",
    },
    audio: {
      meanDb: -20,
      speechDb: -18,
      floorDb: -50,
      activeRatio: 0.6,
      pausesPerMin: 10,
      avgPauseSec: 0.5,
      longestPauseSec: 1,
      bedPresent: true,
      bedFlatness: 0.3,
      musicLikely: true,
      musicConfidence: "medium",
      musicRelDb: null,
      syllablesPerMin: 300,
      paceConfidence: "medium",
    },
    method: "heuristic",
    elapsedMs: 10,
  };
  change(a);
  return a;
}

function channel(change: (c: Channel) => Channel = (c) => c): Channel {
  const base = defaultChannel("ch-1", "ช่อง", "ช", ["#000000", "#FFFFFF"]);
  return change({
    ...base,
    style: {
      ...base.style,
      subtitle: {
        ...base.style.subtitle,
        color: "#FFFFFF",
        position: "bottom",
        size: 82,
        outline: "none",
      },
      brand: { ...base.style.brand, colorGrade: "vivid" },
    },
    rules: { ...base.rules, removeSilence: true, silenceThresholdSec: 0.8 },
    audio: { musicEnabled: true },
  });
}

const keys = (a: ReferenceAnalysis, c: Channel) => suggestionsFor(a, c).map((s) => s.key);

describe("reference suggestions", () => {
  it("reads a near-white caption colour as white", () => {
    expect(keys(analysis(), channel())).toEqual([]);
    const yellow = channel((c) => ({
      ...c,
      style: { ...c.style, subtitle: { ...c.style.subtitle, color: "#FFD400" } },
    }));
    const [colour] = suggestionsFor(analysis(), yellow);
    expect(colour).toMatchObject({ key: "subtitle.color", from: "#FFD400", to: "#FFFFFF" });
  });

  it("suggests a silence length from long pauses under music, not pre-ticked", () => {
    const quick = channel((c) => ({ ...c, rules: { ...c.rules, silenceThresholdSec: 0.4 } }));
    const [silence] = suggestionsFor(analysis(), quick);
    expect(silence).toMatchObject({
      key: "rules.silenceThresholdSec",
      value: 0.8,
      confidence: "low",
      suggested: false,
      why: "ในคลิปตัวอย่างช่วงหยุดพูดเฉลี่ย 0.50 วิ ยาวสุด 1.00 วิ",
    });
  });

  it("takes the pace of cuts when the reference has no sound to measure", () => {
    const silent = analysis((a) => {
      a.audio = null;
    });
    const [silence] = suggestionsFor(silent, channel());
    expect(silence).toMatchObject({ value: 0.4, confidence: "low" });
    expect(silence!.why).toBe("ไม่มีเสียงให้วัด ใช้จังหวะตัดภาพ (เฉลี่ย 3.3 วิต่อช็อต) แทน");
  });

  it("sets a silence length as the cut level's tweak, dropped when it is the level's own", () => {
    const tweaked = channel((c) => ({
      ...c,
      rules: { ...c.rules, cutLevel: 3, cutTweaks: { silenceSec: 0.5 } },
    }));
    const pick = (value: number) => ({
      key: "rules.silenceThresholdSec" as const,
      label: "",
      from: "",
      to: "",
      value,
      confidence: "low" as const,
      why: "",
      suggested: false,
    });
    const own = applySuggestions(tweaked, [pick(0.35)]);
    expect(own.rules.silenceThresholdSec).toBe(0.35);
    expect(own.rules).not.toHaveProperty("cutTweaks");
    const other = applySuggestions(tweaked, [pick(0.6)]);
    expect(other.rules.cutTweaks).toEqual({ silenceSec: 0.6 });
    expect(other.style).toBe(tweaked.style);
  });
});

describe("reference list", () => {
  const entry = (id: string, extra: Partial<ReferenceEntry> = {}): ReferenceEntry => ({
    id,
    kind: "link",
    value: "https://a.example/v",
    label: "a.example",
    addedAt: "2024-01-01T00:00:00Z",
    status: "pending",
    ...extra,
  });

  it("keeps each clip once: applied over analysed over the rest, else the earlier", () => {
    const list = [
      entry("plain"),
      entry("analysed", { value: " https://a.example/v ", analysis: analysis() }),
      entry("applied", { analysis: analysis(), appliedAt: "x" }),
      entry("other", { value: "https://b.example/v" }),
      entry("other-again", { value: "https://b.example/v" }),
      entry("file", { kind: "file", value: "https://b.example/v" }),
    ];
    expect(duplicateIds(list).sort()).toEqual(["analysed", "other-again", "plain"]);
  });

  it("keeps what it cannot read when the list changes, and shows no damaged analysis", () => {
    const damaged = { ...entry("damaged"), analysis: { fileName: "x.mp4" } };
    const stored = channel((c) => ({
      ...c,
      style: { ...c.style, references: [{ id: 7 }, damaged] },
    }));
    expect(referencesOf(stored).map((e) => [e.id, e.analysis])).toEqual([["damaged", undefined]]);
    const added = withReferences(stored, (list) => [
      ...list.map((e) => ({ ...e, error: "x" })),
      entry("new"),
    ]);
    expect(added.style.references).toEqual([{ id: 7 }, { ...damaged, error: "x" }, entry("new")]);
  });
});
