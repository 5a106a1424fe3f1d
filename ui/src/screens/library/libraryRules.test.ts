// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  kindOfName,
  type LibraryEntry,
  parseTags,
  sizeText,
  sortEntries,
  viewerAfterRemoval,
  withoutEntries,
} from "./libraryRules";

const entry = (id: string, extra: Partial<LibraryEntry> = {}): LibraryEntry => ({
  id,
  path: `/lib/${id}.mp4`,
  name: `${id}.mp4`,
  kind: "video",
  size: 0,
  tags: [],
  addedAt: 0,
  ...extra,
});

describe("library rules", () => {
  it.each([
    ["clip.MOV", "video"],
    ["โลโก้.HeIc", "image"],
    ["jingle.flac", "audio"],
    ["notes.txt", null],
    ["README", null],
    ["trailing.", null],
    ["folder.mp4/file", null],
  ])("the kind of %s is %s", (name, kind) => {
    expect(kindOfName(name)).toBe(kind);
  });

  it("keeps one copy of a tag typed twice in different case", () => {
    expect(parseTags("ร้าน, Logo\nlogo,, ร้าน ,เมนู")).toEqual(["ร้าน", "Logo", "เมนู"]);
    expect(parseTags("ก".repeat(50))).toEqual(["ก".repeat(40)]);
    expect(parseTags(Array.from({ length: 25 }, (_, i) => `t${i}`).join(","))).toHaveLength(20);
  });

  it.each([
    [0, "1 KB"],
    [1536, "2 KB"],
    [5 * 1024 * 1024, "5 MB"],
    [1.25 * 1024 ** 3, "1.3 GB"],
  ])("writes %d bytes as %s", (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  it("sorts names as numbers and keeps the library order on equal keys", () => {
    const list = [entry("ร้าน 10"), entry("ร้าน 2"), entry("a", { addedAt: 5 }), entry("b")];
    // Thai collation: Thai letters before Latin ones.
    expect(sortEntries(list, "name").map((e) => e.id)).toEqual(["ร้าน 2", "ร้าน 10", "a", "b"]);
    // Newest first; of those added at the same time, the later in the library comes first.
    expect(sortEntries(list, "new").map((e) => e.id)).toEqual(["a", "b", "ร้าน 2", "ร้าน 10"]);
    expect(sortEntries(list, "old").map((e) => e.id)).toEqual(["ร้าน 10", "ร้าน 2", "b", "a"]);
  });

  it("moves the viewer to the item at the same place, the last one, or nowhere", () => {
    const shown = [entry("a"), entry("b"), entry("c")];
    expect(viewerAfterRemoval(shown, "b", new Set(["b"]))).toBe("c");
    expect(viewerAfterRemoval(shown, "c", new Set(["c"]))).toBe("b");
    expect(viewerAfterRemoval(shown, "a", new Set(["b"]))).toBe("a");
    expect(viewerAfterRemoval(shown, "a", new Set(["a", "b", "c"]))).toBeNull();
  });
});

describe("withoutEntries", () => {
  it("drops only the removed ids and keeps whatever else is stored", () => {
    const stored: unknown[] = [{ id: "a" }, { id: "b" }, "not a record", { name: "no id" }, null];
    expect(withoutEntries(new Set(["a"]))(stored)).toEqual([
      { id: "b" },
      "not a record",
      { name: "no id" },
      null,
    ]);
  });
});
