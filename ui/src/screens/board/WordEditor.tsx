// The word editor of the storyboard ("แก้จากคำพูด"): the clip's words scene by scene, struck
// through where they are cut; selecting words and pressing Delete cuts them, "เอากลับ" restores
// them, and one-press tools cut fillers and retakes. Every change goes through the cut tools as
// one labelled step of the project's history.
import { thBoard } from "../../i18n/thBoard";
import { useWordEditor, type WordEditorProps } from "./useWordEditor";
import { WordScenes } from "./WordScenes";
import { WordSelection } from "./WordSelection";
import { WordStatusLine, WordTools } from "./WordTools";

const T = thBoard.words;

export type { WordEditorProps } from "./useWordEditor";

export function WordEditor(props: WordEditorProps) {
  const editor = useWordEditor(props);
  return (
    <div className="word-editor" aria-label={T.view}>
      <WordTools editor={editor} props={props} />
      {editor.hint && <p className="muted">{editor.hint}</p>}
      <WordStatusLine editor={editor} props={props} />
      <p className="muted">{T.hint}</p>
      <WordScenes editor={editor} />
      <WordSelection editor={editor} onPlayFrom={props.onPlayFrom} />
    </div>
  );
}
