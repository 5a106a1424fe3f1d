// The b-roll picker: searches the switched-on stock catalogues, shows the merged hits with their
// licence and reuse tags, and downloads the chosen one (one at a time) for the caller.
import { thPicker as T } from "../../i18n/thPicker";
import { Button } from "../../ui";
import type { BrollPickerProps } from "./brollPickerProps";
import { aiGridHits, gridResults } from "./brollPickerRules";
import { PickerFilters } from "./PickerFilters";
import { PickerGrid } from "./PickerGrid";
import { PickerNotes } from "./PickerNotes";
import { PickerSearchBar } from "./PickerSearchBar";
import { useBrollPicker } from "./useBrollPicker";
import "./picker.css";

export type { BrollPickerProps, StockChoice } from "./brollPickerProps";
export { LOCAL_VIDEO_EXTENSIONS, pickLocalVideo } from "./pickLocalVideo";

export function BrollPicker(props: BrollPickerProps) {
  const picker = useBrollPicker(props);
  const { shown, busy, aiView } = picker;
  // While the AI's answer shows, the grid lists its checked hits under the same chips.
  const aiHits = aiGridHits(aiView, picker.filter);
  const results = gridResults(aiView, aiHits, shown);

  return (
    <div className="broll-picker">
      <PickerSearchBar picker={picker} props={props} />
      <PickerFilters picker={picker} />
      <PickerNotes picker={picker} props={props} />
      {busy === "search" && <p className="muted">{T.searching}</p>}
      {!aiView && busy !== "search" && shown && !shown.error && results.length === 0 && (
        <p className="muted">{T.none}</p>
      )}
      <PickerGrid results={results} aiHits={aiHits} picker={picker} props={props} />
      {!aiView && shown?.batches.some((b) => b.more) && (
        <Button size="sm" variant="ghost" disabled={busy !== null} onClick={picker.more}>
          {busy === "more" ? T.loading : T.more}
        </Button>
      )}
    </div>
  );
}
