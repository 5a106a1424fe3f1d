// The clip's colour section: presets, looks (built-in and the channel's imported .cube files),
// the look's strength, vignette and grain, five sliders, and an automatic adjustment measured
// from the clip's own footage. Only this clip changes; channel defaults live with the style.
import { useState } from "react";
import { colorLutImport, mediaColorSample } from "../../bridge/media";
import { openDialog } from "../../bridge/dialog";
import { errorText } from "../../bridge/errors";
import { isInShell } from "../../bridge";
import { thFinish } from "../../i18n/thFinish";
import { Button, ToggleChip } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import {
  BUILTIN_LOOKS,
  COLOR_PRESETS,
  COLOR_SLIDERS,
  applyPreset,
  autoColor,
  channelLuts,
  clipColor,
  colorSamplePoints,
  colorSampleRanges,
  isDefaultColor,
  setLook,
  sliderText,
  withColor,
  type ClipColor,
} from "../../lib/finish/color";
import { useChannelEdits } from "../shared/useChannelEdits";
import { useFinishEdits } from "./useFinishEdits";
import "./panels/panels.css";

const T = thFinish.color;

export function ColorPanel({ project, channel, clip }: FinishPanelProps) {
  const update = useFinishEdits(project.id, clip.id).step;
  const channelEdits = useChannelEdits();
  const color = clipColor(clip.color);
  const luts = channelLuts(channel);
  const [busy, setBusy] = useState<"auto" | "import" | null>(null);
  const [message, setMessage] = useState("");

  const save = (next: ClipColor, label: string = T.edit, key?: string) =>
    update((c) => withColor(c, next), label, key);

  const runAuto = async () => {
    const points = colorSamplePoints(colorSampleRanges(project, clip));
    if (points.length === 0) return setMessage(T.noPicture);
    setBusy("auto");
    setMessage("");
    try {
      const measured = await mediaColorSample(points);
      update((c) => withColor(c, autoColor(measured, clipColor(c.color))), T.autoEdit);
    } catch (error) {
      setMessage(errorText(error, T.autoFailed));
    } finally {
      setBusy(null);
    }
  };

  const importLut = async () => {
    setMessage("");
    let path: string | undefined;
    try {
      path = (
        await openDialog({
          title: T.importDialog,
          filters: [{ name: T.importFilter, extensions: ["cube"] }],
        })
      )?.[0];
    } catch {
      path = undefined;
    }
    if (path === undefined) {
      // Outside the desktop app the dialog has no file system to hand back a path from.
      if (!isInShell()) setMessage(T.importAppOnly);
      return;
    }
    setBusy("import");
    try {
      const lut = await colorLutImport(path);
      channelEdits.addLut(channel.id, lut);
      save(setLook(color, `lut:${lut.id}`), T.importEdit);
    } catch (error) {
      setMessage(errorText(error, T.importFailed));
    } finally {
      setBusy(null);
    }
  };

  const deleteLut = (id: string) => {
    channelEdits.removeLut(channel.id, id);
    if (color.look === `lut:${id}`) save(setLook(color, undefined), T.deleteEdit);
  };

  return (
    <section className="finish-panel" aria-label={T.title}>
      <header className="finish-panel-head">
        <h3>{T.title}</h3>
        <div className="finish-panel-actions">
          <ToggleChip pressed={color.preset === "auto"} disabled={busy !== null} onClick={runAuto}>
            {busy === "auto" ? T.measuring : T.auto}
          </ToggleChip>
          <Button
            size="sm"
            variant="ghost"
            disabled={isDefaultColor(color)}
            onClick={() => update((c) => withColor(c, clipColor({})), T.resetEdit)}
          >
            {T.reset}
          </Button>
        </div>
      </header>
      {message && (
        <p className="finish-panel-message" role="status">
          {message}
        </p>
      )}
      <div className="finish-row" role="group" aria-label={T.presets}>
        {COLOR_PRESETS.map((p) => (
          <ToggleChip
            key={p.id}
            pressed={color.preset === p.id}
            onClick={() => save(applyPreset(color, p.id))}
          >
            {p.label}
          </ToggleChip>
        ))}
      </div>
      <div className="finish-row" role="group" aria-label={T.look}>
        <span className="finish-label">{T.look}</span>
        <ToggleChip pressed={!color.look} onClick={() => save(setLook(color, undefined))}>
          {T.noLook}
        </ToggleChip>
        {BUILTIN_LOOKS.map((l) => (
          <ToggleChip
            key={l.id}
            title={l.tip}
            pressed={color.look === l.id}
            onClick={() => save(setLook(color, l.id))}
          >
            {l.label}
          </ToggleChip>
        ))}
        {luts.map((l) => (
          <span key={l.id} className="finish-lut">
            <ToggleChip
              pressed={color.look === `lut:${l.id}`}
              onClick={() => save(setLook(color, `lut:${l.id}`))}
            >
              {l.name}
            </ToggleChip>
            <button
              type="button"
              className="finish-x"
              aria-label={T.deleteLut(l.name)}
              title={T.deleteLutTitle}
              onClick={() => deleteLut(l.id)}
            >
              ×
            </button>
          </span>
        ))}
        <Button size="sm" variant="ghost" disabled={busy !== null} onClick={importLut}>
          {busy === "import" ? T.importing : T.importButton}
        </Button>
      </div>
      {color.look && (
        <Slider
          label={T.strength}
          min={0}
          value={color.strength ?? 100}
          text={String(color.strength ?? 100)}
          onChange={(v) => save({ ...color, strength: v }, T.edit, "color-strength")}
          onReset={() => save({ ...color, strength: 100 })}
        />
      )}
      <div className="finish-row">
        <ToggleChip
          pressed={color.vignette === true}
          title={T.vignetteTip}
          onClick={() => save({ ...color, vignette: !color.vignette })}
        >
          {T.vignette}
        </ToggleChip>
        <ToggleChip
          pressed={color.grain === true}
          title={T.grainTip}
          onClick={() => save({ ...color, grain: !color.grain })}
        >
          {T.grain}
        </ToggleChip>
      </div>
      {COLOR_SLIDERS.map((s) => (
        <Slider
          key={s.id}
          label={s.label}
          min={s.min}
          value={color[s.id]}
          text={sliderText(s.id, color[s.id])}
          ends={s.id === "temperature" ? [T.cool, T.warm] : undefined}
          onChange={(v) => save({ ...color, [s.id]: v }, T.edit, `color-${s.id}`)}
          onReset={() => save({ ...color, [s.id]: 0 })}
        />
      ))}
    </section>
  );
}

function Slider(props: {
  label: string;
  min: number;
  value: number;
  text: string;
  ends?: [string, string] | undefined;
  onChange: (value: number) => void;
  onReset: () => void;
}) {
  return (
    <label className="finish-slider" onDoubleClick={props.onReset}>
      <span className="finish-label">{props.label}</span>
      {props.ends && <span className="finish-end">{props.ends[0]}</span>}
      <input
        type="range"
        min={props.min}
        max={100}
        step={1}
        value={props.value}
        onChange={(e) => props.onChange(Number(e.currentTarget.value))}
      />
      {props.ends && <span className="finish-end">{props.ends[1]}</span>}
      <output>{props.text}</output>
    </label>
  );
}
