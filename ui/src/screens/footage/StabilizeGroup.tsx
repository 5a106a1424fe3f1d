// The selected clip's shake-removal setting and where its analysis stands.
import { thEdit } from "../../i18n/thEdit";
import { stabilizeMode, stabilizeNeedsAnalysis, stabilizeStatus } from "../../lib/output/plan";
import type { Channel, FootageItem, Project } from "../../lib/project/types";
import type { StabilizeChoice } from "../../flow/footageEdits";
import { FOOTAGE_TEXTS } from "./footageRules";
import { failureKey, type StabilizeState } from "./stabilizer";
import { useFootageEdits } from "./useFootageEdits";

const T = FOOTAGE_TEXTS.stabilize;
const MODES = ["off", "auto", "on"] as const;

export function StabilizeGroup({
  project,
  channel,
  item,
  state,
}: {
  project: Project;
  channel: Channel;
  item: FootageItem;
  state: StabilizeState;
}) {
  const edits = useFootageEdits(project.id);
  const rule = channel.rules.stabilize;
  // Pictures and clips without media have no mode even when asked for one: nothing to show.
  if (stabilizeMode({ ...item, stabilize: "on" }) === "off") return null;
  const own = MODES.find((mode) => mode === item.stabilize);
  const channelMode = MODES.find((mode) => mode === rule) ?? "off";
  const error = state.errors[failureKey(item, rule)];
  const line =
    state.running?.id === item.id
      ? T.running(state.running.pct)
      : error
        ? null
        : stabilizeNeedsAnalysis(item, rule)
          ? T.waiting
          : stabilizeStatus(item, rule);

  return (
    <div className="clip-panel__stabilize">
      <label className="field">
        <span className="field__label">{T.label}</span>
        <select
          value={own ?? "channel"}
          onChange={(event) => edits.setStabilize(item.id, event.target.value as StabilizeChoice)}
        >
          <option value="channel">{T.channel(thEdit.output.stabilizeModes[channelMode])}</option>
          {MODES.map((mode) => (
            <option key={mode} value={mode}>
              {thEdit.output.stabilizeModes[mode]}
            </option>
          ))}
        </select>
      </label>
      {line && <span className="muted">{line}</span>}
      {error && (
        <span className="form-error" role="alert">
          {error}
        </span>
      )}
      <span className="muted">{T.tip}</span>
    </div>
  );
}
