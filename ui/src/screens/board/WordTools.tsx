// The word editor's one-press tools (fillers, retakes, the AI's look at context words with its
// price, all hand cuts restored) and the status of the last change with its undo.
import { thBoard } from "../../i18n/thBoard";
import { Button } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import { smoothPricer } from "./costs";
import { AI_LOOK, cutsSec } from "./wordEditorRules";
import type { WordEditorProps, WordEditorState } from "./useWordEditor";

const T = thBoard.words;

export function WordTools({ editor, props }: { editor: WordEditorState; props: WordEditorProps }) {
  const { busy, fillers, retakes, spots, manual } = editor;
  const secOf = (cuts: Parameters<typeof cutsSec>[0]) => cutsSec(cuts, props.speech.transcripts);
  const offerAi = !!props.aiDelete && spots.length > 0;
  return (
    <div className="word-editor__tools">
      <Button
        size="sm"
        disabled={busy || fillers.length === 0}
        aria-label={T.fillersAria(fillers.length)}
        onClick={() => editor.cutFound(fillers, T.fillersDone(fillers.length, secOf(fillers)))}
      >
        {T.fillers(fillers.length)}
      </Button>
      <Button
        size="sm"
        disabled={busy || (retakes.drops.length === 0 && retakes.skipped === 0)}
        aria-label={T.retakesAria(retakes.drops.length)}
        onClick={() =>
          editor.cutFound(
            retakes.drops,
            T.retakesDone(retakes.drops.length, secOf(retakes.drops)),
            retakes.skipped > 0 ? T.retakesSkipped(retakes.skipped) : undefined,
          )
        }
      >
        {T.retakes(retakes.drops.length)}
      </Button>
      {offerAi && (
        <Button
          size="sm"
          disabled={busy}
          aria-label={AI_LOOK.aria(spots.length)}
          onClick={editor.lookWithAi}
        >
          {editor.looking ? AI_LOOK.reading : AI_LOOK.button(spots.length)}
        </Button>
      )}
      {offerAi && (
        <AiCostLine
          costKey={editor.allSpots.map((p) => p.id).join(" ")}
          price={smoothPricer(
            props.projectId,
            props.clip,
            props.channel,
            props.speech,
            editor.allSpots,
          )}
        />
      )}
      {manual.cuts.length > 0 && (
        <span className="muted">
          {T.manualSummary(manual.cuts.length, manual.sec)}{" "}
          <Button size="sm" variant="ghost" disabled={busy} onClick={editor.restoreAll}>
            {T.restoreAll}
          </Button>
        </span>
      )}
    </div>
  );
}

export function WordStatusLine({
  editor,
  props,
}: {
  editor: WordEditorState;
  props: WordEditorProps;
}) {
  const { status } = editor;
  return (
    <>
      {status && (
        <p role="status" className={status.warning ? "word-editor__warn" : "word-editor__done"}>
          {status.text}
          {!status.warning && props.canUndo && (
            <>
              {" "}
              <Button size="sm" variant="ghost" onClick={props.onUndo}>
                {T.undo}
              </Button>
            </>
          )}
        </p>
      )}
      {status?.note && <p className="word-editor__warn">{status.note}</p>}
    </>
  );
}
