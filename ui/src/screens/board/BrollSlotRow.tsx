// One b-roll slot of a scene as a card: what it shows and where, the buttons that choose, pick
// or remove its picture, its timing sliders, and how the speaker is seen during it (layout,
// bubble shape and corner, speed, zoom of the cut-out).
import { openUrl } from "../../bridge";
import { thBoard } from "../../i18n/thBoard";
import { thPicker } from "../../i18n/thPicker";
import {
  brollLayout,
  speedCheck,
  type BrollEntry,
  type BrollLayout,
  type BrollSpeed,
  type BubbleCorner,
} from "../../lib/broll/layers";
import type { ScenePlan } from "../../lib/cut/types";
import { clockText, matteTimeEstimate } from "../../lib/visuals/sceneTags";
import { matteCoverSec } from "../../lib/visuals/slots";
import { stockSearchSource } from "../../lib/visuals/stockSources";
import { Button } from "../../ui";
import { CORNERS, isStillAsset, sliderZoom } from "./brollSlotRules";

const T = thBoard.slots;

export interface SlotRowProps {
  slot: BrollEntry;
  sceneLength: number;
  brollOn: boolean;
  talkingHead: boolean;
  /** The automatic pick is running for the clip. */
  picking: boolean;
  projectId?: string;
  plan?: Pick<ScenePlan, "ranges">;
  onSeek?(offset: number): void;
  playhead?: number | null;
  replace(slot: BrollEntry): void;
  onRemove(): void;
  /** Opens the picker for this slot. */
  onPick(): void;
  onAutoPick(): void;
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

/** The slot's words, its cut-out switch and its time in the scene (a press seeks there). */
function SlotHead(props: SlotRowProps) {
  const { slot } = props;
  const end = slot.offsetSec + slot.durationSec;
  return (
    <p>
      <strong>{slot.keyword ? T.word(slot.keyword) : T.byHand}</strong>
      {slot.query ? T.query(slot.query) : ""}{" "}
      {slot.asset && props.talkingHead && (
        <button
          type="button"
          className="chip"
          aria-pressed={!!slot.matte}
          title={slot.matte ? T.matteOnTip : T.matteOffTip}
          onClick={() => props.replace({ ...slot, matte: !slot.matte, bubble: false })}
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
  );
}

/** What the slot shows (or why nothing yet) and the buttons that choose or drop its picture. */
function SlotPicture(props: SlotRowProps) {
  const { slot } = props;
  const still = isStillAsset(slot.asset);
  return (
    <>
      <p className="muted">
        {slot.skip ? (
          T.removed
        ) : slot.asset?.kind === "own" ? (
          T.own(slot.asset.label ?? "", slot.asset.fileStart)
        ) : slot.asset?.kind === "local" ? (
          T.local(slot.asset.label ?? "")
        ) : slot.asset ? (
          <StockLine slot={slot} still={still} />
        ) : props.picking ? (
          T.picking
        ) : !props.brollOn || !props.projectId ? (
          T.notChosen
        ) : null}
        {!slot.skip && !slot.asset && !props.picking && props.brollOn && props.projectId && (
          <button type="button" className="sb-slot-row__pick" onClick={props.onPick}>
            {thPicker.notChosen}
          </button>
        )}
        {slot.asset?.kind === "stock" && slot.found ? ` · ${slot.found}` : ""}
        {slot.autoError ? ` · ${slot.autoError}` : ""}
        {!slot.asset && slot.ownNote ? ` · ${slot.ownNote}` : ""}
      </p>
      <div className="sb-slot-row__buttons">
        {props.projectId && (
          <Button size="sm" variant="ghost" onClick={props.onPick}>
            {slot.asset ? thPicker.changeB : thPicker.searchB}
          </Button>
        )}
        {!slot.asset && !props.picking && props.brollOn && (slot.query || slot.keyword) && (
          <Button
            size="sm"
            onClick={() => {
              if (slot.skip) props.replace({ ...slot, skip: false });
              props.onAutoPick();
            }}
          >
            {T.aiPick}
          </Button>
        )}
        {(slot.asset || slot.userAdded) && (
          <Button size="sm" variant="ghost" onClick={props.onRemove}>
            {T.remove}
          </Button>
        )}
      </div>
    </>
  );
}

/** The slot's start (the preview's time marked on it) and length within the scene. */
function SlotTiming(props: SlotRowProps) {
  const { slot, sceneLength: n } = props;
  return (
    <>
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
          onChange={(e) => props.replace({ ...slot, offsetSec: Number(e.target.value) })}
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
          onChange={(e) => props.replace({ ...slot, durationSec: Number(e.target.value) })}
        />
      </label>
    </>
  );
}

/** The bubble's shape and corner, when the speaker shows in a bubble. */
function BubbleFields({ slot, replace }: Pick<SlotRowProps, "slot" | "replace">) {
  return (
    <div className="sb-slot-row__bubble">
      <label className="field">
        <span className="field__label">{T.shape}</span>
        <select
          className="field__input"
          value={slot.bubbleShape === "rounded" ? "rounded" : "circle"}
          onChange={(e) => {
            const { bubbleShape: _old, ...rest } = slot;
            replace(e.target.value === "rounded" ? { ...rest, bubbleShape: "rounded" } : rest);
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
  );
}

/** How the speaker is seen during the slot, the picture's speed and the cut-out's zoom. */
function SlotLook(props: SlotRowProps) {
  const { slot, replace } = props;
  const still = isStillAsset(slot.asset);
  const layout = brollLayout(slot);
  const note = speedCheck(slot).note;
  const zoom = sliderZoom(slot.zoom);
  const cover = slot.matte && props.plan ? matteCoverSec(props.plan, slot) : null;
  return (
    <>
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
          <span className="muted">{T.matteTime(matteTimeEstimate(slot.durationSec).gpuSec)}</span>
        )}
      </label>
      {layout === "bubble" && <BubbleFields slot={slot} replace={replace} />}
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
    </>
  );
}

export function BrollSlotRow(props: SlotRowProps) {
  return (
    <div className="sb-slot-row card">
      <SlotHead {...props} />
      <SlotPicture {...props} />
      <SlotTiming {...props} />
      <SlotLook {...props} />
    </div>
  );
}
