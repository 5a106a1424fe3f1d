// The channel chapter's live preview: on the first page the script the AI would write for the
// channel, on the others a frame of the clip's shape with the channel's look drawn over the
// sample picture, numbered where the page's questions change it.
import clsx from "clsx";
import type { CSSProperties } from "react";
import { thOnboarding } from "../../i18n/thOnboarding";
import {
  hookSentence,
  previewMeta,
  previewTopic,
  type ChannelForm,
} from "../../lib/onboarding/channelForm";
import { EMOJI_IN_TEXT_FAMILY } from "../../lib/fonts/shipped";
import { channelInitials } from "../../lib/project/channels";
import { styleTheme } from "../../lib/style/themes";
import samplePoster from "./media/sample-poster.jpg";
import { useChannelPicture } from "../style/pickImage";

const P = thOnboarding.preview;
const C = thOnboarding.channel;

const FRAMES: Record<string, [number, number]> = {
  "9:16": [236, 420],
  "4:5": [300, 375],
  "1:1": [300, 300],
  "16:9": [320, 180],
};

export function ChannelPreview({ form, page }: { form: ChannelForm; page: number }) {
  const topic = previewTopic(form.about);
  const hook = hookSentence(form.hook, topic);
  if (page === 0) {
    return (
      <figure className="onb-phone">
        <div className="onb-phone__card">
          <p className="onb-phone__title">{P.phoneTitle}</p>
          <p className="onb-phone__hook">“{hook}”</p>
          <p className="onb-phone__meta">{previewMeta(form)}</p>
          <span className="onb-phone__topic">{topic}</span>
        </div>
        <figcaption>{P.phoneCaption}</figcaption>
      </figure>
    );
  }
  return <FramePreview form={form} page={page} hook={hook} />;
}

function subtitleStyle(themeId: string): { line: CSSProperties; accent?: string } {
  const theme = styleTheme(themeId);
  const sub = theme.subtitle;
  const line: CSSProperties = {
    fontFamily: `"${sub.font}", "${EMOJI_IN_TEXT_FAMILY}", sans-serif`,
    fontWeight: sub.weight,
    color: sub.color,
  };
  if (sub.outline === "box") line.background = theme.box ?? "rgba(0, 0, 0, 0.7)";
  else if (sub.outline === "stroke") line.textShadow = "0 0 3px #000, 0 0 6px rgba(0, 0, 0, 0.8)";
  else if (sub.outline === "shadow") line.textShadow = "0 2px 6px rgba(0, 0, 0, 0.55)";
  const accent =
    sub.emphasis === "karaoke" || sub.emphasis === "color-pop"
      ? (theme.accent ?? "#FDE047")
      : undefined;
  return { line, accent };
}

/** A question's number, placed over the part of the frame it changes. */
function Callout({ n }: { n: number }) {
  return (
    <span className={clsx("onb-callout", `is-n${n}`)} aria-hidden="true">
      {n}
    </span>
  );
}

function FramePreview({ form, page, hook }: { form: ChannelForm; page: number; hook: string }) {
  const [width, height] = FRAMES[form.ratio] ?? FRAMES["9:16"];
  const { line, accent } = subtitleStyle(form.theme);
  const logo = useChannelPicture(form.logo).url;
  const initials = channelInitials(form.name.trim() || P.channelWord);
  const musics: Record<string, string> = C.musics;
  const music = form.music === "none" ? null : (musics[form.music] ?? form.music);
  const lengths: Record<number, string> = C.lengths;
  const [plain, emphasis] = P.subtitleLine;
  const first = (page - 1) * 3 + 1;
  return (
    <figure className="onb-frame-wrap">
      <div
        className="onb-frame"
        role="img"
        aria-label={P.frameLabel}
        style={{ width, height, backgroundImage: `url(${samplePoster})` }}
        data-ratio={form.ratio}
      >
        {form.matte ? (
          <span className="onb-frame__broll is-cutout">{P.broll}</span>
        ) : page === 3 ? (
          <span className="onb-frame__broll">{P.brollFull}</span>
        ) : null}
        <p className="onb-frame__hook">{hook}</p>
        <span
          className="onb-frame__logo"
          style={{ background: logo ? undefined : form.brandColor }}
        >
          {logo ? <img src={logo} alt="" /> : initials}
        </span>
        {form.popup !== "off" ? (
          <span className="onb-frame__popup" style={{ background: form.brandColor }}>
            {P.popup}
            {form.popup === "pop-emoji" ? P.popupEmoji : ""}
          </span>
        ) : null}
        <p className="onb-frame__subtitle">
          <span style={line}>
            {plain}
            <span style={accent ? { color: accent } : undefined}>{emphasis}</span>
          </span>
        </p>
        <div className="onb-frame__foot">
          <span>{form.speaker === "ai" ? P.aiVoice : P.yourVoice}</span>
          {music ? <span>{P.music(music)}</span> : null}
          <span>{lengths[form.lengthSec] ?? `${form.lengthSec}`}</span>
        </div>
        <div className="onb-frame__bar">
          <span style={{ width: "40%", background: form.brandColor }} />
        </div>
        <Callout n={first} />
        <Callout n={first + 1} />
        <Callout n={first + 2} />
      </div>
      <figcaption>{P.callouts}</figcaption>
    </figure>
  );
}
