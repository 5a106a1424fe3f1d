// The selected words: their quote and length, and what can be done with them (clear, cut the
// heard ones, restore the cut ones, play from the first heard one).
import { thBoard } from "../../i18n/thBoard";
import { joinEditorWords, quoted, spanSec } from "../../lib/board/wordEdit";
import { Button } from "../../ui";
import type { WordEditorState } from "./useWordEditor";

const T = thBoard.words;

export function WordSelection({
  editor,
  onPlayFrom,
}: {
  editor: WordEditorState;
  onPlayFrom(t: number): void;
}) {
  const { words, heardSel, cutSel, firstHeard, busy } = editor;
  if (words.length === 0) return null;
  return (
    <div className="word-editor__selection" role="group">
      <span>
        “{quoted(words, 60).replace(/…$/, "")}
        {joinEditorWords(words).length > quoted(words, 60).length ? "…" : ""}”
        {T.selSec(spanSec(words))}
        {heardSel.length === 0 && cutSel[0]?.cut ? ` · ${cutSel[0].cut.label}` : ""}
      </span>
      <Button size="sm" variant="ghost" aria-label={T.clearAria} onClick={editor.clearSelection}>
        {T.clear}
      </Button>
      {heardSel.length > 0 && (
        <Button
          size="sm"
          variant="danger"
          disabled={busy}
          aria-keyshortcuts="Delete Backspace"
          onClick={editor.cut}
        >
          {T.cutSelected}
        </Button>
      )}
      {cutSel.length > 0 && (
        <Button size="sm" disabled={busy} onClick={editor.restore}>
          {T.restore}
        </Button>
      )}
      {firstHeard && (
        <Button size="sm" onClick={() => onPlayFrom(firstHeard.outAt!)}>
          {T.play}
        </Button>
      )}
    </div>
  );
}
