// The channel's cover style: whether clips open on a headline cover, which template (from the
// gallery, the channel's own templates, an imported file or the designer), and the settings every
// clip's cover shares (place, time on screen, accent, backdrop, extra lines, each line's letters).
import { Suspense, useEffect, useMemo, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { errorText } from "../../bridge/errors";
import { brandColorOf, confirmedBrandKit } from "../../lib/brandkit";
import { brandCover } from "../../lib/brandkit/brandCover";
import { coverIssues } from "../../lib/brandkit/check";
import { loadImage, type LoadedImage } from "../../lib/cards/images";
import { coverStylePick, randomOtherPreset } from "../../lib/cover/ai";
import {
  readSavedTemplates,
  readTemplateFile,
  saveTemplate,
  type SavedCoverTemplate,
} from "../../lib/cover/saved";
import {
  PRESET_KEYS,
  presetInfo,
  templateFromPreset,
  titleTemplate,
  type LineStyle,
  type PresetKey,
  type TitlePosition,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { Channel } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { Button, ToggleChip } from "../../ui";
import { useStore } from "../../store";
import { brandFontOptions, channelBrandFonts } from "../../lib/fonts/brandFonts";
import { FontPicker, type BrandFontOption } from "../style/FontPicker";
import { CiCheck } from "../brandkit/CiCheck";
import { CoverCanvas } from "./CoverCanvas";
import type { SavedEntry } from "./CoverDesigner";
import { CoverGallery } from "./CoverGallery";
import { SAMPLE_TEXT } from "./designer";
import { brandPictures } from "./pictures";
import { drawThumbnail } from "./thumbs";
import "./cover.css";

const T = thCover.channel;
const CoverDesigner = lazyChunk(() => import("./CoverDesigner"));

const SAMPLE_LINES: TitleLines = { ...SAMPLE_TEXT, accent: [...SAMPLE_TEXT.accent] };

export function channelCoverTemplate(channel: Channel): TitleTemplate | undefined {
  return titleTemplate(channel.style.cover);
}

/**
 * A catalogue template in the channel's brand colour, or in its brand kit's colours and fonts
 * when a kit is confirmed.
 */
export function brandedPreset(channel: Channel, key: PresetKey): TitleTemplate {
  const kit = confirmedBrandKit(channel.style.brandKit);
  if (!kit) return templateFromPreset(key, channel.style.brand?.color);
  const primary = brandColorOf(kit, "primary")?.hex ?? channel.style.brand?.color;
  return brandCover(templateFromPreset(key, primary, brandColorOf(kit, "secondary")?.hex), kit);
}

export interface ColourChoice {
  color: string;
  name: string;
}

/** The colours a cover's accent and name tag are offered without a brand kit. */
export const COVER_COLOURS: readonly ColourChoice[] = [
  { color: "#FFE600", name: "เหลือง" },
  { color: "#FFFFFF", name: "ขาว" },
  { color: "#FF2D55", name: "แดง" },
  { color: "#FF9F0A", name: "ส้ม" },
  { color: "#22D3EE", name: "ฟ้า" },
  { color: "#A3E635", name: "เขียว" },
  { color: "#E879F9", name: "ชมพู" },
  { color: "#111111", name: "ดำ" },
];

const sameColor = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/**
 * The colours offered: a confirmed brand kit's (named, else by hex) and the first two default
 * colours that are not among them; without a kit the default colours.
 */
export function coverColourChoices(brandKit: unknown): ColourChoice[] {
  const kit = confirmedBrandKit(brandKit);
  if (!kit || kit.colors.length === 0) return COVER_COLOURS.map((c) => ({ ...c }));
  const own = kit.colors.map((c) => ({ color: c.hex, name: c.name?.trim() || c.hex }));
  const extra = COVER_COLOURS.filter((s) => !own.some((o) => sameColor(o.color, s.color)))
    .slice(0, 2)
    .map((s) => ({ ...s }));
  return [...own, ...extra];
}

/** The style chosen by the AI: its template, keeping how long and how the cover holds. */
export function aiPickedStyle(
  channel: Channel,
  previous: TitleTemplate | undefined,
  preset: PresetKey,
): TitleTemplate {
  return {
    ...brandedPreset(channel, preset),
    durationSec: previous?.durationSec ?? 3,
    holdHookScene: previous?.holdHookScene ?? false,
  };
}

function Colours(props: {
  label: string;
  value: string;
  choices: readonly ColourChoice[];
  onChange: (hex: string) => void;
}) {
  return (
    <div className="field" role="group" aria-label={props.label}>
      <span>{props.label}</span>{" "}
      {props.choices.map((c) => (
        <ToggleChip
          key={c.color}
          aria-label={c.name}
          title={c.name}
          pressed={sameColor(c.color, props.value)}
          onClick={() => props.onChange(c.color.toUpperCase())}
        >
          <span className="swatch-dot" style={{ background: c.color }} /> {c.name}
        </ToggleChip>
      ))}
    </div>
  );
}

function LineEditor(props: {
  label: string;
  line: LineStyle;
  onChange: (line: LineStyle) => void;
  brandFonts: readonly BrandFontOption[];
  onUploadBrand?: () => void;
}) {
  const { line, onChange } = props;
  const white = sameColor(line.color, "#FFFFFF");
  return (
    <fieldset className="cover-line-editor">
      <legend>{props.label}</legend>
      <FontPicker
        label={T.font}
        value={line.font}
        weight={line.weight}
        brandFonts={props.brandFonts}
        onUploadBrand={props.onUploadBrand}
        onChange={(font, weight) => onChange({ ...line, font, weight })}
      />
      <label className="field">
        <span>
          {T.size} {line.size}
        </span>
        <input
          type="range"
          aria-label={`${T.size} ${props.label}`}
          min={3}
          max={16}
          step={0.5}
          value={line.size}
          onChange={(e) => onChange({ ...line, size: Number(e.target.value) })}
        />
      </label>
      <label className="field">
        <span>{T.textColor}</span>
        <input
          type="color"
          aria-label={`${T.textColor} ${props.label}`}
          value={line.color.toLowerCase()}
          onChange={(e) => onChange({ ...line, color: e.target.value.toUpperCase() })}
        />
      </label>
      <label className="switch">
        <input
          type="checkbox"
          checked={line.stroke !== null}
          onChange={(e) =>
            onChange({
              ...line,
              stroke: e.target.checked ? { color: white ? "#111111" : "#FFFFFF", width: 14 } : null,
            })
          }
        />{" "}
        {T.stroke}
      </label>
      {line.stroke && (
        <label className="field">
          <span>
            {T.strokeWidth} {line.stroke.width}
          </span>
          <input
            type="range"
            aria-label={`${T.strokeWidth} ${props.label}`}
            min={4}
            max={28}
            value={line.stroke.width}
            onChange={(e) =>
              onChange({ ...line, stroke: { ...line.stroke!, width: Number(e.target.value) } })
            }
          />
        </label>
      )}
      <label className="switch">
        <input
          type="checkbox"
          checked={line.shadow}
          onChange={(e) => onChange({ ...line, shadow: e.target.checked })}
        />{" "}
        {T.softShadow}
      </label>
    </fieldset>
  );
}

interface DesignStart {
  template: TitleTemplate;
  name?: string;
  id?: string;
  convert?: boolean;
}

export function ChannelCoverPanel(props: {
  channel: Channel;
  /** The short form shown inside a clip's panel. */
  compact?: boolean;
  heading?: string;
  /** Shows a message where the screen shows them; a line of the panel when absent. */
  flash?: (text: string) => void;
  /** The AI's style pick, where the screen offers it: the headline it reads, and the accent. */
  aiPick?: { title: string; topic?: string; onAccent: (accent: string[]) => void };
  /** The texts and picture the gallery and the designer show; a sample cover when absent. */
  lines?: TitleLines;
  picture?: (CanvasImageSource & { width: number; height: number }) | undefined;
  /** What the font pickers' upload button does, where the screen offers one. */
  onUploadBrand?: () => void;
}) {
  const { channel } = props;
  const store = useStore();
  const template = channelCoverTemplate(channel);
  const [galleryOpen, setGalleryOpen] = useState(false);
  const [design, setDesign] = useState<DesignStart | null>(null);
  const [aiBusy, setAiBusy] = useState(false);
  const [linesOpen, setLinesOpen] = useState(false);
  const [note, setNote] = useState("");
  const [logo, setLogo] = useState<LoadedImage | undefined>();
  const templates = useMemo(
    () => readSavedTemplates(channel.style.coverTemplates),
    [channel.style.coverTemplates],
  );
  const brandFonts = useMemo(() => channelBrandFonts(channel), [channel]);
  const fontOptions = useMemo(() => brandFontOptions(channel), [channel]);
  const pictures = useMemo(() => brandPictures(channel.style), [channel.style]);
  const colours = useMemo(
    () => coverColourChoices(channel.style.brandKit),
    [channel.style.brandKit],
  );
  const logoSource = pictures.logo?.src ?? pictures.logo?.path;
  const lines = props.lines ?? SAMPLE_LINES;

  useEffect(() => {
    let live = true;
    void loadImage(logoSource).then((image) => live && setLogo(image));
    return () => {
      live = false;
    };
  }, [logoSource]);

  const say = (text: string) => (props.flash ? props.flash(text) : setNote(text));
  const setCover = (next: TitleTemplate) =>
    store.updateChannel(channel.id, (c) => ({ ...c, style: { ...c.style, cover: next } }));
  const patch = (change: Partial<TitleTemplate>) =>
    template && setCover({ ...template, ...change });
  const latestTemplates = () =>
    readSavedTemplates(store.channelById(channel.id)?.style.coverTemplates ?? templates);
  const setTemplates = (list: SavedCoverTemplate[]) =>
    store.updateChannel(channel.id, (c) => ({ ...c, style: { ...c.style, coverTemplates: list } }));

  const pickPreset = (key: PresetKey) => {
    setGalleryOpen(false);
    // Choosing the template a switched-off style already has just switches it back on.
    if (template && !template.enabled && template.preset === key)
      setCover({ ...template, enabled: true });
    else setCover(brandedPreset(channel, key));
  };

  const importFile = (text: string) => {
    const read = readTemplateFile(text);
    if (!read.ok) {
      say(read.message);
      return;
    }
    const { list } = saveTemplate(latestTemplates(), { name: read.name, template: read.template });
    setTemplates(list);
    say(thCover.gallery.imported(read.name, read.dropped));
  };

  const saveDesign = (entry: SavedEntry): string => {
    const { list, id } = saveTemplate(latestTemplates(), entry);
    setTemplates(list);
    return id;
  };

  const aiPick = props.aiPick;
  const runAiPick = aiPick
    ? async () => {
        setAiBusy(true);
        try {
          const pick = await coverStylePick(
            { title: aiPick.title, ...(aiPick.topic ? { topic: aiPick.topic } : {}) },
            {},
          );
          setCover(aiPickedStyle(channel, template, pick.preset));
          aiPick.onAccent(pick.accent);
          setGalleryOpen(false);
          say(T.aiPicked(presetInfo(pick.preset).label, pick.why));
        } catch (error) {
          say(errorText(error));
        } finally {
          setAiBusy(false);
        }
      }
    : undefined;

  const gallery = (
    <CoverGallery
      open={galleryOpen}
      onClose={() => setGalleryOpen(false)}
      presetTemplate={(key) => brandedPreset(channel, key)}
      current={template?.enabled ? template.preset : undefined}
      templates={templates}
      onTemplates={setTemplates}
      onPickPreset={pickPreset}
      onUseTemplate={(entry) => {
        setGalleryOpen(false);
        setCover({ ...entry.template, enabled: true });
      }}
      onDesign={(start) => {
        setGalleryOpen(false);
        setDesign(start);
      }}
      onDesignOwn={() => {
        setGalleryOpen(false);
        setDesign({ template: template ?? brandedPreset(channel, "talk") });
      }}
      onImport={importFile}
      onRandom={() => pickPreset(randomOtherPreset(template?.preset ?? "talk"))}
      onAi={runAiPick ? () => void runAiPick() : undefined}
      aiBusy={aiBusy}
      lines={lines}
      channelName={channel.name}
      brandFonts={brandFonts}
      picture={props.picture}
      logo={logo}
    />
  );

  const designer = design && (
    <Suspense fallback={null}>
      <CoverDesigner
        open
        onClose={() => setDesign(null)}
        template={design.template}
        {...(design.name ? { name: design.name } : {})}
        {...(design.id ? { templateId: design.id } : {})}
        convert={design.convert === true}
        onApply={setCover}
        onSaveTemplate={saveDesign}
        channelName={channel.name}
        brandFonts={brandFonts}
        brandFontOptions={fontOptions}
        pictures={pictures}
        lines={lines}
        deps={{
          thumbnail: (cover) =>
            drawThumbnail({
              template: cover,
              lines: SAMPLE_LINES,
              channelName: channel.name,
              brandFonts,
              ...(logo ? { logo } : {}),
            }),
        }}
      />
    </Suspense>
  );

  const noteLine = note && (
    <p role="status" className="muted">
      {note}
    </p>
  );

  if (!template?.enabled) {
    return (
      <section className="cover-channel">
        {props.heading && <h4>{props.heading}</h4>}
        <p title={T.oldHookTip}>{T.oldHook}</p>
        <Button size="sm" onClick={() => setGalleryOpen(true)}>
          {T.pick(PRESET_KEYS.length)}
        </Button>{" "}
        <Button
          size="sm"
          variant="ghost"
          onClick={() => setDesign({ template: brandedPreset(channel, "talk") })}
        >
          {T.design}
        </Button>
        {noteLine}
        {gallery}
        {designer}
      </section>
    );
  }

  const check = (label: string, on: boolean, set: (on: boolean) => void, tip?: string) => (
    <label className="switch" title={tip}>
      <input type="checkbox" checked={on} onChange={(e) => set(e.target.checked)} /> {label}
    </label>
  );

  const designed = (template.layers?.length ?? 0) > 0;
  const kit = confirmedBrandKit(channel.style.brandKit);
  return (
    <section className="cover-channel">
      {props.heading && <h4>{props.heading}</h4>}
      {kit && (
        <CiCheck
          issues={coverIssues(
            template,
            kit,
            fontOptions.map((f) => ({ id: f.id, name: f.name })),
          )}
          onFix={() => setCover(brandCover(template, kit))}
        />
      )}
      {check(T.use, true, (on) => patch({ enabled: on }), T.useTip)}
      <p>
        {T.preset}: <strong>{presetInfo(template.preset).label}</strong>{" "}
        <Button size="sm" variant="ghost" onClick={() => setGalleryOpen(true)}>
          {T.change(PRESET_KEYS.length)}
        </Button>
      </p>
      <Button
        size="sm"
        variant="ghost"
        title={T.designTip}
        onClick={() => setDesign({ template, convert: !designed })}
      >
        {designed ? T.designEdit : T.designAll}
      </Button>
      <p className="muted">{T.resetWarning}</p>
      {noteLine}
      <label className="field">
        <span>{T.position}</span>
        <select
          value={template.position}
          onChange={(e) => patch({ position: e.target.value as TitlePosition })}
        >
          {(["top", "middle", "lower"] as const).map((p) => (
            <option key={p} value={p}>
              {T.positions[p]}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>
          {T.duration} {T.seconds(template.durationSec)}
        </span>
        <input
          type="range"
          aria-label={T.duration}
          min={2}
          max={5}
          step={0.5}
          value={template.durationSec}
          onChange={(e) => patch({ durationSec: Number(e.target.value) })}
        />
      </label>
      {check(T.hold, template.holdHookScene, (on) => patch({ holdHookScene: on }))}
      {!props.compact && (
        <>
          <Colours
            label={T.accent}
            value={template.accentColor}
            choices={colours}
            onChange={(accentColor) => patch({ accentColor })}
          />
          {check(T.underline, template.accentUnderline, (on) => patch({ accentUnderline: on }))}
          {check(
            `${T.background}: ${T.scrim}`,
            template.scrim,
            (on) => patch({ scrim: on }),
            T.scrimTip,
          )}
          {check(
            T.line3,
            template.line3.enabled,
            (on) => patch({ line3: { ...template.line3, enabled: on } }),
            T.line3Tip,
          )}
          {check(T.nameTag, template.nameTag.enabled, (on) =>
            patch({ nameTag: { ...template.nameTag, enabled: on } }),
          )}
          {template.nameTag.enabled && (
            <>
              <input
                className="field__input"
                aria-label={T.nameTag}
                maxLength={20}
                value={template.nameTag.prefix}
                onChange={(e) =>
                  patch({
                    nameTag: {
                      ...template.nameTag,
                      prefix: [...e.target.value].slice(0, 20).join(""),
                    },
                  })
                }
              />
              <Colours
                label={T.nameTagColor}
                value={template.nameTag.bg}
                choices={colours}
                onChange={(bg) => patch({ nameTag: { ...template.nameTag, bg } })}
              />
            </>
          )}
          {check(T.badge, template.badge.enabled, (on) =>
            patch({ badge: { ...template.badge, enabled: on } }),
          )}
          {template.badge.enabled && (
            <>
              {check(T.badgeLogo, template.badge.useLogo, (on) =>
                patch({ badge: { ...template.badge, useLogo: on } }),
              )}
              {!template.badge.useLogo && (
                <input
                  className="field__input"
                  aria-label={T.badge}
                  placeholder={channel.name || T.badgePlaceholder}
                  value={template.badge.text}
                  onChange={(e) =>
                    patch({
                      badge: { ...template.badge, text: [...e.target.value].slice(0, 30).join("") },
                    })
                  }
                />
              )}
            </>
          )}
          <Button size="sm" variant="ghost" onClick={() => setLinesOpen((o) => !o)}>
            {linesOpen ? T.hideLineEditors : T.lineEditors}
          </Button>
          {linesOpen &&
            (["line1", "line2", "line3"] as const).map((key) => (
              <LineEditor
                key={key}
                label={T.lineNames[key]}
                line={template[key]}
                brandFonts={fontOptions}
                onUploadBrand={props.onUploadBrand}
                onChange={(line) =>
                  patch(
                    key === "line3"
                      ? { line3: { ...line, enabled: template.line3.enabled } }
                      : { [key]: line },
                  )
                }
              />
            ))}
          <div className="cover-channel-preview">
            <CoverCanvas
              frame={{ width: 540, height: 960 }}
              template={template}
              lines={SAMPLE_LINES}
              logo={logo}
              channelName={channel.name}
              brandFonts={brandFonts}
              guides
              width={270}
              label={T.previewLabel}
            />
            <p className="muted" title={T.guidesTip}>
              {T.guides}
            </p>
          </div>
        </>
      )}
      {gallery}
      {designer}
    </section>
  );
}
