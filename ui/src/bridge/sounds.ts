// Sound effects: the standard pack and the sound folders on the user's disk.
import type {
  BundledSound,
  LocalScanResult,
  LocalSfxSettings,
  LocalSound,
  LocalSoundFolder,
} from "./commands.gen";
import { invoke } from "./invoke";
import { checkReply, z } from "./reply";

export type { BundledSound, LocalSound };

export interface SoundOverride {
  category?: string;
  voice?: boolean;
  explicit?: boolean;
}

/** The folder settings, with the overrides (free JSON to the back end) read as the page keeps them. */
export type LocalSoundSettings = Omit<LocalSfxSettings, "overrides"> & {
  overrides: Record<string, SoundOverride>;
};

const overridesSchema = () =>
  z.record(
    z.string(),
    z.object({
      category: z.optional(z.string()),
      voice: z.optional(z.boolean()),
      explicit: z.optional(z.boolean()),
    }),
  );

const toSettings =
  (cmd: "sfx_local_get" | "sfx_local_set") =>
  (reply: LocalSfxSettings): LocalSoundSettings => ({
    ...reply,
    overrides: checkReply(cmd, overridesSchema(), reply.overrides),
  });

export function sfxBundledList(): Promise<BundledSound[]> {
  return invoke("sfx_bundled_list");
}

export function sfxLocalGet(): Promise<LocalSoundSettings> {
  return invoke("sfx_local_get").then(toSettings("sfx_local_get"));
}

export function sfxLocalSet(settings: LocalSoundSettings): Promise<LocalSoundSettings> {
  return invoke("sfx_local_set", { settings }).then(toSettings("sfx_local_set"));
}

export function sfxLocalScan(): Promise<LocalSound[]> {
  return invoke("sfx_local_scan").then((reply) => reply.items);
}

export type LocalScanFolder = LocalSoundFolder;

/** The scan with what it found of each folder and how many files it skipped. */
export type LocalScanReport = LocalScanResult;

export function sfxLocalScanReport(): Promise<LocalScanReport> {
  return invoke("sfx_local_scan");
}
