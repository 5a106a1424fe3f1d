// The clip's sizes (each with its state, removable while another stays), the sizes that may be
// added, and the file settings the render uses.
import { useEffect, useState } from "react";
import { mediaEngineInfoCached } from "../../bridge/media";
import { thRender } from "../../i18n/thRender";
import {
  effectiveExportSettings,
  exportSettingsOverrides,
  qualityLabel,
  type ExportSettings,
  type OutputPlan,
} from "../../lib/output";
import type { Channel, Clip, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { FileSettings } from "../style/FileSettings";
import { ALL_RATIOS } from "./renderRules";
import type { ClipRenderState } from "./useClipRender";

const T = thRender.screen;

export function RenderSizes({
  state,
  channel,
  clip,
}: {
  state: ClipRenderState;
  channel: Channel;
  clip: Clip;
}) {
  const { rows, ratio, ratios, plans, row } = state;
  return (
    <section className="render-step__sizes">
      <h3>{T.sizes}</h3>
      <div className="render-step__chips">
        {rows.map((r) => (
          <span key={r.ratio} className="render-step__chip" data-selected={r.ratio === ratio}>
            <button type="button" onClick={() => state.setSelected(r.ratio)}>
              {r.ratio}{" "}
              {r.running
                ? T.chipRunning(Math.round(r.running.pct))
                : r.rendered
                  ? r.stale
                    ? T.chipStale
                    : "✓"
                  : T.chipNotYet}
            </button>
            {ratios.length > 1 && !r.running && (
              <button
                type="button"
                aria-label={T.removeRatio(r.ratio)}
                title={T.removeRatio(r.ratio)}
                onClick={() => state.setRatios(ratios.filter((x) => x !== r.ratio))}
              >
                ×
              </button>
            )}
          </span>
        ))}
        {ALL_RATIOS.filter((r) => !ratios.includes(r)).map((r) => (
          <Button key={r} size="sm" onClick={() => state.addRatio(r)}>
            + {r}
          </Button>
        ))}
      </div>
      <FileSettingsLine
        plan={plans[ratio]?.plan}
        own={exportSettingsOverrides(channel.style?.export, clip.export).length > 0}
        open={state.settingsOpen}
        onToggle={state.toggleSettings}
        rendered={!!row.rendered}
        channelExport={channel.style?.export}
        clipExport={clip.export}
        ratios={ratios}
        durationSec={clip.board?.totalSec}
        onChange={state.changeExport}
        onChannel={state.backToChannelExport}
      />
    </section>
  );
}

function FileSettingsLine({
  plan,
  own,
  open,
  onToggle,
  rendered,
  channelExport,
  clipExport,
  ratios,
  durationSec,
  onChange,
  onChannel,
}: {
  plan: OutputPlan | undefined;
  own: boolean;
  open: boolean;
  onToggle: () => void;
  rendered: boolean;
  channelExport: unknown;
  clipExport: unknown;
  ratios: readonly Ratio[];
  durationSec: number | undefined;
  onChange: (change: Partial<ExportSettings>) => void;
  onChannel: () => void;
}) {
  const [hevc, setHevc] = useState(false);
  useEffect(() => {
    if (!open) return;
    let live = true;
    void mediaEngineInfoCached().then(
      (info) => live && setHevc(info.hasLibx265),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [open]);
  if (!plan) return null;
  const { width, height, fps, quality, codec } = plan.output;
  return (
    <div className="render-step__file-settings">
      <div>
        {T.fileLine(width, height, Math.round(fps * 100) / 100, qualityLabel(quality))}
        {codec === "hevc" ? " · HEVC" : ""}
        {own && <span className="render-step__own"> {T.ownSettings}</span>}{" "}
        <Button size="sm" variant="ghost" aria-expanded={open} onClick={onToggle}>
          {open ? T.hideSettings : T.showSettings}
        </Button>
      </div>
      {!open &&
        plan.upscale?.warning &&
        plan.notes.map((n) => (
          <div key={n} className="render-step__stale">
            {n}
          </div>
        ))}
      {open && (
        <div className="render-step__settings-editor">
          <p>
            {own ? (
              <>
                {T.ownNote}{" "}
                <Button size="sm" variant="ghost" onClick={onChannel}>
                  {T.useChannel}
                </Button>
              </>
            ) : (
              <span title={T.channelSettingsTip}>{T.useChannel}</span>
            )}
            {rendered ? T.afterRender : ""}
          </p>
          <FileSettings
            value={effectiveExportSettings(channelExport, clipExport)}
            onChange={onChange}
            hasLibx265={hevc}
            ratios={ratios}
            {...(durationSec ? { durationSec } : {})}
            {...(plan.main?.fps ? { sourceFps: plan.main.fps } : {})}
          />
        </div>
      )}
    </div>
  );
}
