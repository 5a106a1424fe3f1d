// Music and sound sources: the free Creative Commons search, previews, adding a result to the
// library with its licence, the beat grid of a song, and preparing built-in and local sounds
// for playback. The replies are checked here: their handlers do not register a reply type yet.
import { invoke } from "./invoke";
import { checked, z } from "./reply";

const resultSchema = () =>
  z.looseObject({
    id: z.string(),
    title: z.string(),
    creator: z._default(z.nullable(z.string()), null),
    creatorUrl: z.optional(z.nullable(z.string())),
    license: z.string(),
    licenseVersion: z.optional(z.nullable(z.string())),
    licenseLabel: z.optional(z.nullable(z.string())),
    licenseUrl: z.optional(z.nullable(z.string())),
    landingUrl: z.optional(z.nullable(z.string())),
    source: z.optional(z.nullable(z.string())),
    sourceLabel: z.optional(z.nullable(z.string())),
    shareAlike: z._default(z.boolean(), false),
    durationSec: z._default(z.nullable(z.number()), null),
    tags: z._default(z.array(z.string()), []),
    instrumental: z.optional(z.nullable(z.boolean())),
    kind: z._default(z.enum(["music", "sfx"]), "music"),
  });
export type MusicResult = z.output<ReturnType<typeof resultSchema>>;

const pageSchema = () =>
  z.looseObject({
    results: z.array(resultSchema()),
    page: z.number(),
    pageSize: z.number(),
    pageCount: z._default(z.number(), 1),
    resultCount: z._default(z.number(), 0),
    hasNext: z.boolean(),
    blocked: z._default(z.number(), 0),
    attribution: z.optional(z.nullable(z.looseObject({ text: z.string(), url: z.string() }))),
    cached: z._default(z.boolean(), false),
  });
export type MusicSearchPage = z.output<ReturnType<typeof pageSchema>>;

const creditSchema = () =>
  z.looseObject({
    provider: z.optional(z.string()),
    id: z.optional(z.string()),
    title: z.optional(z.nullable(z.string())),
    creator: z.optional(z.nullable(z.string())),
    license: z.optional(z.nullable(z.string())),
    licenseLabel: z.optional(z.nullable(z.string())),
    line: z.optional(z.nullable(z.string())),
    shareAlike: z.optional(z.boolean()),
  });
export type MusicCredit = z.output<ReturnType<typeof creditSchema>>;

const addedSchema = () =>
  z.looseObject({
    path: z.string(),
    file: z.string(),
    durationSec: z._default(z.nullable(z.number()), null),
    size: z._default(z.number(), 0),
    cached: z._default(z.boolean(), false),
    licenseChanged: z._default(z.boolean(), false),
    credit: z._default(z.nullable(creditSchema()), null),
  });
export type AddedTrack = z.output<ReturnType<typeof addedSchema>>;

const beatsSchema = () =>
  z.looseObject({
    bpm: z.number(),
    beats: z.array(z.number()),
    strength: z._default(z.array(z.number()), []),
    durationSec: z.number(),
  });
export type BeatGrid = z.output<ReturnType<typeof beatsSchema>>;

export interface MusicQuery {
  query: string;
  kind?: "music" | "sfx";
  page?: number;
  pageSize?: number;
  length?: "any" | "short" | "medium" | "long";
  mood?: string;
  tempo?: string;
}

/** A page of search results: 20 per page, any length and page 1 unless the caller says. */
export function musicSearch(query: MusicQuery): Promise<MusicSearchPage> {
  return invoke("music_search", {
    query: { pageSize: 20, length: "any", page: 1, ...query },
  }).then(checked("music_search", pageSchema()));
}

/** Lets the page load a local music file; answers the URL to load. */
export function musicAllow(path: string): Promise<string> {
  return invoke("music_allow", { path }).then(checked("music_allow", z.string()));
}

export function musicPreview(result: MusicResult): Promise<string> {
  return invoke("music_preview", { result }).then(checked("music_preview", z.string()));
}

/** Downloads a result with its licence record into the library (job of kind `music` or `sfx`). */
export function musicAdd(result: MusicResult, jobId: string): Promise<AddedTrack> {
  return invoke("music_add", { result, jobId }).then(checked("music_add", addedSchema()));
}

/** The beat grid of a song; null when none could be read. */
export function musicBeats(path: string): Promise<BeatGrid | null> {
  return invoke("music_beats", { path }).then(checked("music_beats", z.nullable(beatsSchema())));
}

/** A playable URL of a built-in sound. */
export function sfxBuiltin(sound: string): Promise<string> {
  return invoke("sfx_builtin", { sound }).then(checked("sfx_builtin", z.string()));
}

/** A local sound file made ready for playback; answers its URL. */
export function sfxLocalPrepare(path: string): Promise<string> {
  return invoke("sfx_local_prepare", { path }).then(checked("sfx_local_prepare", z.string()));
}
