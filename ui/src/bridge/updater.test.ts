// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  compareVersions,
  downloadPercent,
  localizedText,
  noteLines,
  parseVersion,
  updateFromReply,
} from "./updater";

describe("compareVersions", () => {
  it.each([
    ["0.1.45", "0.2.0", -1],
    ["0.1.45", "v0.2.0-beta.1", -1],
    ["0.2.0", "0.2", 0],
    ["0.2.0", "0.2.0+build.7", 0],
    ["1", "0.99.99", 1],
    ["0.10.0", "0.9.9", 1],
    ["v1.2.3", "1.2.3", 0],
    ["1.2.3.4", "1.2.3", null],
    ["1.x", "1.0", null],
    ["", "1.0", null],
    ["V1.0", "1.0", null],
  ] as const)("%s vs %s", (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });

  it("reads missing parts as 0", () => {
    expect(parseVersion("v2")).toEqual([2, 0, 0]);
    expect(parseVersion("2.5-rc1")).toEqual([2, 5, 0]);
  });
});

describe("updateFromReply", () => {
  const reply = (rawJson: Record<string, unknown>, body: string | null = null) => ({
    rid: 9,
    version: "0.2.0",
    date: "2026-10-01T00:00:00Z",
    body,
    rawJson,
  });

  it("forces an update whose minimum is above the running version", () => {
    const update = updateFromReply(reply({ minVersion: "v0.2.0-beta" }), "0.1.45");
    expect(update.forced).toBe(true);
    expect(update.minVersion).toBe("v0.2.0-beta");
    expect(updateFromReply(reply({ minVersion: "0.2" }), "0.1.45").forced).toBe(true);
    expect(updateFromReply(reply({ minVersion: "0.1.45" }), "0.1.45").forced).toBe(false);
    expect(updateFromReply(reply({ minVersion: "soon" }), "0.1.45").forced).toBe(false);
    expect(updateFromReply(reply({}), "0.1.45").forced).toBe(false);
  });

  it("takes notes from notesI18n, else the body, else notes", () => {
    expect(
      updateFromReply(reply({ notesI18n: { th: "ไทย" }, notes: "n" }, "b"), null).notes,
    ).toEqual({
      th: "ไทย",
      en: "ไทย",
    });
    expect(updateFromReply(reply({ notes: "n" }, "b"), null).notes).toEqual({ th: "b", en: "b" });
    expect(updateFromReply(reply({ notes: "n" }, "  "), null).notes).toEqual({ th: "n", en: "n" });
    expect(updateFromReply(reply({}), null).notes).toBeUndefined();
  });

  it("keeps the force message in both languages", () => {
    const update = updateFromReply(reply({ forceMessage: { en: "Please update" } }), "0.1.45");
    expect(update.forceMessage).toEqual({ th: "Please update", en: "Please update" });
  });
});

describe("note helpers", () => {
  it("treats blank texts as absent", () => {
    expect(localizedText({ th: " ", en: "" })).toBeUndefined();
    expect(localizedText("")).toBeUndefined();
    expect(localizedText(5)).toBeUndefined();
  });

  it("splits notes into lines without list marks", () => {
    const notes = { th: "- แก้บั๊ก\n• เร็วขึ้น · * ใหม่\r\n\n", en: "" };
    expect(noteLines(notes, "th")).toEqual(["แก้บั๊ก", "เร็วขึ้น", "ใหม่"]);
    expect(noteLines(notes, "en")).toEqual(["แก้บั๊ก", "เร็วขึ้น", "ใหม่"]);
    expect(noteLines(undefined)).toEqual([]);
  });

  it.each([
    [0, 100, 0],
    [50, 200, 25],
    [1, 3, 33],
    [250, 200, 100],
    [10, 0, undefined],
    [10, null, undefined],
  ] as const)("%s of %s bytes is %s%%", (done, total, expected) => {
    expect(downloadPercent(done, total)).toBe(expected);
  });
});
