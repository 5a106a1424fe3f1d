// The picker's chips: the catalogue, the kind of picture and, where a catalogue offers them,
// the drawn styles; each choice keeps the filter to what the switched-on catalogues can answer.
import type { StockStyle } from "../../bridge/broll";
import { thPicker as T } from "../../i18n/thPicker";
import { thTools } from "../../i18n/thTools";
import {
  chooseFilter,
  chooseStyle,
  offeredStyles,
  type KindChoice,
  type SourceChoice,
} from "../../lib/visuals/picker";
import { sourceLabel } from "./brollPickerRules";
import type { BrollPickerState } from "./useBrollPicker";

function Chip(props: { on: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button type="button" className="chip" aria-pressed={props.on} onClick={props.onClick}>
      {props.children}
    </button>
  );
}

export function PickerFilters({ picker }: { picker: BrollPickerState }) {
  const { sources, filter, setFilter } = picker;
  const styles = offeredStyles(sources);
  return (
    <>
      <div className="broll-picker__chips" role="group">
        {(["all", ...sources.map((s) => s.id)] as SourceChoice[]).map((id) => (
          <Chip
            key={id}
            on={filter.source === id}
            onClick={() => setFilter((f) => chooseFilter(f, { source: id }, sources))}
          >
            {id === "all" ? T.allSources : sourceLabel(id)}
          </Chip>
        ))}
      </div>
      <div className="broll-picker__chips" role="group">
        {(["all", "video", "image"] as KindChoice[]).map((kind) => (
          <Chip
            key={kind}
            on={filter.kind === kind}
            onClick={() => setFilter((f) => chooseFilter(f, { kind }, sources))}
          >
            {T.kinds[kind]}
          </Chip>
        ))}
      </div>
      {styles.length > 0 && (
        <div className="broll-picker__chips" role="group">
          {(["real", ...styles] as StockStyle[]).map((style) => (
            <Chip
              key={style}
              on={filter.style === style}
              onClick={() => setFilter((f) => chooseStyle(f, style, sources))}
            >
              {thTools.broll.styles[style]}
            </Chip>
          ))}
        </div>
      )}
    </>
  );
}
