// The zoom of a talking-head scene: the automatic zoom switch, and the zoom points the creator
// places by hand (each listed where it plays in the scene, or marked when its words were cut).
import {
  movePoint,
  pointAt,
  pointPatch,
  scenePoints,
  withPoints,
  ZOOM_KIND_TEXTS,
  zoomRows,
} from "../../lib/board/zoomPoints";
import type { ScenePlan } from "../../lib/cut/types";
import {
  ZOOM_LEVELS,
  ZOOM_POINT_KINDS,
  zoomIntensity,
  type ZoomFocus,
  type ZoomPoint,
  type ZoomPointKind,
} from "../../lib/motion";
import type { Channel, DisplayScene } from "../../lib/project/types";
import { Button } from "../../ui";

export const ZOOM_TEXTS = {
  auto: "Zoom ตามจังหวะพูด",
  channelOff: "ปิดในสไตล์ช่อง",
  channelStrong: "ระดับชัด ๆ",
  channelSubtle: "ระดับเบา ๆ",
  tip: "ซูมเข้า-ออกที่จุดตัด ค่อย ๆ ดันเข้าตอนพูดยาว ซูมเข้าตอนคำที่เน้น และสลับระยะภาพทุก ~3 วิ (ชัด ๆ: ~2 วิ) ตอนพูดยาวไม่มีภาพแทรก",
  heading: "Zoom",
  autoAndOwn: "อัตโนมัติ + ที่ตั้งเอง",
  ownOnly: "ใช้เฉพาะที่ตั้งเอง",
  lostCount: (n: number) => `${n} จุดไม่ได้ใช้ เพราะช่วงนั้นถูกตัดออกแล้ว`,
  point: (i: number) => `จุดที่ ${i}`,
  span: (a: number, b: number) => `${a.toFixed(1)}–${b.toFixed(1)} วิ`,
  kindAmount: (label: string, amount: number) => ` · ${label} ${amount.toFixed(2)}×`,
  cut: "ถูกตัดออก",
  cutNote: "ช่วงนี้ถูกตัดออกจากคลิปแล้ว · จุดนี้จะไม่ถูกใช้",
  look: "ดูตรงนี้",
  remove: "ลบจุดซูม",
  start: "เริ่มที่",
  length: "ยาว",
  kind: "แบบ",
  amount: "กี่เท่า",
  focus: "ซูมเข้าไปที่",
  focusLabels: { center: "ใจกลาง", face: "ตามหน้าคน", point: "เลือกบนภาพ" },
  picking: "แตะบนภาพตัวอย่าง…",
  pickAgain: (x: number, y: number) => `เลือกใหม่ (${x}%, ${y}%)`,
  add: (sec: number) => `เพิ่มจุดซูม (ที่ ${sec.toFixed(1)} วิ)`,
};
const T = ZOOM_TEXTS;

export interface ZoomSectionProps {
  scene: DisplayScene;
  plan: ScenePlan | undefined;
  channel: Channel;
  sceneSec: number;
  /** The preview's time inside this scene. */
  playhead: number;
  /** The point whose focus is being picked on the preview, if any. */
  picking: string | null;
  onScene(change: (s: DisplayScene) => DisplayScene): void;
  /** Seeks the scene preview to a time inside the scene. */
  onSeek(offset: number): void;
  onPick(pointId: string | null): void;
}

export function ZoomSection(props: ZoomSectionProps) {
  const { scene, plan, sceneSec } = props;
  const points = scenePoints(scene);
  const autoOn = scene.options?.zoom !== false;
  const setAuto = (on: boolean) =>
    props.onScene((s) => ({ ...s, options: { ...s.options, zoom: on } }));
  const save = (next: readonly ZoomPoint[]) => props.onScene((s) => withPoints(s, next));
  const update = (id: string, change: (p: ZoomPoint) => ZoomPoint) =>
    save(points.map((p) => (p.id === id ? change(p) : p)));

  const level = zoomIntensity(props.channel.style?.zoom);
  const channelLine = !level
    ? T.channelOff
    : level === "strong"
      ? T.channelStrong
      : T.channelSubtle;
  const rows = zoomRows(points, plan);
  const lost = rows.filter((r) => r.offset === null).length;
  const at = Math.min(Math.max(0, props.playhead), Math.max(0, sceneSec - 0.1));

  return (
    <div className="sb-zoompoints">
      {points.length === 0 ? (
        <label className="switch" title={T.tip}>
          <input type="checkbox" checked={autoOn} onChange={(e) => setAuto(e.target.checked)} />{" "}
          {T.auto} <span className="muted">{channelLine}</span>
        </label>
      ) : (
        <label className="field">
          <span className="field__label">{T.heading}</span>
          <select
            className="field__input"
            value={autoOn ? "auto" : "own"}
            onChange={(e) => setAuto(e.target.value === "auto")}
          >
            <option value="auto">{T.autoAndOwn}</option>
            <option value="own">{T.ownOnly}</option>
          </select>
        </label>
      )}
      {lost > 0 && <p className="muted">{T.lostCount(lost)}</p>}
      {rows.map(({ point, offset }, i) => (
        <PointRow
          key={point.id}
          number={i + 1}
          point={point}
          offset={offset}
          sceneSec={sceneSec}
          picking={props.picking === point.id}
          onSeek={() => offset !== null && props.onSeek(offset)}
          onRemove={() => save(points.filter((p) => p.id !== point.id))}
          onChange={(change) => update(point.id, change)}
          onMove={(to) => plan && update(point.id, (p) => movePoint(p, plan, sceneSec, to))}
          onPick={() => props.onPick(props.picking === point.id ? null : point.id)}
        />
      ))}
      {plan && (
        <Button
          size="sm"
          disabled={sceneSec <= 0.2}
          onClick={() => {
            const point = pointAt(plan, sceneSec, at);
            if (point) save([...points, point]);
          }}
        >
          {T.add(at)}
        </Button>
      )}
    </div>
  );
}

function PointRow(props: {
  number: number;
  point: ZoomPoint;
  offset: number | null;
  sceneSec: number;
  picking: boolean;
  onSeek(): void;
  onRemove(): void;
  onChange(change: (p: ZoomPoint) => ZoomPoint): void;
  onMove(offset: number): void;
  onPick(): void;
}) {
  const { point, offset, sceneSec } = props;
  const kind = ZOOM_KIND_TEXTS[point.kind];
  const patch = (p: Parameters<typeof pointPatch>[1]) => props.onChange((x) => pointPatch(x, p));
  const focus = (type: ZoomFocus["type"]) =>
    patch({
      focus:
        type === "point" ? { type, x: point.focus.x ?? 0.5, y: point.focus.y ?? 0.5 } : { type },
    });

  return (
    <fieldset className="sb-zoom__point" data-zoom-point={point.id}>
      <legend>
        {T.point(props.number)}{" "}
        {offset === null ? (
          <span className="pill tone-orange" title={T.cutNote}>
            {T.cut}
          </span>
        ) : (
          <span className="muted">
            {T.span(offset, Math.min(sceneSec, offset + point.durationSec))}
            {T.kindAmount(kind.label, point.amount)}
          </span>
        )}
      </legend>
      {offset === null && <p className="muted">{T.cutNote}</p>}
      <div className="sb-zoom__row">
        <Button size="sm" disabled={offset === null} onClick={props.onSeek}>
          {T.look}
        </Button>
        <Button
          size="sm"
          variant="ghost"
          aria-label={T.remove}
          title={T.remove}
          onClick={props.onRemove}
        >
          ×
        </Button>
      </div>
      <div className="sb-zoom__row">
        <label className="field">
          <span className="field__label">{T.start}</span>
          <input
            type="number"
            className="field__input"
            min={0}
            max={Math.max(0, sceneSec - 0.1)}
            step={0.1}
            disabled={offset === null}
            value={offset === null ? "" : offset.toFixed(1)}
            onChange={(e) => {
              const v = Number(e.target.value);
              if (e.target.value !== "" && Number.isFinite(v)) props.onMove(v);
            }}
          />
        </label>
        <label className="field">
          <span className="field__label">{T.length}</span>
          <input
            type="number"
            className="field__input"
            min={0.3}
            max={20}
            step={0.1}
            value={point.durationSec}
            onChange={(e) => {
              const v = Number(e.target.value);
              if (e.target.value !== "" && Number.isFinite(v)) patch({ durationSec: v });
            }}
          />
        </label>
        <label className="field">
          <span className="field__label">{T.kind}</span>
          <select
            className="field__input"
            value={point.kind}
            onChange={(e) => patch({ kind: e.target.value as ZoomPointKind })}
          >
            {ZOOM_POINT_KINDS.map((k) => (
              <option key={k} value={k}>
                {ZOOM_KIND_TEXTS[k].label} — {ZOOM_KIND_TEXTS[k].hint}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div className="sb-zoom__row">
        <label className="field">
          <span className="field__label">{T.amount}</span>
          <input
            type="range"
            min={1.1}
            max={2.5}
            step={0.05}
            value={point.amount}
            onChange={(e) => patch({ amount: Number(e.target.value) })}
          />
        </label>
        {ZOOM_LEVELS.map((amount) => (
          <Button
            key={amount}
            size="sm"
            variant={point.amount === amount ? "primary" : "secondary"}
            onClick={() => patch({ amount })}
          >
            {`${amount}×`}
          </Button>
        ))}
      </div>
      <div className="sb-zoom__row" role="radiogroup" aria-label={T.focus}>
        <span className="field__label">{T.focus}</span>
        {(["center", "face", "point"] as const).map((type) => (
          <label key={type}>
            <input
              type="radio"
              name={`focus-${point.id}`}
              checked={point.focus.type === type}
              onChange={() => {
                focus(type);
                if (type === "point" && !props.picking) props.onPick();
              }}
            />{" "}
            {T.focusLabels[type]}
          </label>
        ))}
        {point.focus.type === "point" && (
          <Button size="sm" onClick={props.onPick}>
            {props.picking
              ? T.picking
              : T.pickAgain(
                  Math.round((point.focus.x ?? 0.5) * 100),
                  Math.round((point.focus.y ?? 0.5) * 100),
                )}
          </Button>
        )}
      </div>
    </fieldset>
  );
}

/**
 * What the scene preview needs while a point's focus is picked on it: a tap stores the point's
 * focus and ends the picking, Escape only ends it. Nothing when no point of this scene is picked.
 */
export function zoomPickOf(
  scene: DisplayScene,
  pointId: string | null,
  plan: ScenePlan | undefined,
  setScene: (id: string, change: (s: DisplayScene) => DisplayScene) => void,
  setPicking: (id: string | null) => void,
) {
  const point = pointId ? scenePoints(scene).find((p) => p.id === pointId) : undefined;
  if (!point) return null;
  const focus =
    point.focus.type === "point" ? { x: point.focus.x ?? 0.5, y: point.focus.y ?? 0.5 } : null;
  return {
    at: plan?.outStart ?? 0,
    point: focus,
    onPick: (p: { x: number; y: number }) => {
      setScene(scene.id, (s) =>
        withPoints(
          s,
          scenePoints(s).map((x) =>
            x.id === point.id ? pointPatch(x, { focus: { type: "point", ...p } }) : x,
          ),
        ),
      );
      setPicking(null);
    },
    onCancel: () => setPicking(null),
  };
}

/** The timeline's zoom lane: each scene's placed points as bars, "<kind> N.NN×". */
export function timelineZooms(
  scenes: readonly DisplayScene[],
  plans: readonly ScenePlan[],
): Record<string, { at: number; length: number; title: string }[]> {
  const out: Record<string, { at: number; length: number; title: string }[]> = {};
  for (const scene of scenes) {
    const plan = plans.find((p) => p.sceneId === scene.id);
    if (!plan) continue;
    const sceneSec = plan.outEnd - plan.outStart;
    const bars = zoomRows(scenePoints(scene), plan).flatMap(({ point, offset }) =>
      offset === null
        ? []
        : [
            {
              at: offset,
              length: Math.max(0, Math.min(sceneSec, offset + point.durationSec) - offset),
              title: `${ZOOM_KIND_TEXTS[point.kind].label} ${point.amount.toFixed(2)}×`,
            },
          ],
    );
    if (bars.length) out[scene.id] = bars;
  }
  return out;
}
