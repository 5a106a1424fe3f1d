// The look cards the style screen lays out itself: theme presets, subtitles, the hook, reference
// clips, zoom and b-roll, brand and colour look, the cover, file settings, bumpers and keyword
// pop-ups. Each writes its change into the channel's style at once.
import { useEffect, useState } from "react";
import { mediaEngineInfoCached } from "../../bridge/media";
import { thChannelStyle } from "../../i18n/thChannelStyle";
import { thEdit } from "../../i18n/thEdit";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import { cssFamily, resolveFont } from "../../lib/fonts";
import { transitionStyle, type TransitionStyle } from "../../lib/motion/transitions";
import { effectiveExportSettings, type ExportSettings } from "../../lib/output";
import { freezeSettings } from "../../lib/popups/freezes";
import type { ChannelStyle, SubtitleStyle } from "../../lib/project/types";
import { STYLE_THEMES, styleTheme } from "../../lib/style/themes";
import { useChannelEdits } from "../shared/useChannelEdits";
import { ColorSwatches, Pill } from "../../ui";
import { brandFontOptions, channelBrandFonts } from "../../lib/fonts/brandFonts";
import { ChannelCoverPanel } from "../cover/ChannelCoverPanel";
import { BumperControl, type BumperSlot, type BumperValue } from "../style/BumperControl";
import { CaptionMotionChoice, type CaptionMotion } from "../style/CaptionMotionChoice";
import { ReferenceCard as ReferenceClips } from "../reference";
import { FileSettings } from "../style/FileSettings";
import { FontPicker } from "../style/FontPicker";
import { KeywordSettings } from "../style/KeywordSettings";
import { LogoControl, type StyleLogo } from "../style/LogoControl";
import { uploadBrandFont, withBrandFont } from "./brandFont";
import type { ChannelCardProps } from "./cardProps";
import { CardHead, Segmented, Switch } from "./Card";
import { brandColourOf, bumperOf, hookFontOf } from "./LivePreview";
import { Tip } from "./Tip";

const S = thChannelStyle;

/** The look cards take what the screen hands every card. */
export type LookProps = ChannelCardProps;

const subtitleOf = (style: ChannelStyle) => (style.subtitle ?? {}) as SubtitleStyle;
const withSubtitle = (change: Partial<SubtitleStyle>) => (style: ChannelStyle) => ({
  ...style,
  subtitle: { ...style.subtitle, ...change },
});
const withHook = (change: Partial<ChannelStyle["hook"]>) => (style: ChannelStyle) => ({
  ...style,
  hook: { ...style.hook, ...change },
});
const withBrand = (change: Record<string, unknown>) => (style: ChannelStyle) => ({
  ...style,
  brand: { ...style.brand, ...change },
});

function useBrandFontUpload(props: LookProps, target: "subtitle" | "hook") {
  const [uploading, setUploading] = useState(false);
  const upload = async () => {
    setUploading(true);
    try {
      const result = await uploadBrandFont();
      if (!result) return;
      if (result.ok) props.onStyle((style) => withBrandFont(style, result, target));
      props.notice(result.notice);
    } finally {
      setUploading(false);
    }
  };
  return { uploading, upload: () => void upload() };
}

// ---------------------------------------------------------------------------------------------

export function ThemeCard({ channel, onStyle }: LookProps) {
  const T = S.theme;
  return (
    <>
      <CardHead title={T.title} tip={T.tip} />
      <div className="ch-themes" role="radiogroup" aria-label={T.title}>
        {STYLE_THEMES.map((theme) => {
          const on = channel.style.theme === theme.id;
          return (
            <button
              key={theme.id}
              type="button"
              role="radio"
              aria-checked={on}
              className={`ch-theme${on ? " is-on" : ""}`}
              onClick={() =>
                onStyle((style) => ({
                  ...style,
                  theme: theme.id,
                  subtitle: { ...style.subtitle, ...theme.subtitle },
                }))
              }
            >
              <span className="ch-theme__sample" style={{ background: theme.background }}>
                <span
                  style={{
                    color: theme.color,
                    fontFamily: cssFamily(theme.font),
                    fontWeight: theme.weight,
                    fontSize: `${theme.size}px`,
                  }}
                >
                  {theme.id === "karaoke" ? (
                    <>
                      {T.karaoke[0]}
                      <span style={{ color: theme.accent }}>{T.karaoke[1]}</span>
                    </>
                  ) : (
                    <>
                      {T.sample}
                      <span style={theme.accent ? { color: theme.accent } : undefined}>
                        {T.sampleAccent}
                      </span>
                    </>
                  )}
                </span>
                <span className="ch-theme__caption" style={{ color: theme.captionColor }}>
                  {theme.caption}
                </span>
              </span>
              <span className="ch-theme__name">
                {theme.name} {on ? <Pill tone="blue">{T.inUse}</Pill> : null}
              </span>
            </button>
          );
        })}
      </div>
    </>
  );
}

export function SubtitleCard(props: LookProps) {
  const { channel, onStyle } = props;
  const T = S.subtitle;
  const s = subtitleOf(channel.style);
  const brand = brandColourOf(channel);
  const set = (change: Partial<SubtitleStyle>) => onStyle(withSubtitle(change));
  const font = resolveFont(
    typeof s.font === "string" && s.font ? s.font : "Kanit",
    s.weight as number | undefined,
    600,
  );
  const { uploading, upload } = useBrandFontUpload(props, "subtitle");
  const size = typeof s.size === "number" ? s.size : 82;
  const outline = ["stroke", "shadow", "box"].includes(s.outline) ? s.outline : "none";
  const lineBreak = s.lineBreak === "word" || s.lineBreak === "sentence" ? s.lineBreak : "phrase";
  const emphasis = s.emphasis === "karaoke" || s.emphasis === "none" ? s.emphasis : "color-pop";
  const strokePct = typeof s.strokePct === "number" ? s.strokePct : 9;
  return (
    <>
      <CardHead title={T.title} />
      <div className="ch-field">
        <span className="field__label">{T.font}</span>
        <FontPicker
          label={T.fontPicker}
          value={font.font}
          weight={font.weight}
          brandFonts={brandFontOptions(channel)}
          onChange={(f, weight) => set({ font: f, weight })}
          onUploadBrand={upload}
          uploading={uploading}
        />
      </div>
      <label className="ch-field">
        <span className="field__label">
          {T.size} <output>{T.px(size)}</output>
        </span>
        <input
          type="range"
          min={40}
          max={120}
          value={size}
          aria-label={T.size}
          onChange={(event) => set({ size: Number(event.target.value) })}
        />
      </label>
      <div className="ch-field">
        <span className="field__label">{T.color}</span>
        <ColorSwatches
          label={T.color}
          value={typeof s.color === "string" ? s.color : "#FFFFFF"}
          onChange={(color) => set({ color })}
        />
      </div>
      <Segmented
        label={T.outline}
        value={outline}
        options={(["none", "stroke", "shadow", "box"] as const).map((v) => ({
          value: v,
          label: T.outlines[v],
        }))}
        onChange={(value) => set({ outline: value })}
      />
      {outline === "stroke" || outline === "shadow" ? (
        <div className="ch-field">
          <span className="field__label">
            {outline === "stroke" ? T.strokeColor : T.shadowColor}
          </span>
          <ColorSwatches
            label={outline === "stroke" ? T.strokeColor : T.shadowColor}
            value={typeof s.outlineColor === "string" ? s.outlineColor : "#000000"}
            onChange={(outlineColor) => set({ outlineColor })}
          />
        </div>
      ) : null}
      {outline === "stroke" ? (
        <label className="ch-field" title={T.strokeWidthTitle}>
          <span className="field__label">
            {T.strokeWidth} <output>{T.percent(strokePct)}</output>
          </span>
          <input
            type="range"
            min={2}
            max={20}
            value={strokePct}
            aria-label={T.strokeWidth}
            onChange={(event) => set({ strokePct: Number(event.target.value) })}
          />
        </label>
      ) : null}
      {outline === "box" ? (
        <div className="ch-field">
          <span className="field__label">{T.boxColor}</span>
          <ColorSwatches
            label={T.boxColor}
            value={typeof s.boxColor === "string" ? s.boxColor : brand}
            onChange={(boxColor) => set({ boxColor })}
          />
        </div>
      ) : null}
      <Segmented
        label={T.position}
        tip={T.positionTip}
        value={s.position === "top" || s.position === "middle" ? s.position : "bottom"}
        options={(["top", "middle", "bottom"] as const).map((v) => ({
          value: v,
          label: T.positions[v],
        }))}
        onChange={(position) => set({ position })}
      />
      <Segmented
        label={T.lineBreak}
        tip={T.lineBreakTip}
        value={lineBreak}
        options={(["word", "phrase", "sentence"] as const).map((v) => ({
          value: v,
          label: T.lineBreaks[v],
        }))}
        onChange={(value) => set({ lineBreak: value })}
      />
      <Switch
        label={T.singleLine}
        tip={lineBreak === "word" ? T.singleLineWord : T.singleLineTip}
        checked={lineBreak === "word" || s.singleLine === true}
        disabled={lineBreak === "word"}
        onChange={(singleLine) => set({ singleLine })}
      />
      <Switch
        label={T.verbatim}
        tip={T.verbatimTip}
        checked={s.verbatim === true}
        onChange={(verbatim) => set({ verbatim })}
      />
      <Segmented
        label={T.emphasis}
        tip={T.emphasisTip}
        value={emphasis}
        options={(["none", "color-pop", "karaoke"] as const).map((v) => ({
          value: v,
          label: T.emphases[v],
        }))}
        onChange={(value) => set({ emphasis: value })}
      />
      {emphasis !== "none" ? (
        <div className="ch-field">
          <span className="field__label">{T.emphasisColor}</span>
          <ColorSwatches
            label={T.emphasisColor}
            value={
              typeof s.emphasisColor === "string"
                ? s.emphasisColor
                : emphasis === "karaoke"
                  ? "#FDE047"
                  : brand
            }
            onChange={(emphasisColor) => set({ emphasisColor })}
          />
        </div>
      ) : null}
      <CaptionMotionChoice
        value={(typeof s.animation === "string" ? s.animation : "none") as CaptionMotion}
        onChange={(motion) =>
          onStyle((style) => {
            const subtitle: SubtitleStyle = { ...style.subtitle };
            if (motion === "none") delete subtitle.animation;
            else subtitle.animation = motion;
            return { ...style, subtitle };
          })
        }
      />
    </>
  );
}

const HOOK_LENGTHS = [2, 3, 4, "auto"] as const;

export function HookCard(props: LookProps) {
  const { channel, onStyle } = props;
  const T = S.hook;
  const hook = channel.style.hook ?? {};
  const font = hookFontOf(channel);
  const { uploading, upload } = useBrandFontUpload(props, "hook");
  const length = HOOK_LENGTHS.includes(hook.length as never)
    ? (hook.length as (typeof HOOK_LENGTHS)[number])
    : 4;
  const effect = hook.effect === "type" || hook.effect === "zoom" ? hook.effect : "pop";
  return (
    <>
      <CardHead title={T.title} />
      <Segmented
        label={T.length}
        value={length}
        options={HOOK_LENGTHS.map((v) => ({ value: v, label: T.lengths[String(v)]! }))}
        onChange={(value) => onStyle(withHook({ length: value as number }))}
      />
      <Segmented
        label={T.effect}
        value={effect}
        options={(["pop", "type", "zoom"] as const).map((v) => ({ value: v, label: T.effects[v] }))}
        onChange={(value) => onStyle(withHook({ effect: value }))}
      />
      <label className="ch-check">
        <input
          type="checkbox"
          checked={hook.dimBackground === true}
          onChange={(event) => onStyle(withHook({ dimBackground: event.target.checked }))}
        />
        {T.dim}
      </label>
      <div className="ch-field">
        <span className="field__label">{T.font}</span>
        <FontPicker
          label={T.font}
          value={font.font}
          weight={font.weight}
          brandFonts={brandFontOptions(channel)}
          onChange={(f, weight) => onStyle(withHook({ font: f, weight }))}
          onUploadBrand={upload}
          uploading={uploading}
        />
      </div>
    </>
  );
}

/** The reference clips card: its head, then the count and dialog of the reference screens. */
export function ReferenceCard({ channel }: LookProps) {
  return (
    <>
      <CardHead title={S.reference.title} tip={S.reference.tip} />
      <ReferenceClips channel={channel} />
    </>
  );
}

type ZoomValue = "off" | "subtle" | "strong";
const zoomValue = (value: unknown): ZoomValue =>
  value === "off" ? "off" : value === "strong" ? "strong" : "subtle";
const TRANSITION_STYLES: readonly TransitionStyle[] = ["off", "subtle", "energetic"];

export function ZoomCard({ channel, onStyle }: LookProps) {
  const T = S.zoom;
  const style = channel.style;
  const styles = thEdit.motion.styles;
  const freeze = freezeSettings(style.freeze, undefined);
  const setFreeze = (change: Partial<typeof freeze>) =>
    onStyle((s) => ({ ...s, freeze: { ...freezeSettings(s.freeze, undefined), ...change } }));
  return (
    <>
      <CardHead title={T.title} />
      <Segmented
        label={T.zoom}
        tip={T.zoomTip}
        value={zoomValue(style.zoom)}
        options={(["off", "subtle", "strong"] as const).map((v) => ({
          value: v,
          label: T.zooms[v],
        }))}
        onChange={(zoom) => onStyle((s) => ({ ...s, zoom }))}
      />
      <Segmented
        label={T.transitions}
        tip={
          TRANSITION_STYLES.map((v) => `${styles[v].label}: ${styles[v].hint}`).join(" · ") +
          T.transitionsEnd
        }
        value={transitionStyle(style.transitions)}
        options={TRANSITION_STYLES.map((v) => ({
          value: v,
          label: styles[v].label,
          title: styles[v].hint,
        }))}
        onChange={(transitions) => onStyle((s) => ({ ...s, transitions }))}
      />
      <div className="ch-field">
        <span className="field__label">
          {T.freeze} <Tip>{T.freezeTip}</Tip>
        </span>
        <Switch label={T.freezeOn} checked={freeze.on} onChange={(on) => setFreeze({ on })} />
        {freeze.on ? (
          <span className="ch-checks">
            <label className="ch-check">
              <input
                type="checkbox"
                checked={freeze.sound}
                onChange={(event) => setFreeze({ sound: event.target.checked })}
              />
              {T.freezeSound}
            </label>
            <label className="ch-check">
              <input
                type="checkbox"
                checked={freeze.punch}
                onChange={(event) => setFreeze({ punch: event.target.checked })}
              />
              {T.freezePunch}
            </label>
          </span>
        ) : null}
      </div>
      <div className="ch-field">
        <span className="field__label">
          {T.broll} <Tip>{T.brollTip}</Tip>
        </span>
        <Switch
          label={T.matte}
          checked={style.matteDefault === true}
          onChange={(matteDefault) => onStyle((s) => ({ ...s, matteDefault }))}
        />
        <Switch
          label={T.bubble}
          title={T.bubbleTitle}
          checked={style.bubbleDefault === true}
          onChange={(bubbleDefault) => onStyle((s) => ({ ...s, bubbleDefault }))}
        />
      </div>
    </>
  );
}

const GRADES = ["original", "vivid", "warm", "cinematic"] as const;

export function BrandCard({ channel, onStyle, notice }: LookProps) {
  const T = S.brand;
  const brand = channel.style.brand ?? {};
  const grade = GRADES.includes(brand.colorGrade as never)
    ? (brand.colorGrade as (typeof GRADES)[number])
    : "original";
  return (
    <>
      <CardHead title={T.title} />
      <div className="ch-field">
        <span className="field__label">{T.color}</span>
        <ColorSwatches
          label={T.color}
          value={brandColourOf(channel)}
          onChange={(color) => onStyle(withBrand({ color }))}
        />
      </div>
      <div className="ch-field">
        <span className="field__label">{T.logo}</span>
        <LogoControl
          channelId={channel.id}
          logo={brand.logo as StyleLogo | undefined}
          initials={channel.initials}
          color={channel.color[0]}
          onError={notice}
          onChange={(logo) => onStyle(withBrand({ logo }))}
        />
      </div>
      <Segmented
        label={T.grade}
        value={grade}
        options={GRADES.map((v) => ({ value: v, label: T.grades[v] }))}
        onChange={(colorGrade) => onStyle(withBrand({ colorGrade }))}
      />
    </>
  );
}

export function CoverCard({ channel, notice }: LookProps) {
  return (
    <>
      <CardHead title={S.cover.title} />
      <ChannelCoverPanel
        channel={channel}
        flash={notice}
        onUploadBrand={() => notice(S.font.coverUpload)}
      />
    </>
  );
}

export function FileCard({ channel, onStyle }: LookProps) {
  const T = S.file;
  const [hevc, setHevc] = useState(false);
  useEffect(() => {
    let live = true;
    void mediaEngineInfoCached().then(
      (info) => live && setHevc(info.hasLibx265),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <>
      <CardHead title={T.title} tip={T.tip} />
      <FileSettings
        value={effectiveExportSettings(channel.style.export, undefined)}
        hasLibx265={hevc}
        ratios={[channel.style.defaultRatio ?? "9:16"]}
        durationSec={channel.style.defaultLengthSec}
        onChange={(change: Partial<ExportSettings>) =>
          onStyle((s) => ({
            ...s,
            export: { ...effectiveExportSettings(s.export, undefined), ...change },
          }))
        }
      />
    </>
  );
}

export function BumpersCard(props: LookProps & { onShow: (slot: BumperSlot) => void }) {
  const { channel, onStyle, notice } = props;
  const T = S.bumpers;
  const font = hookFontOf(channel);
  const set = (slot: BumperSlot, value: BumperValue) => {
    onStyle(withBrand({ [slot === "intro" ? "introSlot" : "outroSlot"]: value }));
    props.onShow(slot);
  };
  return (
    <>
      <CardHead title={T.title} tip={T.tip} />
      {(["intro", "outro"] as const).map((slot) => (
        <BumperControl
          key={slot}
          slot={slot}
          value={bumperOf(channel, slot)}
          onChange={(value) => set(slot, value)}
          channelName={channel.name}
          initials={channel.initials}
          color={brandColourOf(channel)}
          font={cssFamily(font.font)}
          weight={font.weight}
          onError={notice}
        />
      ))}
    </>
  );
}

export function KeywordCard({ channel, onStyle }: LookProps) {
  const channelEdits = useChannelEdits();
  const style = channel.style;
  const subtitle = subtitleOf(style);
  const accent =
    (typeof subtitle.emphasisColor === "string" ? subtitle.emphasisColor : undefined) ??
    styleTheme(style.theme).accent ??
    brandColourOf(channel);
  const hook = hookFontOf(channel);
  return (
    <>
      <CardHead title={S.keyword.title} />
      <KeywordSettings
        style={style.keywordPopup}
        audio={channelAudio(channel)}
        accent={accent}
        paint={{
          font: hook.font,
          weight: hook.weight,
          brandFonts: channelBrandFonts(channel),
          subtitlePosition: subtitle.position,
        }}
        onChange={(change) =>
          onStyle((s) => ({
            ...s,
            keywordPopup: {
              ...(s.keywordPopup && typeof s.keywordPopup === "object"
                ? (s.keywordPopup as object)
                : {}),
              ...change,
            },
          }))
        }
        onAudio={(change: Partial<ChannelAudio>) => channelEdits.setAudio(channel.id, change)}
      />
    </>
  );
}
