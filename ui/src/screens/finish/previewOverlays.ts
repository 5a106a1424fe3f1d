// The pictures the finish preview lays over the footage, drawn with the render's own drawing at
// the preview's frame: the hook and logo, each keyword pop-up, and the freeze callouts. Each set
// is drawn again only when what it is drawn from changes; a set that fails to draw stays empty
// (the render draws its own).
import { useEffect, useMemo, useState } from "react";
import { resolveFont } from "../../lib/fonts";
import { renderBrandOverlays, type FinishPlan } from "../../lib/finish";
import { previewFrame } from "../../lib/players/rules";
import {
  popupY,
  renderFreezeCallouts,
  renderPopupFrames,
  type InlinePreview,
  type PopupPaint,
} from "../../lib/popups";
import { channelInitials } from "../../lib/project/channels";
import type { Channel, Clip, Ratio } from "../../lib/project/types";
import type { OverlayImage, PlayerOverlays, PopupImage } from "../preview/ScenePlayer";

type Rec = Record<string, unknown>;
const isRecord = (v: unknown): v is Rec => typeof v === "object" && v !== null && !Array.isArray(v);
const FALLBACK_BRAND = "#FDE047";

/** The colours and fonts a clip's pop-ups are drawn with: their own accent, else the hook's. */
export function popupPaint(
  channel: Channel,
  plan: FinishPlan,
  place: PopupPaint["place"],
): PopupPaint {
  const own = isRecord(channel.style.keywordPopup) ? channel.style.keywordPopup.accent : undefined;
  return {
    accent:
      typeof own === "string" && own
        ? own
        : (plan.hook?.accent ?? channel.style.brand?.color ?? FALLBACK_BRAND),
    font: resolveFont(channel.style.hook?.font ?? "Kanit", undefined, 800).font,
    ...(typeof channel.style.subtitle?.position === "string"
      ? { subtitlePosition: channel.style.subtitle.position }
      : {}),
    place,
  };
}

/** Pop-up previews as the player shows them: scaled around the centre of their own hit. */
export function popupImages(
  previews: readonly InlinePreview[],
  hits: readonly { t: number; place?: PopupPaint["place"] | undefined }[],
  paint: PopupPaint,
): PopupImage[] {
  return previews.map((p) => ({
    url: p.url,
    start: p.start,
    duration: p.duration,
    cx: 0.5,
    cy: popupY(hits.find((h) => h.t === p.start)?.place ?? paint.place, paint.subtitlePosition),
  }));
}

/** Callout previews by freeze id: the freezes with a text or an arrow, in their order. */
export function calloutsById(
  freezes: FinishPlan["freezes"],
  previews: readonly InlinePreview[],
): Record<string, string> {
  const drawn = freezes.filter((f) => f.freeze.text || f.freeze.arrow);
  return Object.fromEntries(
    drawn.flatMap((f, i) => (previews[i] ? [[f.freeze.id, previews[i]!.url]] : [])),
  );
}

/** Runs `make` again only when `key` changes; the last result stays until the new one is ready. */
function useDrawn<T>(key: string, empty: T, make: () => Promise<T>): T {
  const [drawn, setDrawn] = useState<{ key: string; value: T }>({ key: "", value: empty });
  useEffect(() => {
    let live = true;
    make().then(
      (value) => live && setDrawn({ key, value }),
      () => live && setDrawn({ key, value: empty }),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return drawn.value;
}

const NO_IMAGES: OverlayImage[] = [];
const NO_POPUPS: PopupImage[] = [];
const NO_CALLOUTS: Record<string, string> = {};

export function usePreviewOverlays(input: {
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  plan: FinishPlan;
  totalSec: number;
  place: PopupPaint["place"];
}): { overlays: PlayerOverlays; callouts: Record<string, string> } {
  const { channel, clip, plan, totalSec } = input;
  const frame = useMemo(() => previewFrame(input.ratio), [input.ratio]);
  const paint = popupPaint(channel, plan, input.place);
  const brandColor = channel.style.brand?.color ?? FALLBACK_BRAND;

  const brandKey = JSON.stringify([
    frame,
    totalSec,
    plan.hook,
    plan.logo,
    channel.name,
    brandColor,
  ]);
  const images = useDrawn(brandKey, NO_IMAGES, async () => {
    if (!plan.hook && !plan.logo) return NO_IMAGES;
    const drawn = await renderBrandOverlays({
      inline: true,
      clipId: clip.id,
      frame,
      totalSec,
      hook: plan.hook,
      ...(plan.logo ? { logo: plan.logo } : {}),
      initials: channelInitials(channel.name),
      avatarColor: channel.color,
      // Bumpers are not part of the preview: the render adds them.
      intro: null,
      outro: null,
      brandColor,
      cardFont: plan.hookFont.font,
    });
    return drawn.previews.filter((p) => p.kind === "hook" || p.kind === "logo");
  });

  const popupKey = JSON.stringify([frame, plan.popups, paint]);
  const popups = useDrawn(popupKey, NO_POPUPS, async () => {
    if (plan.popups.length === 0) return NO_POPUPS;
    const drawn = await renderPopupFrames({
      inline: true,
      clipId: clip.id,
      frame,
      hits: plan.popups,
      paint,
    });
    return popupImages(drawn.previews, plan.popups, paint);
  });

  const calloutKey = JSON.stringify([frame, plan.freezes, paint.accent, paint.font]);
  const callouts = useDrawn(calloutKey, NO_CALLOUTS, async () => {
    if (!plan.freezes.some((f) => f.freeze.text || f.freeze.arrow)) return NO_CALLOUTS;
    const drawn = await renderFreezeCallouts({
      inline: true,
      clipId: clip.id,
      frame,
      freezes: plan.freezes,
      accent: paint.accent,
      font: paint.font,
    });
    return calloutsById(plan.freezes, drawn.previews);
  });

  const overlays = useMemo(() => ({ frame, images, popups }), [frame, images, popups]);
  return { overlays, callouts };
}
