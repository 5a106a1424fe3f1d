// The clip's words scene by scene, each a button: struck through where it is cut, marked while
// it plays, pressed while selected (a press, a drag or the keys select).
import { thBoard } from "../../i18n/thBoard";
import { needsSpace } from "../../lib/board/wordEdit";
import type { WordEditorState } from "./useWordEditor";

const T = thBoard.words;

export function WordScenes({ editor }: { editor: WordEditorState }) {
  const { busy, selected, playing } = editor;
  return (
    <div className="word-editor__words" ref={editor.area} onKeyDown={editor.onKey}>
      {editor.model.scenes.map((scene) => (
        <section key={scene.sceneId} className="word-editor__scene" data-scene-id={scene.sceneId}>
          <h4>
            {T.scene(scene.number, scene.beat)}
            {scene.coldOpenOf !== undefined && (
              <span className="muted">
                {" "}
                {scene.coldOpenOf > 0 ? T.coldOpenOf(scene.coldOpenOf) : T.coldOpen}
              </span>
            )}
          </h4>
          {scene.lines.length === 0 && <p className="muted">{T.noSpeech}</p>}
          {scene.lines.map((line) => (
            <p key={line.phraseId} className="word-editor__line">
              {line.words.map((w, i) => {
                const prev = i > 0 ? line.words[i - 1]!.text : "";
                return (
                  <span key={w.id}>
                    {i > 0 && needsSpace(prev, w.text) ? " " : ""}
                    <button
                      type="button"
                      className="te-word"
                      data-wi={w.index}
                      data-cut={w.heard ? undefined : (w.cut?.kind ?? "other")}
                      data-playing={w.id === playing ? "" : undefined}
                      aria-pressed={selected.has(w.id)}
                      aria-label={w.heard ? w.text : `${w.text} (${w.cut?.label ?? T.cutOut})`}
                      title={
                        w.heard
                          ? T.wordTitle(w.start)
                          : [w.cut?.label, w.cut?.reason].filter(Boolean).join(" · ")
                      }
                      tabIndex={w.index < 0 ? -1 : 0}
                      disabled={busy}
                      onPointerDown={(e) => editor.onDown(e, w)}
                      onPointerEnter={() => editor.onEnter(w)}
                      onClick={(e) => {
                        // Keyboard activation (no pointer press before it) selects too.
                        if (e.detail === 0) editor.select(w, e.shiftKey);
                      }}
                    >
                      {w.text}
                    </button>
                  </span>
                );
              })}
            </p>
          ))}
        </section>
      ))}
    </div>
  );
}
