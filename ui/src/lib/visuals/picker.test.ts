// @vitest-environment node
import { describe, expect, it } from "vitest";
import { pageError } from "../../bridge";
import { type BrollResult, type SearchPage, type SearchQuery } from "../../bridge/broll";
import {
  chooseFilter,
  chooseStyle,
  interleave,
  PickerSearch,
  pickerRequests,
  type PickerFilter,
} from "./picker";
import { stockSearchSources } from "./stockSources";

const sources = stockSearchSources();
const all: PickerFilter = { source: "all", kind: "all", style: "real" };

function hit(provider: BrollResult["provider"], id: string): BrollResult {
  return {
    id,
    provider,
    previewUrl: "",
    thumbUrl: "",
    width: 1080,
    height: 1920,
    durationSec: 5,
    author: "a",
    authorUrl: "",
    license: "CC0",
    pageUrl: "",
    files: [],
    kind: "video",
    title: id,
    tags: [],
    licenseUrl: "",
    shareAlike: false,
    site: "",
  };
}

function page(q: SearchQuery, ids: string[], hasNext = false): SearchPage {
  return {
    provider: q.source!,
    results: ids.map((id) => hit(q.source!, id)),
    page: q.page ?? 1,
    perPage: q.perPage ?? 18,
    totalResults: 100,
    hasNext,
    rateLimitRemaining: null,
    attribution: { text: `by ${q.source}`, url: "" },
    cached: false,
  };
}

describe("picker requests and chips", () => {
  it("asks each chosen catalogue with the kind the filter names", () => {
    const asked = (f: PickerFilter) =>
      pickerRequests(f, sources).map((r) => `${r.source}/${r.kind}`);
    expect(asked(all)).toEqual([
      "pexels/video",
      "pixabay/video",
      "wikimedia/image",
      "openverse/image",
    ]);
    expect(asked({ ...all, kind: "video" })).toEqual([
      "pexels/video",
      "pixabay/video",
      "wikimedia/video",
    ]);
    expect(asked({ ...all, source: "openverse", kind: "video" })).toEqual([]);
    expect(asked({ source: "pixabay", kind: "image", style: "vector" })).toEqual(["pixabay/image"]);
  });

  it("a look selects its catalogue and kind; a filter that does not fit resets it", () => {
    const vector = chooseStyle(all, "vector", sources);
    expect(vector).toEqual({ source: "pixabay", kind: "image", style: "vector" });
    expect(chooseStyle(all, "animation", sources)).toEqual({
      source: "pixabay",
      kind: "video",
      style: "animation",
    });
    expect(chooseFilter(vector, { kind: "video" }, sources).style).toBe("real");
    expect(chooseFilter(vector, { source: "pexels" }, sources).style).toBe("real");
    expect(chooseFilter(vector, { source: "pixabay" }, sources).style).toBe("vector");
  });

  it("interleaves batches and shows a provider id once", () => {
    const a = [hit("pexels", "1"), hit("pexels", "2")];
    const b = [hit("pexels", "1"), hit("pixabay", "1"), hit("pixabay", "3")];
    expect(interleave([a, b]).map((r) => `${r.provider}:${r.id}`)).toEqual([
      "pexels:1",
      "pexels:2",
      "pixabay:1",
      "pixabay:3",
    ]);
  });
});

describe("picker search", () => {
  const options = { orientation: "portrait" as const, minDurationSec: 3 };

  it("voids the answers of a slower older search", async () => {
    const waits: Record<string, () => void> = {};
    const run = (q: SearchQuery) =>
      new Promise<SearchPage>((resolve) => {
        waits[q.query] = () => resolve(page(q, [q.query]));
      });
    const search = new PickerSearch(run, options);
    const requests = pickerRequests({ ...all, source: "pexels" }, sources);
    const older = search.search("old", requests);
    const newer = search.search("new", requests);
    waits.new!();
    waits.old!();
    expect(await older).toBeNull();
    expect((await newer)?.results.map((r) => r.id)).toEqual(["new"]);
  });

  it("asks per page 18 for clips and 12 for stills, collects failures, loads more", async () => {
    const asked: SearchQuery[] = [];
    const run = (q: SearchQuery) => {
      asked.push(q);
      if (q.source === "pixabay") return Promise.reject(pageError("no_key", "ไม่มี key"));
      return Promise.resolve(
        page(q, [`${q.source}-${q.page}`], q.source === "pexels" && q.page === 1),
      );
    };
    const search = new PickerSearch(run, options);
    const first = (await search.search("cat", pickerRequests(all, sources)))!;
    expect(asked.map((q) => q.perPage)).toEqual([18, 18, 12, 12]);
    expect(asked.every((q) => q.orientation === "portrait" && q.minDurationSec === 3)).toBe(true);
    expect(first.failures).toEqual([{ source: "pixabay", code: "no_key", message: "ไม่มี key" }]);
    expect(first.error).toBeUndefined();
    const more = (await search.more(first))!;
    expect(asked.slice(4).map((q) => `${q.source}/${q.page}`)).toEqual(["pexels/2"]);
    expect(more.results.map((r) => r.id)).toEqual([
      "pexels-1",
      "wikimedia-1",
      "openverse-1",
      "pexels-2",
    ]);
    expect(more.batches.some((b) => b.more)).toBe(false);
  });

  it("shows the first failure when no catalogue answered", async () => {
    const search = new PickerSearch(() => Promise.reject(pageError("no_key", "x")), options);
    const out = await search.search("cat", pickerRequests(all, sources));
    expect(out?.error).toMatchObject({ source: "pexels", code: "no_key" });
  });
});
