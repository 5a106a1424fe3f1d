// The live preview phone beside the look sections: the content view (a sample picture graded by
// the channel's colour look, the hook, the subtitle and the logo) or the intro or outro bumper.
import { Film } from "lucide-react";
import { useEffect, useState } from "react";
import { thChannelStyle } from "../../i18n/thChannelStyle";
import { cssFamily, resolveFont } from "../../lib/fonts";
import { defaultBumperCard, type BumperCard } from "../../lib/finish";
import type { Channel, SubtitleStyle } from "../../lib/project/types";
import { parseColor } from "../../lib/style/colors";
import { mediaInfo } from "../../lib/style/files";
import { InitialsAvatar } from "../../ui";
import { brandFontOptions } from "../../lib/fonts/brandFonts";
import { EndCardPreview, type BumperValue } from "../style/BumperControl";
import type { CaptionMotion } from "../style/CaptionMotionChoice";
import { MotionSample } from "../style/MotionSample";
import { Tip } from "./Tip";
import {
  clipLengthText,
  emphasisColour,
  gradeFilter,
  hookAccent,
  logoWidth,
  motionWords,
  outlineColour,
  PHONE_WIDTH,
  previewSubtitlePx,
  subtitlePlace,
  subtitleSample,
  type PreviewView,
} from "./preview";
import { useChannelPicture } from "../style/pickImage";

const T = thChannelStyle.preview;
const VIEWS: readonly PreviewView[] = ["intro", "content", "outro"];

function rgba(color: string, alpha: number): string {
  const rgb = parseColor(color);
  return rgb ? `rgba(${rgb.r}, ${rgb.g}, ${rgb.b}, ${alpha})` : color;
}

export function brandColourOf(channel: Channel): string {
  return typeof channel.style.brand?.color === "string" ? channel.style.brand.color : "#E11D48";
}

/** The bumper of a slot as the style keeps it. */
export function bumperOf(channel: Channel, slot: "intro" | "outro"): BumperValue {
  const raw = channel.style.brand?.[slot === "intro" ? "introSlot" : "outroSlot"] as
    BumperValue | undefined;
  return raw && typeof raw === "object" && (raw.mode === "clip" || raw.mode === "card")
    ? raw
    : { mode: "off" };
}

/** The hook font of the style and its weight (default 700). */
export function hookFontOf(channel: Channel): { font: string; weight: number } {
  const hook = channel.style.hook ?? {};
  const r = resolveFont(
    typeof hook.font === "string" && hook.font ? hook.font : "Kanit Bold",
    typeof hook.weight === "number" ? hook.weight : undefined,
    700,
  );
  return { font: r.font, weight: r.weight };
}

function subtitleFontOf(subtitle: Partial<SubtitleStyle>): { font: string; weight: number } {
  const r = resolveFont(
    typeof subtitle.font === "string" && subtitle.font ? subtitle.font : "Kanit",
    typeof subtitle.weight === "number" ? subtitle.weight : undefined,
    600,
  );
  return { font: r.font, weight: r.weight };
}

// A bumper clip's poster, as the channel's intro and outro controls show it (kept per path).
function usePoster(path: string | undefined): string | undefined {
  const [poster, setPoster] = useState<string | undefined>();
  useEffect(() => {
    setPoster(undefined);
    if (!path) return;
    const known = mediaInfo(path, "video").then(
      (info) => info.poster,
      () => undefined,
    );
    let live = true;
    void known.then((data) => live && setPoster(data));
    return () => {
      live = false;
    };
  }, [path]);
  return poster;
}

function ContentView({ channel }: { channel: Channel }) {
  const style = channel.style;
  const subtitle = (style.subtitle ?? {}) as Partial<SubtitleStyle>;
  const brand = brandColourOf(channel);
  const sub = subtitleFontOf(subtitle);
  const hook = hookFontOf(channel);
  const emphasis = emphasisColour(subtitle, brand);
  const outline = outlineColour(subtitle);
  const px = previewSubtitlePx(subtitle.size);
  const strokePct =
    typeof subtitle.strokePct === "number" ? Math.min(20, Math.max(2, subtitle.strokePct)) : 9;
  const filter = gradeFilter(style.brand?.colorGrade);
  const accent = hookAccent(style, brand);
  const logo = style.brand?.logo as
    | {
        path?: string;
        src?: string;
        file?: string;
        corner?: string;
        opacity?: number;
        sizePct?: number;
        enabled?: boolean;
      }
    | undefined;
  const logoOn = !!logo && logo.enabled !== false;
  const picture = useChannelPicture(logo).url;
  const corner = typeof logo?.corner === "string" ? logo.corner : "tr";
  const motion = (
    typeof subtitle.animation === "string" ? subtitle.animation : "none"
  ) as CaptionMotion;
  const karaoke = subtitle.emphasis === "karaoke";
  const sample = subtitleSample(subtitle);
  const words = motionWords(subtitle);
  const color = typeof subtitle.color === "string" ? subtitle.color : "#FFFFFF";
  const textStyle = {
    fontFamily: cssFamily(sub.font),
    fontWeight: sub.weight,
    fontSize: `${px}px`,
    color,
    lineHeight: 1.25,
    // The caption drawing's geometry: a stroke of max(2, size × pct) drawn at twice its width
    // under the fill, a soft shadow, or a rounded box.
    ...(subtitle.outline === "stroke"
      ? {
          WebkitTextStroke: `${2 * Math.max(2, Math.round((px * strokePct) / 100))}px ${outline}`,
          paintOrder: "stroke fill",
        }
      : {}),
    ...(subtitle.outline === "shadow"
      ? { textShadow: `0 ${0.06 * px}px ${0.12 * px}px ${rgba(outline, 0.8)}` }
      : {}),
    ...(subtitle.outline === "box"
      ? {
          background: typeof subtitle.boxColor === "string" ? subtitle.boxColor : brand,
          borderRadius: `${0.22 * px}px`,
          padding: `${0.06 * px}px ${0.3 * px}px`,
        }
      : {}),
  };
  return (
    <div
      className="ch-phone__screen"
      role="img"
      aria-label={T.content(
        brandFontOptions(channel).find((f) => f.id === sub.font)?.name ?? sub.font,
        logoOn,
      )}
    >
      <div className="ch-phone__bg" style={{ filter }} />
      <div className="ch-phone__person" style={{ filter }} />
      {style.hook?.dimBackground ? <div className="ch-phone__dim" /> : null}
      <p
        className="ch-phone__hook"
        style={{ fontFamily: cssFamily(hook.font), fontWeight: hook.weight }}
      >
        {T.hook[0]}
        <span style={{ color: accent }}>{T.hook[1]}</span>
        {T.hook[2]}
      </p>
      <div className="ch-phone__subtitle" style={subtitlePlace(subtitle.position)}>
        <span style={textStyle}>
          {motion !== "none" || karaoke ? (
            <MotionSample
              words={words.words}
              motion={motion}
              karaoke={karaoke}
              accent={emphasis ?? color}
              highlight={
                emphasis ??
                (typeof subtitle.emphasisColor === "string" ? subtitle.emphasisColor : brand)
              }
              popIndex={words.pop}
            />
          ) : (
            <>
              {sample.lead}
              {sample.lead ? " " : ""}
              <span style={{ color: emphasis }}>{sample.word}</span>
              {sample.tail}
            </>
          )}
        </span>
      </div>
      {logoOn ? (
        <span
          className="ch-phone__logo"
          style={{
            [corner.startsWith("b") ? "bottom" : "top"]: 14,
            [corner.endsWith("l") ? "left" : "right"]: 14,
            width: logoWidth(logo.sizePct),
            opacity: (typeof logo.opacity === "number" ? logo.opacity : 100) / 100,
          }}
        >
          {picture ? (
            <img src={picture} alt="" width={logoWidth(logo.sizePct)} />
          ) : (
            <InitialsAvatar
              initials={channel.initials}
              colors={channel.color}
              size={logoWidth(logo.sizePct)}
            />
          )}
        </span>
      ) : null}
    </div>
  );
}

function BumperView({ channel, slot }: { channel: Channel; slot: "intro" | "outro" }) {
  const value = bumperOf(channel, slot);
  const poster = usePoster(value.mode === "clip" ? value.clip?.path : undefined);
  const hook = hookFontOf(channel);
  const label = slot === "intro" ? T.intro : T.outro;
  if (value.mode === "card") {
    const card: BumperCard = value.card ?? defaultBumperCard(slot, undefined, channel.name);
    return (
      <div className="ch-phone__screen" aria-label={label} role="group">
        <EndCardPreview
          card={card}
          color={brandColourOf(channel)}
          font={cssFamily(hook.font)}
          weight={hook.weight}
          initials={channel.initials}
          width={PHONE_WIDTH}
        />
      </div>
    );
  }
  if (value.mode === "clip" && value.clip) {
    return (
      <div className="ch-phone__screen ch-phone__clip" aria-label={label} role="group">
        {poster ? <img src={poster} alt="" /> : <Film size={48} aria-hidden="true" />}
        <p>
          {value.clip.file}
          {value.clip.durationSec ? ` ${clipLengthText(value.clip.durationSec)}` : ""}
        </p>
      </div>
    );
  }
  return (
    <div className="ch-phone__screen ch-phone__off" aria-label={label} role="group">
      <p>{T.off}</p>
    </div>
  );
}

export function LivePreview(props: {
  channel: Channel;
  view: PreviewView;
  onView: (view: PreviewView) => void;
}) {
  return (
    <aside className="ch-preview" aria-label={T.label}>
      <p className="ch-preview__head">
        <strong>{T.label}</strong> <Tip>{T.tip}</Tip>
      </p>
      <div role="radiogroup" aria-label={T.views} className="ch-segmented">
        {VIEWS.map((view) => (
          <button
            key={view}
            type="button"
            role="radio"
            aria-checked={props.view === view}
            className={`toggle-chip${props.view === view ? " is-on" : ""}`}
            onClick={() => props.onView(view)}
          >
            {T.view[view]}
          </button>
        ))}
      </div>
      <div className="ch-phone" style={{ width: PHONE_WIDTH }}>
        {props.view === "content" ? (
          <ContentView channel={props.channel} />
        ) : (
          <BumperView channel={props.channel} slot={props.view} />
        )}
      </div>
    </aside>
  );
}
