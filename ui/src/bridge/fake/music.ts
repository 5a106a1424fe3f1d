// Music and sound search outside the shell: generated sample results, four a page for three
// pages, cycling through the licences the app accepts; adding refuses a licence it does not.
import { thDub } from "../../i18n/thDub";
import { pageError } from "../errors";
import type { MusicResult, MusicSearchPage } from "../commands.gen";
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

function samples(query: Query): MusicSearchPage {
  const text = typeof query.query === "string" ? query.query.trim() : "";
  if (!text) throw pageError("invalid_request", thDub.musicFake.blankQuery);
  const kind = query.kind === "sfx" ? "sfx" : "music";
  const page = Math.min(PAGES, Math.max(1, Math.floor(Number(query.page) || 1)));
  const licences = kind === "sfx" ? SOUND_LICENCES : MUSIC_LICENCES;
  const results = Array.from({ length: PAGE_SIZE }, (_, i) => {
    const n = (page - 1) * PAGE_SIZE + i + 1;
    const license = licences[(n - 1) % licences.length]!;
    const result: MusicResult = {
      id: `sample-${kind}-${n}`,
      title: `${text} ${n}`,
      creator: kind === "sfx" ? thDub.musicFake.recorder(n) : thDub.musicFake.artist(n),
      creatorUrl: "",
      license,
      licenseVersion: license.startsWith("by") ? "4.0" : "",
      licenseLabel: license.toUpperCase(),
      licenseUrl: "",
      landingUrl: "",
      audioUrl: "",
      source: "openverse",
      sourceLabel: "Openverse",
      durationSec: kind === "sfx" ? 1 + (n % 3) : 60 + 15 * n,
      fileType: "mp3",
      shareAlike: license === "by-sa",
      instrumental: kind !== "sfx",
      tags: kind === "sfx" ? ["sfx"] : ["speed_medium", "instrumental"],
      kind,
    };
    return result;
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
  music_search: ({ query }) => samples(query),
  music_add: ({ result }) => {
    const kind = result.kind === "sfx" ? "sfx" : "music";
    if (!ACCEPTED[kind]!.includes(result.license)) {
      throw pageError("license_changed", thDub.musicFake.licenseRefused);
    }
    return {
      path: `/music/${result.id}.mp3`,
      file: `${result.title}.mp3`,
      durationSec: result.durationSec ?? null,
      size: 0,
      cached: false,
      licenseChanged: false,
      credit: {
        provider: "openverse",
        id: result.id,
        title: result.title,
        creator: result.creator,
        creatorUrl: result.creatorUrl,
        license: result.license,
        licenseVersion: result.licenseVersion,
        licenseLabel: result.licenseLabel,
        licenseUrl: result.licenseUrl,
        landingUrl: result.landingUrl,
        source: result.source,
        sourceLabel: result.sourceLabel,
        shareAlike: result.shareAlike,
        line: "",
        attribution: "",
        downloadedAt: 0,
      },
    };
  },
  music_allow: () => "",
  music_preview: () => "",
  // No pulse outside the app: the page reads an empty grid as none.
  music_beats: () => ({ bpm: 0, beats: [], strength: [], durationSec: 0 }),
};
