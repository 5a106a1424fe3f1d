// What the finish preview hears: the clip's sound hits and its music bed as the finish plan has
// them, each file made playable once through the back end. A file that cannot be made playable is
// left out of the preview; the render is not affected.
import { useEffect, useMemo, useState } from "react";
import { isInShell } from "../../bridge";
import { musicAllow, sfxBuiltin, sfxLocalPrepare } from "../../bridge/music";
import type { FinishPlan } from "../../lib/finish";
import { musicGainAt, sfxHits, type SfxRef } from "../../lib/preview/clipPreview";
import type { PlayerMusic, PlayerSound } from "../preview/ScenePlayer";

/** The key a sound file is fetched under, and how to load it. */
export function soundSource(ref: SfxRef): { key: string; load: () => Promise<string> } {
  if (ref.kind === "builtin")
    return { key: `builtin:${ref.sound}`, load: () => sfxBuiltin(ref.sound) };
  const path = ref.kind === "bundled" ? `bundled:${ref.id}` : ref.path;
  return { key: `file:${path}`, load: () => sfxLocalPrepare(path) };
}

export interface PreviewAudioInput {
  sfx: FinishPlan["sfx"];
  music: FinishPlan["music"];
  track: FinishPlan["track"];
  totalSec: number;
}

/** The hits and music of a plan, given the URLs fetched so far (missing ones are left out). */
export function previewAudio(
  input: PreviewAudioInput,
  urls: Readonly<Record<string, string>>,
): { sounds: PlayerSound[]; music: PlayerMusic | null } {
  const sounds = sfxHits(
    input.sfx.map((s) => ({
      ...(s.file ? { file: s.file } : {}),
      sound: s.sound,
      ...(typeof s.maxSec === "number" ? { maxSec: s.maxSec } : {}),
      at: s.at,
      gain: s.gain,
      ...(s.gains ? { gains: s.gains } : {}),
    })),
  ).flatMap((hit): PlayerSound[] => {
    const url = urls[soundSource(hit.ref).key];
    if (!url) return [];
    return [
      {
        id: hit.id,
        t: hit.t,
        gain: hit.gain,
        url,
        ...(hit.durationSec !== undefined ? { durationSec: hit.durationSec } : {}),
      },
    ];
  });
  const m = input.music;
  const url = m ? urls[`music:${m.file}`] : undefined;
  const music: PlayerMusic | null =
    m && url
      ? {
          url,
          name: input.track?.file ?? m.file.split(/[\\/]/).pop() ?? m.file,
          ...(input.track?.durationSec ? { songSec: input.track.durationSec } : {}),
          gainAt: (t) =>
            musicGainAt(
              {
                gain: m.gain,
                ...(typeof m.duckGain === "number" ? { duckGain: m.duckGain } : {}),
                ...(m.fadeInMs !== undefined ? { fadeInMs: m.fadeInMs } : {}),
                ...(m.fadeOutMs !== undefined ? { fadeOutMs: m.fadeOutMs } : {}),
                speech: m.speech ?? [],
              },
              t,
              input.totalSec,
            ),
        }
      : null;
  return { sounds, music };
}

/** The files of a plan that the preview plays, each with its loader. */
function wantedFiles(input: PreviewAudioInput): Map<string, () => Promise<string>> {
  const out = new Map<string, () => Promise<string>>();
  for (const s of input.sfx) {
    const [hit] = sfxHits([{ ...(s.file ? { file: s.file } : {}), sound: s.sound, at: [0], gain: 1 }]); // prettier-ignore
    if (!hit) continue;
    const { key, load } = soundSource(hit.ref);
    out.set(key, load);
  }
  const file = input.music?.file;
  if (file) out.set(`music:${file}`, () => musicAllow(file));
  return out;
}

export function usePreviewAudio(input: PreviewAudioInput): {
  sounds: PlayerSound[];
  music: PlayerMusic | null;
} {
  const [urls, setUrls] = useState<Record<string, string>>({});
  const wanted = wantedFiles(input);
  const wantedKey = [...wanted.keys()].sort().join("\n");
  useEffect(() => {
    // Outside the app no file can be made playable: the preview stays silent.
    if (!isInShell()) return;
    let live = true;
    for (const [key, load] of wanted) {
      if (urls[key]) continue;
      load().then(
        (url) => live && url && setUrls((known) => ({ ...known, [key]: url })),
        () => undefined,
      );
    }
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wantedKey]);
  const { sfx, music, track, totalSec } = input;
  return useMemo(
    () => previewAudio({ sfx, music, track, totalSec }, urls),
    [sfx, music, track, totalSec, urls],
  );
}
