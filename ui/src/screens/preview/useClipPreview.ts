// The decorations of a talking-head preview, ready for the scene player: the captions drawn once
// their font is in, the hook, logo, pop-up and freeze-callout images drawn into data URLs (each
// set redrawn only when what it depends on changes; a failed set stays empty), the playable URL
// of every sound and of the music, the zoom and the transitions.
import { useEffect, useMemo, useRef, useState } from "react";
import { assetUrl, isInShell } from "../../bridge";
import { musicAllow } from "../../bridge/music";
import { drawCaption, previewCaptionState, previewScale, CAPTION_PROBE } from "../../lib/captions";
import type { CaptionCue } from "../../lib/captions";
import { renderBrandOverlays } from "../../lib/finish";
import { brandColorOf, decorAccent, popupPaint } from "../../lib/finish/paint";
import { prepareFont } from "../../lib/fonts/loader";
import { builtinSoundUrl, localSoundUrl } from "../../lib/music/sources";
import { popupY, renderFreezeCallouts, renderPopupFrames } from "../../lib/popups";
import type { SfxRef } from "../../lib/preview/clipPreview";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import { channelLookTables } from "../../lib/finish/color";
import { useClipTranscripts } from "../finish/panels/useClipFinish";
import { musicLevel, previewDecor, type PreviewDecor } from "./clipDecor";
import type { OverlayImage, PopupImage, ScenePlayerProps } from "./ScenePlayer";
import type { JsonRecord } from "../../lib/json/record";

/** Which decorations a screen shows. */
export interface PreviewShows {
  captions?: boolean;
  overlays?: boolean;
  sounds?: boolean;
  music?: boolean;
  zoom?: boolean;
  /** Transitions and freeze frames. */
  motion?: boolean;
  color?: boolean;
}

export type DecorationProps = Pick<
  ScenePlayerProps,
  | "captionAt"
  | "overlays"
  | "sounds"
  | "music"
  | "musicName"
  | "zoomAt"
  | "zoomSpans"
  | "transitions"
  | "freezes"
  | "color"
  | "looks"
>;

/** Runs `make` whenever `key` changes and keeps its answer; a failure leaves `empty`. */
export function useKeyed<T>(key: string | null, empty: T, make: () => Promise<T>): T {
  const [held, setHeld] = useState<{ key: string; value: T } | null>(null);
  const makeRef = useRef(make);
  makeRef.current = make;
  useEffect(() => {
    if (key === null) return;
    let live = true;
    makeRef.current().then(
      (value) => live && setHeld({ key, value }),
      () => live && setHeld({ key, value: empty }),
    );
    return () => {
      live = false;
    };
    // `empty` is a constant of the caller.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return held && held.key === key ? held.value : empty;
}

const NO_IMAGES: {
  images: OverlayImage[];
  popups: PopupImage[];
  callouts: Record<string, string>;
} = { images: [], popups: [], callouts: {} };
const NO_URLS: Record<string, string> = {};

function soundKeyOf(ref: SfxRef): string {
  return ref.kind === "builtin"
    ? `builtin:${ref.sound}`
    : ref.kind === "bundled"
      ? `bundled:${ref.id}`
      : `file:${ref.path}`;
}

async function soundUrlOf(ref: SfxRef): Promise<string> {
  const raw =
    ref.kind === "builtin"
      ? await builtinSoundUrl(ref.sound)
      : await localSoundUrl(ref.kind === "bundled" ? `bundled:${ref.id}` : ref.path);
  return raw ? assetUrl(raw) : "";
}

/** The images of the decor: hook and logo, one settled image per pop-up, the freeze callouts. */
async function drawImages(
  decor: PreviewDecor,
  channel: Channel,
  clip: Clip,
  shows: PreviewShows,
): Promise<typeof NO_IMAGES> {
  const { finish, frame } = decor;
  const brandFonts = channelBrandFonts(channel);
  const brandColor = brandColorOf(channel);
  const accent = decorAccent(channel, finish);
  const out = {
    images: [] as OverlayImage[],
    popups: [] as PopupImage[],
    callouts: {} as Record<string, string>,
  };
  if (shows.overlays) {
    const brand = await renderBrandOverlays({
      clipId: clip.id,
      frame,
      // The hook's lines break where the render's do, drawn at the preview's size.
      layoutFrame: decor.renderFrame,
      fps: 30,
      totalSec: decor.totalSec,
      hook: finish.hook,
      ...(finish.logo ? { logo: finish.logo } : {}),
      initials: channel.initials,
      avatarColor: channel.color,
      // Intro and outro cards join the clip at render time only.
      intro: null,
      outro: null,
      brandColor,
      cardFont: finish.hookFont.font,
      brandFonts,
      inline: true,
    });
    out.images = brand.previews.filter((p) => p.kind === "hook" || p.kind === "logo");
    if (finish.popups.length) {
      const paint = popupPaint(channel, clip, finish, brandFonts);
      const drawn = await renderPopupFrames({
        clipId: clip.id,
        frame,
        fps: 30,
        hits: finish.popups,
        paint,
        inline: true,
      });
      out.popups = drawn.previews.map((p, i) => ({
        url: p.url,
        start: p.start,
        duration: p.duration,
        cx: 0.5,
        cy: popupY(finish.popups[i]?.place ?? paint.place, paint.subtitlePosition),
      }));
    }
  }
  if (shows.motion && finish.freezes.length) {
    const drawn = await renderFreezeCallouts({
      clipId: clip.id,
      frame,
      freezes: finish.freezes,
      accent,
      font: finish.hookFont.font,
      brandFonts,
      inline: true,
    });
    // The callouts come in the order of the freezes that have a text or an arrow.
    const withCallout = finish.freezes.filter((p) => p.freeze.text || p.freeze.arrow);
    drawn.previews.forEach((p, i) => {
      const id = withCallout[i]?.freeze.id;
      if (id) out.callouts[id] = p.url;
    });
  }
  return out;
}

/** The scene player's decoration props for one clip, ratio and set of shown decorations. */
export function useClipPreview(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  shows: PreviewShows;
}): DecorationProps {
  const { project, channel, clip, ratio, shows } = input;
  const transcripts = useClipTranscripts(project.id);
  const decor = useMemo(
    () => previewDecor({ project, channel, clip, ratio, transcripts }),
    [project, channel, clip, ratio, transcripts],
  );
  return useDecorations(decor, channel, clip, shows);
}

/** The player props of a clip's decorations: its images drawn, its sounds and music fetched. */
export function useDecorations(
  decor: PreviewDecor,
  channel: Channel,
  clip: Clip,
  shows: PreviewShows,
): DecorationProps {
  const inShell = isInShell();

  // Captions wait for their face, so the first drawing is already in it.
  const look = shows.captions ? decor.captions?.look : undefined;
  const fontKey = look ? `${look.font}|${look.weight}|${look.sizePx}` : null;
  const fontReady = useKeyed(fontKey, false, async () => {
    await prepareFont(
      look!.font,
      look!.weight,
      channelBrandFonts(channel),
      look!.sizePx,
      CAPTION_PROBE,
    );
    return true;
  });

  const imagesKey =
    shows.overlays || shows.motion
      ? JSON.stringify([
          clip.id,
          decor.frame,
          decor.renderFrame,
          decor.totalSec,
          shows.overlays ? [decor.finish.hook, decor.finish.logo, decor.finish.popups] : null,
          shows.motion ? decor.finish.freezes : null,
          channel.initials,
          channel.color,
          channel.style.brand?.color,
          (channel.style as JsonRecord).keywordPopup,
          channel.style.subtitle?.position,
          clip.finish?.keywordPopup,
        ])
      : null;
  const images = useKeyed(imagesKey, NO_IMAGES, () => drawImages(decor, channel, clip, shows));

  const sounds = shows.sounds && inShell ? decor.sounds : [];
  const refs = [...new Map(sounds.map((h) => [soundKeyOf(h.ref), h.ref])).entries()];
  const soundsKey = refs.length
    ? refs
        .map(([key]) => key)
        .sort()
        .join("\n")
    : null;
  const urls = useKeyed(soundsKey, NO_URLS, async () => {
    const found: Record<string, string> = {};
    await Promise.all(
      refs.map(async ([key, ref]) => {
        // A sound that cannot be prepared stays silent; the rest still play.
        const url = await soundUrlOf(ref).catch(() => "");
        if (url) found[key] = url;
      }),
    );
    return found;
  });

  const song = shows.music && inShell ? decor.music : null;
  const musicUrl = useKeyed(song ? song.path : null, "", async () =>
    assetUrl(await musicAllow(song!.path)),
  );

  const looks = useMemo(() => channelLookTables(channel), [channel]);
  return useMemo(() => {
    const props: DecorationProps = {};
    if (shows.color) {
      props.color = (clip.color as DecorationProps["color"]) ?? null;
      props.looks = looks;
    }
    if (shows.zoom) {
      props.zoomAt = decor.zoomAt;
      if (decor.zoomSpans.length) props.zoomSpans = decor.zoomSpans;
    }
    if (shows.captions && decor.captions && fontReady) {
      const { cues, pops, look: captionLook } = decor.captions;
      props.captionAt = (t) => {
        const index = cues.findIndex((c) => t >= c.start && t < c.end);
        if (index < 0) return null;
        const cue: CaptionCue = cues[index]!;
        const live = previewCaptionState(cue, captionLook, t);
        return {
          key: `${index}|${live?.state.active ?? -1}`,
          draw: (canvas) => {
            const width = canvas.clientWidth || canvas.width;
            const ratio_ = typeof devicePixelRatio === "number" ? devicePixelRatio : 1;
            drawCaption(
              canvas,
              cue,
              pops,
              captionLook,
              decor.frame,
              live?.state,
              previewScale(width, decor.frame.width, ratio_),
              live?.spans,
            );
          },
        };
      };
    }
    if (shows.overlays || images.images.length || images.popups.length) {
      props.overlays = { frame: decor.frame, images: images.images, popups: images.popups };
    }
    if (shows.motion) {
      if (decor.transitions) props.transitions = decor.transitions;
      if (decor.freezes) props.freezes = { ...decor.freezes, callouts: images.callouts };
    }
    if (sounds.length) {
      props.sounds = sounds.flatMap((hit) => {
        const url = urls[soundKeyOf(hit.ref)];
        return url
          ? [
              {
                id: hit.id,
                t: hit.t,
                gain: hit.gain,
                url,
                ...(hit.durationSec !== undefined ? { durationSec: hit.durationSec } : {}),
              },
            ]
          : [];
      });
    }
    if (shows.music && decor.music) props.musicName = decor.music.name;
    if (song && musicUrl) {
      props.music = {
        url: musicUrl,
        name: song.name,
        ...(song.songSec ? { songSec: song.songSec } : {}),
        gainAt: (t) => musicLevel(song, t, decor.totalSec),
      };
    }
    return props;
  }, [shows, clip.color, looks, decor, fontReady, images, sounds, urls, song, musicUrl]);
}
