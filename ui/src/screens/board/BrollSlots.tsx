// The b-roll slots of a scene: what each shows, its timing within the scene, how the speaker is
// seen during it, its speed and zoom. Every change is fitted to the scene by the slot rules and
// replaces the slot with the same id.
import { useEffect, useState } from "react";
import { isInShell, openUrl } from "../../bridge";
import { mediaProbe } from "../../bridge/media";
import { thBoard } from "../../i18n/thBoard";
import {
  addEntry,
  brollLayout,
  normalizeEntry,
  removeEntry,
  speedCheck,
  type BrollEntry,
  type BrollLayout,
  type BrollSpeed,
  type BrollLook,
  type BubbleCorner,
} from "../../lib/broll/layers";
import type { ScenePlan } from "../../lib/cut/types";
import { clockText, matteTimeEstimate } from "../../lib/visuals/sceneTags";
import { matteCoverSec } from "../../lib/visuals/slots";
import { stockSearchSource } from "../../lib/visuals/stockSources";
import { Button } from "../../ui";
import { thPicker } from "../../i18n/thPicker";
import { BrollPickerDialog } from "./BrollPickerDialog";

const T = thBoard.slots;
const STILL = /\.(png|jpe?g|webp|bmp)$/i;
const CORNERS: readonly BubbleCorner[] = [
  "auto",
  "top-left",
  "top-right",
  "bottom-left",
  "bottom-right",
];

/** The slot list's defaults for a new slot from the channel's b-roll look. */
export function slotDefaults(look: BrollLook): { matte?: boolean; bubble?: boolean } {
  return {
    ...(look.matteDefault ? { matte: true } : {}),
    ...(look.bubbleDefault ? { bubble: true } : {}),
  };
}

/** Whether a slot's picture is a still image (it zooms slowly and has no speed). */
export function isStillAsset(asset: BrollEntry["asset"]): boolean {
  if (!asset) return false;
  return asset.credit?.kind === "image" || STILL.test(asset.relPath ?? asset.path ?? "");
}

/** The zoom a slider shows and keeps: a value that is not a number falls back to the default. */
export function sliderZoom(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 1.15;
}

function StockLine(props: { slot: BrollEntry; still: boolean }) {
  const { slot } = props;
  const asset = slot.asset!;
  const credit = asset.credit;
  const site = credit?.site || (credit ? (stockSearchSource(credit.provider)?.label ?? "") : "");
  const page = credit?.pageUrl;
  return (
    <>
      {T.stock(!!slot.auto, props.still)}
      {page ? (
        <button
          type="button"
          className="link"
          onClick={() => void openUrl(page).catch(() => undefined)}
        >
          {asset.label}
        </button>
      ) : (
        asset.label
      )}
      {site ? T.credit(site, credit?.shareAlike ? credit.license : undefined) : ""}
    </>
  );
}

// Files of the creator's outside the project folder: the page may load a file only after the
// back end has looked at it in this session, so each shown one is probed once.
const probedLocal = new Set<string>();

function useProbedLocalFiles(slots: readonly BrollEntry[]): void {
  const paths = slots.flatMap((s) =>
    s.asset?.kind === "local" && s.asset.path ? [s.asset.path] : [],
  );
  const key = paths.join("\n");
  useEffect(() => {
    if (!isInShell()) return;
    for (const path of paths) {
      if (probedLocal.has(path)) continue;
      probedLocal.add(path);
      void mediaProbe(path).catch(() => probedLocal.delete(path));
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
}

export function BrollSlots(props: {
  sceneId: string;
  sceneLength: number;
  slots: readonly BrollEntry[];
  brollOn: boolean;
  talkingHead: boolean;
  picking: boolean;
  defaults: { matte?: boolean; bubble?: boolean };
  onChange(next: BrollEntry[]): void;
  onAutoPick(): void;
  /** The project whose folder downloads go to; without it the picker is not offered. */
  projectId?: string;
  ratio?: string;
  /** The clip of the slots; the picker's AI help needs it. */
  clipId?: string;
  /** The scene's cut plan: where its cuts are, for the speaker cut-out's reach. */
  plan?: Pick<ScenePlan, "ranges">;
  /** Seeks the preview to a time inside the scene. */
  onSeek?(offset: number): void;
  /** The preview's time inside the scene, marked on the start slider. */
  playhead?: number | null;
}) {
  const { sceneId, sceneLength: n } = props;
  const [picking, setPicking] = useState<string | null>(null);
  const pickingSlot = props.slots.find((s) => s.id === picking);
  const own = props.slots.filter((s) => s.sceneId === sceneId);
  useProbedLocalFiles(own);
  const replace = (slot: BrollEntry) =>
    props.onChange(props.slots.map((s) => (s.id === slot.id ? normalizeEntry(slot, n) : s)));

  return (
    <section className="sb-slots" style={props.brollOn ? undefined : { opacity: 0.6 }}>
      <h4>{T.heading}</h4>
      {own.length === 0 && <p className="muted">{T.empty}</p>}
      {own.map((slot) => {
        const still = isStillAsset(slot.asset);
        const layout = brollLayout(slot);
        const note = speedCheck(slot).note;
        const zoom = sliderZoom(slot.zoom);
        const cover = slot.matte && props.plan ? matteCoverSec(props.plan, slot) : null;
        const end = slot.offsetSec + slot.durationSec;
        return (
          <div key={slot.id} className="sb-slot-row card">
            <p>
              <strong>{slot.keyword ? T.word(slot.keyword) : T.byHand}</strong>
              {slot.query ? T.query(slot.query) : ""}{" "}
              {slot.asset && props.talkingHead && (
                <button
                  type="button"
                  className="chip"
                  aria-pressed={!!slot.matte}
                  title={slot.matte ? T.matteOnTip : T.matteOffTip}
                  onClick={() => replace({ ...slot, matte: !slot.matte, bubble: false })}
                >
                  {slot.matte ? T.matteOn : T.matteOff}
                </button>
              )}{" "}
              <button
                type="button"
                className="link"
                disabled={!props.onSeek}
                onClick={() => props.onSeek?.(slot.offsetSec)}
              >
                {clockText(slot.offsetSec)}–{clockText(end)}
              </button>
            </p>
            <p className="muted">
              {slot.skip ? (
                T.removed
              ) : slot.asset?.kind === "own" ? (
                T.own(slot.asset.label ?? "", slot.asset.fileStart)
              ) : (slot.asset?.kind as string | undefined) === "local" ? (
                T.local(slot.asset?.label ?? "")
              ) : slot.asset ? (
                <StockLine slot={slot} still={still} />
              ) : props.picking ? (
                T.picking
              ) : !props.brollOn || !props.projectId ? (
                T.notChosen
              ) : null}
              {!slot.skip && !slot.asset && !props.picking && props.brollOn && props.projectId && (
                <button
                  type="button"
                  className="sb-slot-row__pick"
                  onClick={() => setPicking(slot.id)}
                >
                  {thPicker.notChosen}
                </button>
              )}
              {slot.asset?.kind === "stock" && slot.found ? ` · ${slot.found}` : ""}
              {slot.autoError ? ` · ${slot.autoError}` : ""}
              {!slot.asset && slot.ownNote ? ` · ${slot.ownNote}` : ""}
            </p>
            <div className="sb-slot-row__buttons">
              {props.projectId && (
                <Button size="sm" variant="ghost" onClick={() => setPicking(slot.id)}>
                  {slot.asset ? thPicker.changeB : thPicker.searchB}
                </Button>
              )}
              {!slot.asset && !props.picking && props.brollOn && (slot.query || slot.keyword) && (
                <Button
                  size="sm"
                  onClick={() => {
                    if (slot.skip) replace({ ...slot, skip: false });
                    props.onAutoPick();
                  }}
                >
                  {T.aiPick}
                </Button>
              )}
              {(slot.asset || slot.userAdded) && (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() => props.onChange(removeEntry(props.slots, slot.id))}
                >
                  {T.remove}
                </Button>
              )}
            </div>
            <label className="field">
              <span className="field__label">
                {T.start} {slot.offsetSec.toFixed(1)}
              </span>
              <input
                type="range"
                min={0}
                max={Math.max(0, n - slot.durationSec)}
                step={0.1}
                value={slot.offsetSec}
                list={typeof props.playhead === "number" ? `playhead-${slot.id}` : undefined}
                onChange={(e) => replace({ ...slot, offsetSec: Number(e.target.value) })}
              />
              {typeof props.playhead === "number" && (
                <datalist id={`playhead-${slot.id}`}>
                  <option value={Math.min(Math.max(0, props.playhead), n)} />
                </datalist>
              )}
            </label>
            <label className="field">
              <span className="field__label">
                {T.length} {slot.durationSec.toFixed(1)}
              </span>
              <input
                type="range"
                min={Math.min(0.8, n)}
                max={Math.max(Math.min(0.8, n), n - slot.offsetSec)}
                step={0.1}
                value={slot.durationSec}
                onChange={(e) => replace({ ...slot, durationSec: Number(e.target.value) })}
              />
            </label>
            <label className="field" title={T.layoutTip}>
              <span className="field__label">{T.layout}</span>
              <select
                className="field__input"
                value={layout}
                onChange={(e) => {
                  const v = e.target.value as BrollLayout;
                  replace({ ...slot, matte: v === "matte", bubble: v === "bubble" });
                }}
              >
                {(["full", "bubble", "matte"] as const).map((l) => (
                  <option key={l} value={l} title={T.layoutHints[l]}>
                    {T.layouts[l]}
                  </option>
                ))}
              </select>
              {layout === "matte" && (
                <span className="muted">
                  {T.matteTime(matteTimeEstimate(slot.durationSec).gpuSec)}
                </span>
              )}
            </label>
            {layout === "bubble" && (
              <div className="sb-slot-row__bubble">
                <label className="field">
                  <span className="field__label">{T.shape}</span>
                  <select
                    className="field__input"
                    value={slot.bubbleShape === "rounded" ? "rounded" : "circle"}
                    onChange={(e) => {
                      const { bubbleShape: _old, ...rest } = slot;
                      replace(
                        e.target.value === "rounded" ? { ...rest, bubbleShape: "rounded" } : rest,
                      );
                    }}
                  >
                    {(["circle", "rounded"] as const).map((shape) => (
                      <option key={shape} value={shape}>
                        {T.shapes[shape]}
                      </option>
                    ))}
                  </select>
                </label>
                <label className="field">
                  <span className="field__label">{T.corner}</span>
                  <select
                    className="field__input"
                    value={slot.bubbleCorner ?? "auto"}
                    title={(slot.bubbleCorner ?? "auto") === "auto" ? T.cornerAutoTip : undefined}
                    onChange={(e) => {
                      const { bubbleCorner: _old, ...rest } = slot;
                      const corner = e.target.value as BubbleCorner;
                      replace(corner === "auto" ? rest : { ...rest, bubbleCorner: corner });
                    }}
                  >
                    {CORNERS.map((corner) => (
                      <option
                        key={corner}
                        value={corner}
                        title={corner === "auto" ? T.cornerAutoTip : undefined}
                      >
                        {T.corners[corner]}
                      </option>
                    ))}
                  </select>
                </label>
              </div>
            )}
            {!still && (
              <label className="field" title={T.speedTip}>
                <span className="field__label">{T.speed}</span>
                <select
                  className="field__input"
                  value={slot.speed ?? "normal"}
                  onChange={(e) => {
                    const v = e.target.value as BrollSpeed;
                    const { speed: _old, ...rest } = slot;
                    replace(v === "normal" ? rest : { ...rest, speed: v });
                  }}
                >
                  {(["normal", "slow", "ramp", "fast"] as const).map((v) => (
                    <option key={v} value={v} title={T.speedHints[v]}>
                      {T.speeds[v]}
                    </option>
                  ))}
                </select>
                {note && <span className="muted">{note}</span>}
              </label>
            )}
            {slot.matte && (
              <>
                <label className="field">
                  <span className="field__label">
                    {T.zoom} {zoom.toFixed(2)}×
                  </span>
                  <input
                    type="range"
                    min={1}
                    max={1.5}
                    step={0.05}
                    value={zoom}
                    onChange={(e) => {
                      const z = e.target.value === "" ? NaN : Number(e.target.value);
                      replace({ ...slot, zoom: sliderZoom(z) });
                    }}
                  />
                </label>
                {cover !== null && (
                  <p className="muted" title={T.crossesCutTip}>
                    {T.crossesCut(cover)}
                  </p>
                )}
                {!props.talkingHead && <p className="muted">{T.noSpeaker}</p>}
              </>
            )}
          </div>
        );
      })}
      <Button
        size="sm"
        onClick={() =>
          props.onChange(addEntry(props.slots, sceneId, n, props.talkingHead ? props.defaults : {}))
        }
      >
        {T.add}
      </Button>
      {pickingSlot && props.projectId && (
        <BrollPickerDialog
          projectId={props.projectId}
          slot={pickingSlot}
          ratio={props.ratio ?? "9:16"}
          {...(props.clipId ? { clipId: props.clipId } : {})}
          onClose={() => setPicking(null)}
          onChoose={(asset, found) => {
            const {
              auto: _auto,
              skip: _skip,
              autoError: _error,
              found: _found,
              ownNote: _note,
              ...rest
            } = pickingSlot as BrollEntry & { found?: string; ownNote?: string };
            replace({ ...rest, asset, ...(found ? { found } : {}) } as BrollEntry);
            setPicking(null);
          }}
        />
      )}
    </section>
  );
}
