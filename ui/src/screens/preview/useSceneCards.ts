// The voice-over preview's cards as the render draws them: each card scene's graphic card laid
// out by the render's own layout, in the render's frame, theme and brand faces; and the text card
// of each scene without a picture (or whose card cannot be made), drawn by the render's drawing,
// which the montage then plays as a still with the render's motion.
import { useMemo, useRef } from "react";
import {
  drawTextCards,
  prepareSceneCards,
  sceneTextCardWords,
  type PreparedCard,
} from "../../lib/cards";
import { boardScenes, fallbackMotion } from "../../lib/edl/voiceover";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import { outputFrame } from "../../lib/output/plan";
import type { Montage } from "../../lib/preview/clipPreview";
import type { Channel, Clip, Ratio } from "../../lib/project/types";
import { stableJson } from "../../lib/style";
import { cardTheme } from "../../lib/style/cardTheme";
import { useKeyed } from "./useClipPreview";

export interface SceneCardImages {
  /** Scene id → its graphic card, laid out for the render's frame. */
  cards: Record<string, PreparedCard>;
  /** Scene id → its text card as an image. */
  stills: Record<string, string>;
}

const NONE: SceneCardImages = { cards: {}, stills: {} };

/**
 * The clip's scene cards for the preview, made again whenever what they are drawn from changes;
 * a text card already drawn for the same words and look is kept, so typing in one scene redraws
 * only that scene's card.
 */
export function useSceneCards(channel: Channel, clip: Clip, ratio: Ratio): SceneCardImages {
  const drawn = useRef(new Map<string, string>());
  const input = useMemo(() => {
    const board = clip.voiceover;
    if (!board) return null;
    const scenes = boardScenes(board);
    // Only scenes that can be drawn as a text card: no picture, or a card that may not be made.
    const words: Record<string, string> = {};
    for (const s of scenes)
      if (!s.visual || s.visual.kind === "card") words[s.id] = sceneTextCardWords(board.scenes, s);
    return {
      scenes,
      words,
      theme: cardTheme(channel.style, { channelName: channel.name }),
      frame: outputFrame(channel, clip, ratio),
      brandFonts: channelBrandFonts(channel),
      brandColor: channel.style.brand?.color ?? "",
    };
  }, [channel, clip, ratio]);
  const key = input
    ? stableJson([
        input.scenes.map((s) => [s.id, s.visual?.kind ?? null, s.visual?.spec ?? null]),
        input.words,
        input.theme,
        input.frame,
        input.brandFonts,
        input.brandColor,
      ])
    : null;
  return useKeyed(key, NONE, async () => {
    const { scenes, words, theme, frame, brandFonts, brandColor } = input!;
    const cards = await prepareSceneCards({ scenes, theme, frame, brandFonts });
    const look = stableJson([frame, brandColor, theme.heading, brandFonts]);
    const keyOf = (id: string) => `${look}|${words[id] ?? ""}`;
    const plain = scenes.filter((s) => !s.visual || (s.visual.kind === "card" && !cards[s.id]));
    const kept = new Map<string, string>();
    const missing = plain.filter((s) => {
      const url = drawn.current.get(keyOf(s.id));
      if (url) kept.set(keyOf(s.id), url);
      return !url;
    });
    await drawTextCards(
      missing.map((s) => ({ id: s.id, words: words[s.id] ?? "" })),
      { frame, brandColor, theme, brandFonts },
      (id, canvas) => void kept.set(keyOf(id), canvas.toDataURL("image/png")),
    );
    // Only what this clip shows now stays held.
    drawn.current = kept;
    const stills: Record<string, string> = {};
    for (const s of plain) {
      const url = kept.get(keyOf(s.id));
      if (url) stills[s.id] = url;
    }
    return { cards, stills };
  });
}

/** The montage with each scene that has a text card playing it as a still, moving as rendered. */
export function withTextCards(montage: Montage, stills: Readonly<Record<string, string>>): Montage {
  if (Object.keys(stills).length === 0) return montage;
  return {
    ...montage,
    segments: montage.segments.map((segment) => {
      const still = stills[segment.sceneId];
      return still
        ? {
            ...segment,
            visual: { kind: "image", path: still, motion: fallbackMotion(segment.index) },
          }
        : segment;
    }),
  };
}
