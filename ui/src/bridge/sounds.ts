// Sound effects: the standard pack and the sound folders on the user's disk.
import { invoke } from "./invoke";
import { checked, z } from "./reply";

export interface BundledSound {
  id: string;
  nameTh: string;
  nameEn: string;
  category: string;
  durationSec: number;
}

export interface SoundOverride {
  category?: string;
  voice?: boolean;
  explicit?: boolean;
}

export interface LocalSoundSettings {
  folders: string[];
  overrides: Record<string, SoundOverride>;
  aiVoice: boolean;
}

export interface LocalSound {
  path: string;
  name: string;
  folder: string;
  ext: string;
  durationSec: number | null;
}

const overrideSchema = () =>
  z.object({
    category: z.optional(z.string()),
    voice: z.optional(z.boolean()),
    explicit: z.optional(z.boolean()),
  });

const settingsSchema = () =>
  z.object({
    folders: z.array(z.string()),
    overrides: z.record(z.string(), overrideSchema()),
    aiVoice: z.optional(z.boolean()),
  });

const toSettings = (reply: z.infer<ReturnType<typeof settingsSchema>>): LocalSoundSettings => ({
  folders: reply.folders,
  overrides: reply.overrides,
  aiVoice: reply.aiVoice === true,
});

export function sfxBundledList(): Promise<BundledSound[]> {
  return invoke("sfx_bundled_list").then(
    checked(
      "sfx_bundled_list",
      z.array(
        z.object({
          id: z.string(),
          nameTh: z.string(),
          nameEn: z.string(),
          category: z.string(),
          durationSec: z.number(),
        }),
      ),
    ),
  );
}

export function sfxLocalGet(): Promise<LocalSoundSettings> {
  return invoke("sfx_local_get").then(checked("sfx_local_get", settingsSchema())).then(toSettings);
}

export function sfxLocalSet(settings: LocalSoundSettings): Promise<LocalSoundSettings> {
  return invoke("sfx_local_set", { settings })
    .then(checked("sfx_local_set", settingsSchema()))
    .then(toSettings);
}

export function sfxLocalScan(): Promise<LocalSound[]> {
  return invoke("sfx_local_scan")
    .then(
      checked(
        "sfx_local_scan",
        z.object({
          items: z.array(
            z.object({
              path: z.string(),
              name: z.string(),
              folder: z.string(),
              ext: z.string(),
              durationSec: z.optional(z.nullable(z.number())),
            }),
          ),
        }),
      ),
    )
    .then((reply) =>
      reply.items.map((item) => ({ ...item, durationSec: item.durationSec ?? null })),
    );
}

export interface LocalScanFolder {
  path: string;
  exists: boolean;
  count: number;
  truncated: boolean;
}

/** The scan with what it found of each folder and how many files it skipped. */
export interface LocalScanReport {
  items: LocalSound[];
  folders: LocalScanFolder[];
  skipped: number;
}

export function sfxLocalScanReport(): Promise<LocalScanReport> {
  return invoke("sfx_local_scan")
    .then(
      checked(
        "sfx_local_scan",
        z.object({
          items: z.array(
            z.object({
              path: z.string(),
              name: z.string(),
              folder: z.string(),
              ext: z.string(),
              durationSec: z.optional(z.nullable(z.number())),
            }),
          ),
          folders: z.optional(
            z.array(
              z.object({
                path: z.string(),
                exists: z.boolean(),
                count: z.number(),
                truncated: z.boolean(),
              }),
            ),
          ),
          skipped: z.optional(z.number()),
        }),
      ),
    )
    .then((reply) => ({
      items: reply.items.map((item) => ({ ...item, durationSec: item.durationSec ?? null })),
      folders: reply.folders ?? [],
      skipped: reply.skipped ?? 0,
    }));
}
