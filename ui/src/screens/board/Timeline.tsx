// The storyboard's timeline strip: every lane of the clip at 10 pixels a second, the scene blocks
// to select, and the b-roll blocks to drag or nudge (kept inside their scene by the slot rules).
import { type KeyboardEvent, type PointerEvent, useRef, useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import type { BrollEntry } from "../../lib/broll/layers";
import {
  PX_PER_SEC,
  TONE_COLORS,
  clockSeconds,
  dragSeconds,
  moveSlot,
  nudgeOf,
  sceneWidth,
  slotBlock,
} from "../../lib/board/timeline";
import { musicStatus, trackLabel } from "../../lib/music/choice";
import type { Channel, Clip, DisplayScene } from "../../lib/project/types";

const T = thBoard.board;

export interface TimelineProps {
  clip: Clip;
  selectedScene: string | null;
  onSelect(sceneId: string): void;
  slots: readonly BrollEntry[];
  musicName: string | null;
  onSlotChange(slot: BrollEntry): void;
  onCollapse(): void;
  /** Manual zoom points and sound dots per scene: seconds within the scene. */
  zooms?: Readonly<Record<string, readonly { at: number; length: number; title: string }[]>>;
  sounds?: Readonly<Record<string, readonly { at: number; ai: boolean; title: string }[]>>;
}

type Edge = "move" | "start" | "end";

/** The name of the song the clip gets, for the music lane; null when it gets none. */
export function musicTrackName(channel: Channel | null | undefined, clip: Clip): string | null {
  if (!channel) return null;
  const track = musicStatus(channel, clip).track;
  return track ? trackLabel(track) : null;
}

export function Timeline(props: TimelineProps) {
  const { clip } = props;
  const scenes = clip.scenes ?? [];
  const hasBoard = !!clip.board;
  const [info, setInfo] = useState<string | null>(null);
  const drag = useRef<{ id: string; edge: Edge; x: number; sceneLength: number } | null>(null);
  const [preview, setPreview] = useState<BrollEntry | null>(null);
  const lengthOf = (s: DisplayScene) => Math.max(0, clockSeconds(s.end) - clockSeconds(s.start));
  const total = scenes.reduce((sum, s) => sum + lengthOf(s), 0);

  const nameOf = (slot: BrollEntry) => T.slotName(slot.keyword);
  const describe = (slot: BrollEntry) =>
    T.slotTitle(nameOf(slot), slot.offsetSec, slot.durationSec) +
    (slot.matte ? T.slotMatte : "") +
    (slot.asset ? "" : T.slotEmpty);

  const startDrag = (event: PointerEvent<HTMLElement>, slot: BrollEntry, edge: Edge, n: number) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { id: slot.id, edge, x: event.clientX, sceneLength: n };
    props.onSelect(slot.sceneId);
    setInfo(describe(slot));
  };
  const moveDrag = (event: PointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d) return;
    const moved = moveSlot(
      props.slots,
      d.id,
      d.sceneLength,
      dragSeconds(event.clientX - d.x),
      d.edge,
    );
    setPreview(moved);
    if (moved) setInfo(describe(moved));
  };
  const endDrag = () => {
    if (preview) props.onSlotChange(preview);
    drag.current = null;
    setPreview(null);
  };
  const nudge = (event: KeyboardEvent<HTMLElement>, slot: BrollEntry, edge: Edge, n: number) => {
    const delta = nudgeOf(event.key, event.shiftKey);
    if (delta === null) return;
    event.preventDefault();
    const moved = moveSlot(props.slots, slot.id, n, delta, edge);
    if (moved) {
      props.onSlotChange(moved);
      setInfo(describe(moved));
    }
  };

  return (
    <section className="sb-timeline" aria-label={T.timeline}>
      <header className="sb-timeline__head">
        <strong>{T.timeline}</strong>
        <span className="muted">{info ?? T.timelineTip}</span>
        <button type="button" className="btn btn-sm btn-ghost" onClick={props.onCollapse}>
          {T.hideTimeline}
        </button>
      </header>
      <div className="sb-timeline__lanes" onPointerMove={moveDrag} onPointerUp={endDrag}>
        <Lane label={T.lanes.picture}>
          {scenes.map((s) => (
            <button
              key={s.id}
              type="button"
              className={`sb-block${s.id === props.selectedScene ? " is-selected" : ""}`}
              style={{
                width: sceneWidth(s.start, s.end),
                background: TONE_COLORS[s.tone] ?? TONE_COLORS.plain,
              }}
              onClick={() => props.onSelect(s.id)}
              title={s.text}
            >
              {s.kind}
            </button>
          ))}
        </Lane>
        <Lane label={T.lanes.broll}>
          {scenes.map((s) => {
            const n = lengthOf(s);
            const own = props.slots.filter((x) => x.sceneId === s.id && !x.skip);
            return (
              <div key={s.id} className="sb-cell" style={{ width: n * PX_PER_SEC }}>
                {!hasBoard && <div className="sb-slot sb-slot--sample" />}
                {hasBoard &&
                  s.options?.broll !== false &&
                  own.map((slot0) => {
                    const slot = preview?.id === slot0.id ? preview : slot0;
                    const { left, width } = slotBlock(slot);
                    const name = nameOf(slot);
                    return (
                      <div
                        key={slot.id}
                        className={`sb-slot${slot.asset ? "" : " sb-slot--empty"}`}
                        style={{ left, width }}
                        title={describe(slot)}
                        role="slider"
                        tabIndex={0}
                        aria-label={T.slotMove(name)}
                        aria-valuemin={0}
                        aria-valuemax={n}
                        aria-valuenow={slot.offsetSec}
                        aria-valuetext={T.slotValue(slot.offsetSec, slot.durationSec)}
                        onPointerDown={(e) => startDrag(e, slot, "move", n)}
                        onKeyDown={(e) => nudge(e, slot, "move", n)}
                        onFocus={() => setInfo(describe(slot))}
                        onPointerEnter={() => !drag.current && setInfo(describe(slot))}
                      >
                        {(["start", "end"] as const).map((edge) => (
                          <span
                            key={edge}
                            className={`sb-slot__edge sb-slot__edge--${edge}`}
                            role="slider"
                            tabIndex={0}
                            aria-label={edge === "start" ? T.slotStart(name) : T.slotEnd(name)}
                            aria-valuemin={0}
                            aria-valuemax={n}
                            aria-valuenow={
                              edge === "start" ? slot.offsetSec : slot.offsetSec + slot.durationSec
                            }
                            onPointerDown={(e) => startDrag(e, slot, edge, n)}
                            onKeyDown={(e) => {
                              e.stopPropagation();
                              nudge(e, slot, edge, n);
                            }}
                          />
                        ))}
                      </div>
                    );
                  })}
              </div>
            );
          })}
        </Lane>
        <Lane label={T.lanes.subs}>
          <div className="sb-bar" style={{ width: total * PX_PER_SEC }} />
        </Lane>
        <Lane label={T.lanes.speech}>
          {scenes.map((s) => (
            <div
              key={s.id}
              className={`sb-bar${s.tags?.some((t) => t.text === T.aiVoiceTag) ? " sb-bar--ai" : ""}`}
              style={{ width: lengthOf(s) * PX_PER_SEC }}
            />
          ))}
        </Lane>
        <Lane label={T.lanes.music}>
          <div
            className="sb-bar sb-bar--music"
            style={{ width: total * PX_PER_SEC }}
            title={props.musicName ? undefined : T.noMusicTip}
          >
            {props.musicName ?? T.noMusic}
          </div>
        </Lane>
        {hasBoard && (
          <Lane label={T.lanes.zoom}>
            {scenes.map((s) => (
              <div key={s.id} className="sb-cell" style={{ width: lengthOf(s) * PX_PER_SEC }}>
                {(props.zooms?.[s.id] ?? []).map((z, i) => (
                  <span
                    key={i}
                    className="sb-zoom"
                    title={z.title}
                    style={{ left: z.at * PX_PER_SEC, width: Math.max(2, z.length * PX_PER_SEC) }}
                  />
                ))}
              </div>
            ))}
          </Lane>
        )}
        {hasBoard && (
          <Lane label={T.lanes.sfx}>
            {scenes.map((s) => {
              const w = lengthOf(s) * PX_PER_SEC;
              return (
                <div key={s.id} className="sb-cell" style={{ width: w }}>
                  {(props.sounds?.[s.id] ?? []).map((d, i) => (
                    <span
                      key={i}
                      className={`sb-dot${d.ai ? " sb-dot--ai" : ""}`}
                      title={d.title}
                      style={{ left: Math.min(Math.max(4, d.at * PX_PER_SEC), Math.max(4, w - 4)) }}
                    />
                  ))}
                </div>
              );
            })}
          </Lane>
        )}
      </div>
    </section>
  );
}

function Lane({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="sb-lane">
      <span className="sb-lane__label">{label}</span>
      <div className="sb-lane__track">{children}</div>
    </div>
  );
}
