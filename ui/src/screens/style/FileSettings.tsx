// The video file settings of a channel: platform presets, frame size, frame rate, quality and
// codec, with the expected file size of a clip.
import { thEdit } from "../../i18n/thEdit";
import {
  codecLabel,
  estimateRenderSize,
  EXPORT_PRESETS,
  formatBytes,
  formatSizeRange,
  frameSize,
  presetActive,
  qualityLabel,
  QUALITIES,
  resolutionLabel,
  RESOLUTIONS,
  FPS_SETTINGS,
  snapFps,
  type ExportPreset,
  type ExportSettings,
  type Resolution,
} from "../../lib/output";
import { Button, ToggleChip } from "../../ui";
import "./fileSettings.css";

export const FILE_TEXTS = {
  title: "ตั้งค่าไฟล์วิดีโอ",
  presets: "ตั้งค่าตามแพลตฟอร์ม",
  presetsTip:
    "กดเพื่อใส่ค่าที่เหมาะกับแพลตฟอร์มนั้น แล้วปรับต่อเองได้ — ทุกแพลตฟอร์มบีบไฟล์ใหม่อีกรอบ ส่งไฟล์ใหญ่เกินไม่ได้ภาพดีขึ้น",
  resolution: "ความละเอียด",
  resolutionTip:
    "ด้านสั้นของภาพ · 9:16 ที่ 1080p = 1080×1920 · 4K = 2160×3840 · ภาพใหญ่ขึ้นไฟล์ใหญ่ขึ้นและตัดต่อนานขึ้น",
  fps: "เฟรมเรต (fps)",
  fpsTip:
    '30 เหมาะกับคลิปพูดทั่วไป · 50/60 ภาพเคลื่อนไหวลื่นขึ้น ไฟล์ใหญ่ขึ้น · "ตามฟุตเทจ" ใช้เฟรมเรตของไฟล์ที่ถ่ายมา (เช่น DJI 50 fps)',
  sourceKnown: (fps: string, used: string) => `ฟุตเทจหลักของคลิปนี้ ${fps} fps → ตัดต่อที่ ${used} fps`,
  sourceUnknown: "ตามฟุตเทจหลัก (ไม่รู้ = 30)",
  quality: "คุณภาพ / ขนาดไฟล์",
  codec: "Codec",
  codecTip:
    "HEVC ได้ไฟล์เล็กกว่า H.264 ราว 30% ที่ความคมเท่ากัน แต่ตัดต่อนานกว่า และเครื่อง/โปรแกรมเก่าบางตัวเปิดไม่ได้ (Windows ต้องมี HEVC Video Extensions, Premiere/CapCut รุ่นเก่า) · TikTok / Reels / Shorts / YouTube รับได้ · ถ้าไม่แน่ใจใช้ H.264",
  estimate: (ratio: string, size: string, w: number, h: number, fps: string) =>
    `ขนาดไฟล์ ${ratio} โดยประมาณ ${size} · ${w}×${h} · ${fps} fps`,
  estimateTip: (max: string) =>
    `ขนาดจริงขึ้นกับภาพ: คนพูดนิ่ง ๆ ไฟล์เล็ก ภาพเคลื่อนไหวเยอะ / B-roll มาก ไฟล์ใหญ่ — ไม่เกินราว ${max} (เพดานบิตเรต)`,
  useNative: (label: string) => `ใช้ ${label}`,
} as const;
const T = FILE_TEXTS;

/** Frame rates within 0.01 of a whole number read whole, others with two decimals. */
export function fpsText(rate: number): string {
  return Math.abs(rate - Math.round(rate)) < 0.01 ? String(Math.round(rate)) : rate.toFixed(2);
}

/** A preset's settings for this machine: HEVC becomes H.264 where HEVC cannot be written. */
export function presetSettings(preset: ExportPreset, hasHevc: boolean): ExportSettings {
  return {
    resolution: preset.resolution,
    fps: preset.fps,
    quality: preset.quality,
    codec: preset.codec === "hevc" && !hasHevc ? "h264" : preset.codec,
  };
}

export function FileSettings(props: {
  value: ExportSettings;
  onChange: (change: Partial<ExportSettings>) => void;
  hasLibx265: boolean;
  ratios?: readonly string[];
  durationSec?: number;
  sourceFps?: number;
  upscale?: { text: string; native: Resolution };
  presets?: readonly ExportPreset[];
}) {
  const { value } = props;
  const ratios = props.ratios?.length ? props.ratios : ["9:16"];
  const presets = props.presets ?? EXPORT_PRESETS;
  const effectiveFps =
    value.fps === "source" ? (props.sourceFps ? snapFps(props.sourceFps) : 30) : value.fps;
  const active = presets.filter((p) => presetActive(p, value));
  const frame = frameSize(ratios[0]!, value.resolution);
  const estimate =
    props.durationSec && props.durationSec > 0
      ? estimateRenderSize({
          ...frame,
          fps: effectiveFps,
          quality: value.quality,
          codec: value.codec,
          durationSec: props.durationSec,
        })
      : undefined;

  return (
    <section className="st-file" aria-label={T.title}>
      <h4>{T.title}</h4>
      <div role="group" aria-label={T.presets} title={T.presetsTip}>
        {T.presets}{" "}
        {presets.map((p) => (
          <ToggleChip
            key={p.id}
            pressed={active.includes(p)}
            onClick={() => props.onChange(presetSettings(p, props.hasLibx265))}
          >
            {p.label}
          </ToggleChip>
        ))}
        {active.length > 0 && (
          <ul className="muted">
            {active.map((p) => (
              <li key={p.id}>{p.note}</li>
            ))}
          </ul>
        )}
      </div>
      <label title={T.resolutionTip}>
        {T.resolution}{" "}
        <select
          className="field__input"
          value={value.resolution}
          onChange={(e) => props.onChange({ resolution: Number(e.target.value) as Resolution })}
        >
          {RESOLUTIONS.map((r) => (
            <option key={r} value={r}>
              {resolutionLabel(r)}
            </option>
          ))}
        </select>{" "}
        <span className="muted">
          {ratios
            .map((ratio) => {
              const f = frameSize(ratio, value.resolution);
              return `${ratio} = ${f.width}×${f.height}`;
            })
            .join(" · ")}
        </span>
      </label>
      <label title={T.fpsTip}>
        {T.fps}{" "}
        <select
          className="field__input"
          value={String(value.fps)}
          onChange={(e) =>
            props.onChange({
              fps: e.target.value === "source" ? "source" : (Number(e.target.value) as never),
            })
          }
        >
          {FPS_SETTINGS.map((f) => (
            <option key={String(f)} value={String(f)}>
              {f === "source" ? thEdit.output.fpsSource : f}
            </option>
          ))}
        </select>{" "}
        {value.fps === "source" && (
          <span className="muted">
            {props.sourceFps
              ? T.sourceKnown(fpsText(props.sourceFps), fpsText(effectiveFps))
              : T.sourceUnknown}
          </span>
        )}
      </label>
      <label
        title={QUALITIES.map((q) => `${qualityLabel(q)}: ${thEdit.output.qualities[q].hint}`).join(
          " · ",
        )}
      >
        {T.quality}{" "}
        <select
          className="field__input"
          value={value.quality}
          onChange={(e) => props.onChange({ quality: e.target.value as ExportSettings["quality"] })}
        >
          {QUALITIES.map((q) => (
            <option key={q} value={q}>
              {qualityLabel(q)} — {thEdit.output.qualities[q].hint}
            </option>
          ))}
        </select>
      </label>
      {props.hasLibx265 && (
        <label title={T.codecTip}>
          {T.codec}{" "}
          <select
            className="field__input"
            value={value.codec}
            onChange={(e) => props.onChange({ codec: e.target.value as ExportSettings["codec"] })}
          >
            {(["h264", "hevc"] as const).map((c) => (
              <option key={c} value={c}>
                {codecLabel(c)}
              </option>
            ))}
          </select>
        </label>
      )}
      {estimate && (
        <p className="muted" title={T.estimateTip(formatBytes(estimate.max))}>
          {T.estimate(
            ratios[0]!,
            formatSizeRange(estimate.low, estimate.high),
            frame.width,
            frame.height,
            fpsText(effectiveFps),
          )}
        </p>
      )}
      {props.upscale && (
        <p className="muted">
          {props.upscale.text}{" "}
          {props.upscale.native !== value.resolution && (
            <Button size="sm" onClick={() => props.onChange({ resolution: props.upscale!.native })}>
              {T.useNative(resolutionLabel(props.upscale.native))}
            </Button>
          )}
        </p>
      )}
    </section>
  );
}
