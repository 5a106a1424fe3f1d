// @vitest-environment node
import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, RenderRecord } from "../../lib/project/types";
import type { BrollRecord } from "../../lib/project/records";
import {
  checklistRows,
  exportReadiness,
  phaseStates,
  renderIsStale,
  type RatioRow,
} from "./renderRules";

const states = (...args: Parameters<typeof phaseStates>) =>
  phaseStates(...args).map((p) => `${p.phase}:${p.state}`);

describe("render checklist", () => {
  it.each([
    ["no job, nothing rendered: the first phase waits active", undefined, false, "captions"],
    ["probe counts as extract", { status: "running", phase: "probe" }, false, "extract"],
    [
      "an unknown phase makes the first active",
      { status: "running", phase: "warmup" },
      false,
      "captions",
    ],
    ["the back end's own phase", { status: "running", phase: "measure" }, true, "measure"],
  ] as const)("%s", (_name, job, rendered, active) => {
    const rows = phaseStates(job, rendered);
    const at = rows.findIndex((r) => r.phase === active);
    expect(rows.map((r) => r.state)).toEqual(
      rows.map((_, i) => (i < at ? "done" : i === at ? "active" : "todo")),
    );
  });

  it("is all done once rendered and nothing runs, even after a later failed attempt", () => {
    expect(states(undefined, true).every((s) => s.endsWith(":done"))).toBe(true);
    expect(
      states({ status: "error", phase: "concat" }, true).every((s) => s.endsWith(":done")),
    ).toBe(true);
  });

  it("leaves the failed phase and later ones todo when nothing is rendered", () => {
    expect(states({ status: "error", phase: "concat" }, false)).toEqual([
      "captions:done",
      "matte:done",
      "extract:done",
      "concat:todo",
      "measure:todo",
      "compose:todo",
    ]);
  });
});

const record = (extra: Partial<RenderRecord> = {}): RenderRecord => ({
  outPath: "/p/render/c/c_9x16.mp4",
  durationSec: 4,
  width: 720,
  height: 1280,
  size: 1,
  captions: 0,
  ...extra,
});

describe("stale renders and export readiness", () => {
  it.each([
    ["same settings and decoration", { settingsKey: "a", finishKey: "f" }, "a", "f", false],
    ["settings changed", { settingsKey: "a", finishKey: "f" }, "b", "f", true],
    ["current settings unknown: not judged", { settingsKey: "a" }, null, "f", false],
    ["decoration changed", { settingsKey: "a", finishKey: "f" }, "a", "g", true],
    [
      "decoration stored with its keys in another order",
      { settingsKey: "a", finishKey: '{"sfx":{"volume":60,"pop":1},"music":null}' },
      "a",
      '{"music":null,"sfx":{"pop":1,"volume":60}}',
      false,
    ],
    ["an old render without keys", {}, "b", "g", false],
  ] as const)("%s", (_name, keys, settingsKey, finishKey, stale) => {
    expect(renderIsStale(record(keys), { settingsKey, finishKey })).toBe(stale);
  });

  const row = (ratio: RatioRow["ratio"], extra: Partial<RatioRow>): RatioRow => ({
    ratio,
    rendered: undefined,
    running: undefined,
    stale: false,
    ...extra,
  });

  it("asks to confirm stale and missing sizes, blocks while running or with nothing rendered", () => {
    const done = record();
    expect(exportReadiness([row("9:16", {})])).toEqual({ kind: "none" });
    expect(
      exportReadiness([row("9:16", { rendered: done }), row("1:1", { running: {} as never })]),
    ).toEqual({ kind: "running" });
    expect(exportReadiness([row("9:16", { rendered: done, stale: true }), row("1:1", {})])).toEqual(
      { kind: "confirm", stale: ["9:16"], missing: ["1:1"] },
    );
    expect(exportReadiness([row("9:16", { rendered: done })])).toEqual({ kind: "ready" });
  });
});

describe("the cut-out row of the checklist", () => {
  const entry = (id: string, sceneId: string, change: Record<string, unknown> = {}) => ({
    id,
    sceneId,
    offsetSec: 0,
    durationSec: 1.5,
    zoom: 1.15,
    matte: true,
    asset: { kind: "stock", path: `/p/${id}.mp4`, label: id, durationSec: 4 },
    ...change,
  });
  const plan = (sceneId: string, outStart: number) => ({
    sceneId,
    beat: "POINT",
    ranges: [{ source: "v1", start: outStart, end: outStart + 4 }],
    outStart,
    outEnd: outStart + 4,
    highlights: [],
    brollSlots: [],
  });
  const clip = (broll: BrollRecord[]): Clip => ({
    id: "c1",
    storyOptionId: "o1",
    title: "คลิป",
    ratios: ["9:16"],
    scenes: [
      {
        id: "s2",
        kind: "POINT",
        tone: "blue",
        start: "0:04",
        end: "0:08",
        text: "",
        status: "review",
        tags: [],
        framing: "face",
        // The scene whose b-roll is off.
        options: { subtitles: true, broll: false, matte: false, zoom: false },
        chat: [],
      },
    ],
    board: { scenes: [], plans: [plan("s1", 0), plan("s2", 4)], totalSec: 8, warnings: [] },
    broll,
  });
  const project = newProject(sampleChannel(), "p1", "footage", "ทดสอบ");
  const matteRow = (c: Clip) =>
    checklistRows(project, c, { status: "running", phase: "matte" }, undefined).find(
      (r) => r.phase === "matte",
    );

  it("counts the b-roll the render cuts a speaker out for, and is the active row meanwhile", () => {
    const row = matteRow(
      clip([
        entry("a", "s1"),
        entry("b", "s1", { offsetSec: 2 }),
        // Not cut out: a full-frame picture, a place without a picture, one skipped, and one
        // in a scene whose b-roll is off.
        entry("c", "s1", { matte: false }),
        entry("d", "s1", { asset: undefined, userAdded: true }),
        entry("e", "s1", { skip: true }),
        entry("f", "s2"),
      ]),
    );
    expect(row).toEqual({
      phase: "matte",
      label: "ตัดคนออกจากฉากหลัง (B-roll หลังคนพูด) · 2 จุด",
      state: "active",
    });
  });

  it("is left out when nothing is cut out", () => {
    expect(matteRow(clip([entry("c", "s1", { matte: false }), entry("f", "s2")]))).toBeUndefined();
  });
});
