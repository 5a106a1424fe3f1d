// One scene of the voice-over storyboard: its narration (voiced by the channel's voice or by the
// creator in their own clip), its picture with the menu of picture sources, the zoom and motion
// of the picture, its English search words and the graphic cards laid over it.
import { type ClipboardEvent, Suspense, useMemo, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import type { SceneTiming } from "../../lib/edl/voiceover";
import { normalizeCardSpec } from "../../lib/cards/cardRecord";
import type { PictureZoom as Zoom } from "../../lib/board/pictureZoom";
import type { CardSpec } from "../../lib/cards/cardRecord";
import type { Channel, Clip, Ratio } from "../../lib/project/types";
import type { VoSceneChange, VoSceneRecord } from "../../flow/voiceover";
import { cardTheme, ratioFrame } from "../../lib/style";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { Button, DropdownMenu, type MenuItem } from "../../ui";
import type { AnimationJob } from "../../lib/animation/jobs";
import { PictureZoom } from "../board/PictureZoom";
import { AnimationChip } from "../board/SceneAnimation";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";
import { SceneCards } from "../board/SceneCards";
import { projectFileUrl } from "../preview/VoiceoverPreview";
import { clock, sceneNeedsVoice } from "./boardRules";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

const str = (v: unknown): string => (typeof v === "string" ? v : "");

const CardPreview = lazyChunk(() =>
  import("../cards/CardPreview").then((m) => ({ default: m.CardPreview })),
);

const MOTIONS = ["zoom-in", "zoom-out", "pan-right", "pan-left", "pan-up", "pan-down"] as const;

/** What a scene card asks of its board. */
export interface SceneHandlers {
  toggle(id: string, shift: boolean): void;
  /** An edit of the scene's fields; typing edits share a key so they merge. */
  setScene(id: string, change: VoSceneChange, key?: string): void;
  move(index: number, by: number): void;
  addAfter(index: number): void;
  duplicate(index: number): void;
  remove(index: number): void;
  voice(id: string, force: boolean): void;
  findPicture(id: string): void;
  cardAi(id: string): void;
  searchStock(id: string): void;
  ownFile(id: string): void;
  screen(id: string): void;
  pasteShot(id: string, image?: Blob): void;
  editCard(id: string): void;
  /** Opens the scene's animation dialog. */
  animation(id: string): void;
  selfVoice(id: string, on: boolean): void;
  editClip(change: (clip: Clip) => Clip): void;
}

export interface SceneCardProps {
  scene: VoSceneRecord;
  index: number;
  count: number;
  timing: SceneTiming | undefined;
  clip: Clip;
  channel: Channel;
  ratio: Ratio;
  folder: string | null;
  busy: boolean;
  voiceReady: boolean;
  keyOf: ((text: string) => string) | null;
  chosen: boolean;
  /** The project mixes the creator on camera with the AI voice. */
  mixed: boolean;
  /** The preview is playing this scene. */
  playing: boolean;
  /** The scene's animation record, for its status chip. */
  animation: AnimationJob | undefined;
  handlers: SceneHandlers;
}

/** The image in a paste, when the clipboard holds a picture and no plain text. */
export function pastedImage(data: DataTransfer | null): File | null {
  if (!data) return null;
  if (data.getData("text/plain").trim() !== "") return null;
  for (const item of Array.from(data.items ?? [])) {
    if (item.kind === "file" && item.type.startsWith("image/")) return item.getAsFile();
  }
  return null;
}

export function SceneCard(props: SceneCardProps) {
  const { scene, index, timing, clip, channel, ratio, busy, handlers: h } = props;
  const [open, setOpen] = useState<"zoom" | "query" | "cards" | null>(null);
  const id = String(scene.id);
  const text = str(scene.text);
  const visual = isJsonRecord(scene.visual) ? scene.visual : undefined;
  const voiceRec = isJsonRecord(scene.voice) ? scene.voice : undefined;
  const self = scene.selfVoice === true;
  const needs = sceneNeedsVoice(scene, props.keyOf);
  const stale = needs && !!voiceRec;
  const query = str(scene.query).trim();
  const overlays = (clip.cards ?? []).filter((c) => c.sceneId === id).length;
  const sceneSec = timing ? timing.end - timing.start : 3;
  const label = T.scene(index + 1, str(scene.beat));
  const toggleOpen = (which: NonNullable<typeof open>) => setOpen(open === which ? null : which);

  const pictureItems: MenuItem[] = [
    { id: "stock", label: T.picture.searchVideo, onSelect: () => h.searchStock(id) },
    { id: "own", label: T.picture.ownFiles, onSelect: () => h.ownFile(id) },
    { id: "screen", label: T.picture.screen, onSelect: () => h.screen(id) },
    { id: "paste", label: T.picture.paste, onSelect: () => h.pasteShot(id) },
    {
      id: "card",
      label: T.picture.cardAi,
      disabled: !text.trim(),
      onSelect: () => h.cardAi(id),
    },
    ...(visual?.kind === "card"
      ? [{ id: "edit-card", label: T.picture.editCard, onSelect: () => h.editCard(id) }]
      : []),
    {
      id: "animation",
      label: visual?.source === "animation" ? T.animation.edit : T.animation.make,
      disabled: !text.trim(),
      onSelect: () => h.animation(id),
    },
    {
      id: "find",
      label: visual ? T.newPicture : T.findPicture,
      title: query ? T.picture.findTitle(query) : T.picture.findTitleAi,
      onSelect: () => h.findPicture(id),
    },
    ...(visual
      ? [
          {
            id: "remove",
            label: T.removePicture,
            onSelect: () => h.setScene(id, { visual: undefined, shots: undefined }),
          },
        ]
      : []),
  ].map((item) => ({ ...item, disabled: busy || item.disabled === true }));

  const onPaste = (event: ClipboardEvent<HTMLElement>) => {
    const image = pastedImage(event.clipboardData);
    if (!image) return;
    event.preventDefault();
    event.stopPropagation();
    if (!busy) h.pasteShot(id, image);
  };

  return (
    <li
      className={`vo-scene card${props.playing ? " vo-scene--playing" : ""}`}
      data-scene={id}
      onPaste={onPaste}
    >
      <div className="vo-scene__head">
        <input
          type="checkbox"
          aria-label={T.choose}
          checked={props.chosen}
          onChange={() => undefined}
          onClick={(e) => h.toggle(id, e.shiftKey)}
        />
        <strong title={index === 0 ? T.firstScene : undefined}>
          {label}
          {timing ? ` · ${clock(timing.start)}–${clock(timing.end)}` : ""}
        </strong>
        <span className="vo-scene__tools">
          <Button size="sm" disabled={busy || index === 0} onClick={() => h.move(index, -1)}>
            {T.moveUp}
          </Button>
          <Button
            size="sm"
            disabled={busy || index === props.count - 1}
            onClick={() => h.move(index, 1)}
          >
            {T.moveDown}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => h.addAfter(index)}>
            {T.addAfter}
          </Button>
          <Button size="sm" disabled={busy} onClick={() => h.duplicate(index)}>
            {T.duplicate}
          </Button>
          <Button size="sm" disabled={busy || props.count < 2} onClick={() => h.remove(index)}>
            {T.remove}
          </Button>
        </span>
      </div>
      {!text.trim() && !visual && !(Number(scene.holdSec) > 0) && (
        <p className="vo-scene__hint">{T.typeText}</p>
      )}
      {(str(scene.direction) || str(scene.onScreenText)) && (
        <p className="muted vo-scene__direction">
          {str(scene.direction) ? T.direction(str(scene.direction)) : ""}
          {str(scene.onScreenText) ? T.onScreen(str(scene.onScreenText)) : ""}
        </p>
      )}
      <textarea
        data-scene-text={id}
        aria-label={label}
        value={text}
        placeholder={self ? T.placeholderSelf : T.placeholderDirections}
        onChange={(e) => h.setScene(id, { text: e.target.value }, `vo-text:${clip.id}:${id}`)}
      />
      <div className="vo-scene__voice">
        {(props.mixed || self) && (
          <select
            className="field__input"
            aria-label={T.speaker.label}
            value={self ? "self" : "ai"}
            disabled={busy}
            onChange={(e) => h.selfVoice(id, e.target.value === "self")}
          >
            <option value="ai">{T.speaker.ai}</option>
            <option value="self">{T.speaker.self}</option>
          </select>
        )}
        {self ? (
          <span>{T.selfSound((timing ? timing.end - timing.start : 0).toFixed(1))}</span>
        ) : (
          <>
            {voiceRec && typeof voiceRec.path === "string" && (
              <VoicePlay
                url={projectFileUrl(props.folder, voiceRec.path)}
                seconds={typeof voiceRec.durationSec === "number" ? voiceRec.durationSec : 0}
              />
            )}
            {needs && (
              <span className="vo-scene__stale">{stale ? T.textChanged : T.noVoiceYet}</span>
            )}
            <Button
              size="sm"
              disabled={busy || !props.voiceReady || !text.trim()}
              onClick={() => h.voice(id, !needs)}
            >
              {voiceRec ? T.remakeVoice : T.makeVoice}
            </Button>
          </>
        )}
        <label>
          <input
            type="checkbox"
            checked={scene.subtitles !== false}
            onChange={(e) => h.setScene(id, { subtitles: e.target.checked })}
          />
          {T.subtitles}
        </label>
      </div>
      <div className="vo-scene__picture">
        <SceneThumb
          visual={visual}
          folder={props.folder}
          channel={channel}
          ratio={ratio}
          brandColor={channel.style.brand?.color ?? "#2563EB"}
        />
        <div className="vo-scene__picture-info">
          <PictureLine visual={visual} scene={scene} />
          <AnimationChip job={props.animation} />
          <div className="vo-scene__picture-tools">
            <DropdownMenu
              label={visual ? T.picture.change : T.picture.choose}
              buttonClassName="btn btn-secondary btn-sm"
              items={pictureItems}
            />
            {visual && visual.kind !== "card" && (
              <Button
                size="sm"
                variant={open === "zoom" ? "primary" : "secondary"}
                aria-expanded={open === "zoom"}
                onClick={() => toggleOpen("zoom")}
              >
                {T.picture.zoom}
              </Button>
            )}
            {visual?.kind === "image" && (
              <select
                className="field__input"
                aria-label={T.picture.motion}
                value={str(visual.motion) || "zoom-in"}
                onChange={(e) => h.setScene(id, { visual: { ...visual, motion: e.target.value } })}
              >
                {MOTIONS.map((m) => (
                  <option key={m} value={m}>
                    {T.picture.motions[m]}
                  </option>
                ))}
              </select>
            )}
            <Button
              size="sm"
              variant="ghost"
              title={T.picture.queryTip}
              aria-expanded={open === "query"}
              onClick={() => toggleOpen("query")}
            >
              {query ? T.query(query) : T.picture.queryEmpty}
            </Button>
            <Button
              size="sm"
              variant="ghost"
              aria-expanded={open === "cards"}
              onClick={() => toggleOpen("cards")}
            >
              {T.picture.overlayCards(overlays)}
            </Button>
          </div>
        </div>
      </div>
      {open === "zoom" && visual && (
        <PictureZoom
          visual={visual as Zoom & JsonRecord}
          {...(visual.kind === "image" && typeof visual.path === "string"
            ? { thumb: projectFileUrl(props.folder, visual.path) }
            : {})}
          frame={ratioFrame(ratio)}
          source={
            typeof visual.width === "number" && typeof visual.height === "number"
              ? { width: visual.width, height: visual.height }
              : null
          }
          onChange={(next) => h.setScene(id, { visual: next }, `vo-zoom:${clip.id}:${id}`)}
        />
      )}
      {open === "query" && (
        <label className="field vo-scene__query">
          <span className="field__label">{T.picture.queryField}</span>
          <input
            className="field__input"
            lang="en"
            value={str(scene.query)}
            title={T.picture.queryTip}
            onChange={(e) => h.setScene(id, { query: e.target.value }, `vo-query:${clip.id}:${id}`)}
          />
        </label>
      )}
      {open === "cards" && (
        <SceneCards
          clip={clip}
          sceneId={id}
          line={text}
          sceneSec={sceneSec}
          channel={channel}
          ratio={ratio}
          onClip={h.editClip}
        />
      )}
    </li>
  );
}

/** The voice's play button with its length. */
function VoicePlay(props: { url: string; seconds: number }) {
  const [audio] = useState(() => (typeof Audio === "undefined" ? null : new Audio()));
  return (
    <Button
      size="sm"
      variant="ghost"
      onClick={() => {
        if (!audio) return;
        if (!audio.paused) {
          audio.pause();
          return;
        }
        audio.src = props.url;
        audio.currentTime = 0;
        void audio.play().catch(() => undefined);
      }}
    >
      ▶ {T.voiceLength(props.seconds.toFixed(1))}
    </Button>
  );
}

/** Label, credit, still, source, what it shows and the shots of the scene's picture. */
function PictureLine({ visual, scene }: { visual: JsonRecord | undefined; scene: JsonRecord }) {
  if (!visual) {
    return (
      <span className="vo-scene__none" title={T.noPictureTitle}>
        {T.noPicture}
      </span>
    );
  }
  const credit = str(visual.credit);
  const extras = [credit, visual.still === true ? T.picture.still : ""].filter(Boolean);
  const source = T.sources[str(visual.source)];
  const shots = (Array.isArray(scene.shots) ? scene.shots : [])
    .map((shot) => (isJsonRecord(shot) && isJsonRecord(shot.visual) ? str(shot.visual.label) : ""))
    .filter(Boolean);
  return (
    <span className="vo-scene__picture-line">
      <strong>{str(visual.label)}</strong>
      {extras.length > 0 ? ` (${extras.join(" · ")})` : ""}
      {source ? ` · ${source}` : ""}
      {str(visual.found) ? <span className="muted"> · {str(visual.found)}</span> : null}
      {shots.length > 1 ? (
        <span className="muted" title={shots.join("\n")}>
          {T.picture.shots(shots.length, shots)}
        </span>
      ) : null}
    </span>
  );
}

/**
 * The 96-pixel picture of a scene: the card's still, a screen recording on the brand colour,
 * the image, or a frame of the video 0.2 s in, each with the scene's zoom around its focus.
 */
function SceneThumb(props: {
  visual: JsonRecord | undefined;
  folder: string | null;
  channel: Channel;
  ratio: Ratio;
  brandColor: string;
}) {
  const v = props.visual;
  if (!v) {
    return (
      <div className="vo-thumb vo-thumb--none" title={T.noPictureTitle}>
        {T.noPicture}
      </div>
    );
  }
  if (v.kind === "card") {
    const spec = normalizeCardSpec(v.spec);
    return (
      <div className="vo-thumb vo-thumb--card">
        {spec ? <SceneCardStill spec={spec} channel={props.channel} ratio={props.ratio} /> : null}
      </div>
    );
  }
  const path = str(v.relPath) || str(v.path);
  if (!path) return <div className="vo-thumb vo-thumb--none" />;
  const url = projectFileUrl(props.folder, path);
  const zoom = typeof v.zoom === "number" && v.zoom > 1 ? v.zoom : 1;
  const focus = isJsonRecord(v.focus) ? v.focus : { x: 0.5, y: 0.5 };
  const style = {
    transform: `scale(${zoom})`,
    transformOrigin: `${Number(focus.x) * 100}% ${Number(focus.y) * 100}%`,
  };
  const screen = v.source === "screen";
  return (
    <div
      className={`vo-thumb${screen ? " vo-thumb--screen" : ""}`}
      style={screen ? { background: props.brandColor } : undefined}
    >
      {v.kind === "image" ? (
        <img src={url} alt="" draggable={false} style={style} />
      ) : (
        <video
          src={`${url}#t=${((typeof v.startSec === "number" ? v.startSec : 0) + 0.2).toFixed(2)}`}
          muted
          preload="metadata"
          style={style}
        />
      )}
    </div>
  );
}

/** The still of a scene's card, fitted to the 96-pixel square. */
function SceneCardStill(props: { spec: CardSpec; channel: Channel; ratio: Ratio }) {
  const { channel } = props;
  const theme = useMemo(
    () => cardTheme(channel.style, { channelName: channel.name }),
    [channel.style, channel.name],
  );
  const fonts = useMemo(() => channelBrandFonts(channel), [channel]);
  const frame = ratioFrame(props.ratio);
  const width = frame.width >= frame.height ? 96 : Math.round((96 * frame.width) / frame.height);
  return (
    <Suspense fallback={null}>
      <CardPreview
        spec={props.spec}
        theme={theme}
        frame={frame}
        brandFonts={fonts}
        width={width}
        still
      />
    </Suspense>
  );
}
