import { describe, expect, it } from "vitest";
import type { RenderRecord } from "../../lib/project/types";
import { exportReadiness, phaseStates, renderIsStale, type RatioRow } from "./renderRules";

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
