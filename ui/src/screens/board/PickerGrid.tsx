// The picker's grid of hits: each with its thumbnail, catalogue, licence and reuse tags, the
// AI's verdict while its answer shows, its author's page, and the button that downloads it (with
// its progress and a cancel while it comes).
import { licenceBadge, type BrollResult } from "../../bridge/broll";
import type { PickerAiHit } from "../../lib/aimedia/pickerAi";
import { thPicker as T } from "../../i18n/thPicker";
import { stockKey } from "../../lib/visuals/scoring";
import { Button } from "../../ui";
import { sourceLabel } from "./brollPickerRules";
import type { BrollPickerProps } from "./brollPickerProps";
import { PickerThumb } from "./PickerThumb";
import type { BrollPickerState } from "./useBrollPicker";

const AI = T.ai;

function PickerCard(props: {
  result: BrollResult;
  verdict: PickerAiHit | undefined;
  picker: BrollPickerState;
  props: BrollPickerProps;
}) {
  const { result, verdict, picker } = props;
  const { selectedKey, usedElsewhere, onOpenLink } = props.props;
  const { download } = picker;
  const key = stockKey(result);
  const badge = licenceBadge(result);
  const image = (result.kind ?? "video") === "image";
  return (
    <li className="broll-picker__card card" data-key={key}>
      <PickerThumb result={result} />
      <p className="broll-picker__tags">
        <span className="chip">{sourceLabel(result.provider)}</span>
        {image && (
          <span className="chip" title={T.stillTip}>
            {T.still}
          </span>
        )}
        <span className={`chip chip--${badge.tone}`} title={badge.note}>
          {badge.text}
        </span>
        {usedElsewhere?.has(key) && (
          <span className="chip chip--orange" title={T.reusedTip}>
            {T.reused}
          </span>
        )}
      </p>
      {verdict && (
        <p className="broll-picker__verdict" title={picker.aiView?.verdictTitle}>
          {verdict.picked && <strong>{AI.verdictPrefix}</strong>}
          {verdict.text}
        </p>
      )}
      {verdict?.warning && <p className="broll-picker__warning">{verdict.warning}</p>}
      <p className="muted">
        {!image && `${Math.round(result.durationSec)} วิ · `}
        <button type="button" className="link" onClick={() => onOpenLink?.(result.pageUrl)}>
          {result.author}
        </button>
      </p>
      {selectedKey === key ? (
        <strong>{T.inUse}</strong>
      ) : download?.key === key ? (
        <div className="broll-picker__progress">
          <progress max={100} value={download.pct} />
          <Button size="sm" variant="ghost" onClick={picker.cancelDownload}>
            {T.cancel}
          </Button>
        </div>
      ) : (
        <Button size="sm" disabled={!!download} onClick={() => void picker.choose(result)}>
          {selectedKey ? T.change : T.choose}
        </Button>
      )}
    </li>
  );
}

export function PickerGrid(props: {
  results: readonly BrollResult[];
  aiHits: ReadonlyMap<string, PickerAiHit>;
  picker: BrollPickerState;
  props: BrollPickerProps;
}) {
  return (
    <ul className="broll-picker__grid">
      {props.results.map((result) => {
        const key = stockKey(result);
        return (
          <PickerCard
            key={key}
            result={result}
            verdict={props.aiHits.get(key)}
            picker={props.picker}
            props={props.props}
          />
        );
      })}
    </ul>
  );
}
