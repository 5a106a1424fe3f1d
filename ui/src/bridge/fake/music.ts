// Music and sound search outside the shell: generated sample results, four a page for three
// pages, cycling through the licences the app accepts; adding refuses a licence it does not.
import { thDub } from "../../i18n/thDub";
import { pageError } from "../errors";
import type { FakeAnswers } from "./table";

const PAGE_SIZE = 4;
const PAGES = 3;
const MUSIC_LICENCES = ["by-sa", "by", "cc0"];
const SOUND_LICENCES = ["pdm", "by", "cc0"];
const ACCEPTED: Record<string, readonly string[]> = {
  music: ["cc0", "pdm", "by", "by-sa"],
  sfx: ["cc0", "pdm", "by"],
};

type Query = { query?: unknown; kind?: unknown; page?: unknown };

function samples(query: Query) {
  const text = typeof query.query === "string" ? query.query.trim() : "";
  if (!text) throw pageError("invalid_request", thDub.musicFake.blankQuery);
  const kind = query.kind === "sfx" ? "sfx" : "music";
  const page = Math.min(PAGES, Math.max(1, Math.floor(Number(query.page) || 1)));
  const licences = kind === "sfx" ? SOUND_LICENCES : MUSIC_LICENCES;
  const results = Array.from({ length: PAGE_SIZE }, (_, i) => {
    const n = (page - 1) * PAGE_SIZE + i + 1;
    const license = licences[(n - 1) % licences.length]!;
    return {
      id: `sample-${kind}-${n}`,
      title: `${text} ${n}`,
      creator: kind === "sfx" ? thDub.musicFake.recorder(n) : thDub.musicFake.artist(n),
      license,
      licenseVersion: license.startsWith("by") ? "4.0" : null,
      source: "openverse",
      sourceLabel: "Openverse",
      shareAlike: license === "by-sa",
      durationSec: kind === "sfx" ? 1 + (n % 3) : 60 + 15 * n,
      tags: kind === "sfx" ? ["sfx"] : ["speed_medium", "instrumental"],
      instrumental: kind !== "sfx",
      kind,
    };
  });
  return {
    results,
    page,
    pageSize: PAGE_SIZE,
    pageCount: PAGES,
    resultCount: PAGE_SIZE * PAGES,
    hasNext: page < PAGES,
    blocked: 0,
    attribution: { text: "Openverse", url: "https://openverse.org" },
    cached: false,
  };
}

export const musicAnswers: FakeAnswers = {
  music_search: ({ query }) => samples(query as Query),
  music_add: ({ result }) => {
    const r = result as { id?: string; title?: string; license?: string; kind?: string };
    const kind = r.kind === "sfx" ? "sfx" : "music";
    if (!ACCEPTED[kind]!.includes(r.license ?? "")) {
      throw pageError("license_changed", thDub.musicFake.licenseRefused);
    }
    return {
      path: `/music/${r.id ?? "track"}.mp3`,
      file: `${r.id ?? "track"}.mp3`,
      durationSec: 90,
      size: 0,
      cached: false,
      licenseChanged: false,
      credit: {
        provider: "openverse",
        id: r.id ?? "",
        title: r.title ?? "",
        license: r.license ?? "",
      },
    };
  },
  music_allow: () => "",
  music_preview: () => "",
  music_beats: () => null,
};
