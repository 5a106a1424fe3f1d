// The storyboard's scene list: each scene's picture, kind, times, state and text, the menu of the
// selected one (moves with Alt+↑ / Alt+↓, add, duplicate, delete), the scene the whole clip is
// playing marked.
import { type KeyboardEvent } from "react";
import { assetUrl } from "../../bridge/assets";
import { thBoard } from "../../i18n/thBoard";
import { moveScene, removeScene, restoreScene } from "../../lib/cut/edits";
import type { ScenePlan } from "../../lib/cut/types";
import type { Clip, Project } from "../../lib/project/types";
import { Button, Pill } from "../../ui";
import type { useSceneAdder } from "./AddSceneDialog";
import { SceneMenu } from "./SceneMenu";

const T = thBoard.board;

export function BoardSceneList(props: {
  project: Project;
  clip: Clip;
  plans: readonly ScenePlan[];
  selectedId: string;
  whole: boolean;
  playingScene: string | undefined;
  busy: boolean;
  adder: ReturnType<typeof useSceneAdder>;
  arrange(change: (c: Clip) => Clip, label: string, then?: () => void): void;
  askFocus(id: string, selector?: string): void;
  setSelected(id: string | null): void;
  /** A scene picked in the list (the whole clip's preview jumps to it). */
  onPick(id: string): void;
}) {
  const { project, clip, plans, playingScene, busy, adder, arrange, askFocus, setSelected } = props;
  const scenes = clip.scenes ?? [];
  const onMenuKey = (event: KeyboardEvent<HTMLButtonElement>, i: number) => {
    if (!event.altKey || busy) return;
    const id = scenes[i]!.id;
    const menu = () => askFocus(id, "[data-scene-menu]");
    if (event.key === "ArrowUp" && i > 0) {
      event.preventDefault();
      arrange((c) => moveScene(c, id, { by: -1 }), T.movedUp(i + 1), menu);
    } else if (event.key === "ArrowDown" && i < scenes.length - 1) {
      event.preventDefault();
      arrange((c) => moveScene(c, id, { by: 1 }), T.movedDown(i + 1), menu);
    }
  };

  return (
    <ol className="sb-scenes">
      {scenes.map((s, i) => {
        const first = plans.find((p) => p.sceneId === s.id)?.ranges[0];
        const poster = first
          ? project.footage.find((f) => f.id === first.source)?.media?.poster
          : undefined;
        const board = clip.board?.scenes.find((b) => b.id === s.id);
        const coldOf = board?.coldOpenOf
          ? scenes.findIndex((x) => x.id === board.coldOpenOf) + 1
          : undefined;
        const isSelected = s.id === props.selectedId;
        return (
          <li
            key={s.id}
            className={`sb-scene card${isSelected ? " is-selected" : ""}`}
            data-scene-id={s.id}
          >
            <button type="button" className="sb-scene__pick" onClick={() => props.onPick(s.id)}>
              <span
                className="sb-scene__thumb"
                style={
                  poster
                    ? { backgroundImage: `url("${assetUrl(poster)}")` }
                    : { background: s.gradient as string }
                }
              />
              <span className="sb-scene__body">
                <Pill>{s.kind}</Pill>
                {board?.coldOpenOf !== undefined && (
                  <Pill tone="purple" title={T.coldTip}>
                    {coldOf && coldOf > 0 ? T.coldFrom(coldOf) : T.coldOpen}
                  </Pill>
                )}
                <span className="muted">
                  {s.start}–{s.end}
                </span>
                {playingScene === s.id && <span className="sb-scene__now">{T.playingNow}</span>}
                <span className={`sb-scene__status sb-scene__status--${s.status}`}>
                  {s.status === "approved"
                    ? T.approved
                    : s.status === "revising"
                      ? T.revising
                      : T.review}
                </span>
                <span className="sb-scene__text">{s.text}</span>
                {(s.tags ?? []).length > 0 && (
                  <span className="sb-scene__tags">
                    {s.tags.map((tag, k) => (
                      <Pill key={k} tone={tag.tone === "orange" ? "amber" : tag.tone}>
                        {tag.text}
                      </Pill>
                    ))}
                  </span>
                )}
              </span>
            </button>
            {isSelected && (
              <SceneMenu
                number={i + 1}
                count={scenes.length}
                hook={i === 0}
                disabled={busy}
                onKey={(e) => onMenuKey(e, i)}
                onUp={() =>
                  arrange(
                    (c) => moveScene(c, s.id, { by: -1 }),
                    T.movedUp(i + 1),
                    () => askFocus(s.id, "[data-scene-menu]"),
                  )
                }
                onDown={() =>
                  arrange(
                    (c) => moveScene(c, s.id, { by: 1 }),
                    T.movedDown(i + 1),
                    () => askFocus(s.id, "[data-scene-menu]"),
                  )
                }
                onAdd={() => adder.openAfter(s.id, i + 1)}
                {...(board ? { onDuplicate: () => adder.duplicate(s.id, i + 1) } : {})}
                onDelete={() => {
                  const next = scenes[i + 1] ?? scenes[i - 1];
                  arrange(
                    (c) => removeScene(c, s.id),
                    T.deleted(i + 1),
                    () => {
                      setSelected(next?.id ?? null);
                      if (next) askFocus(next.id, "[data-scene-menu]");
                    },
                  );
                }}
              />
            )}
          </li>
        );
      })}
    </ol>
  );
}

/** The scenes taken out of the clip, each with its way back. */
export function RemovedScenes(props: {
  clip: Clip;
  busy: boolean;
  arrange(change: (c: Clip) => Clip, label: string, then?: () => void): void;
  onRestored(id: string): void;
}) {
  const { busy, arrange } = props;
  const removed = props.clip.board?.removed ?? [];
  if (removed.length === 0) return null;
  return (
    <details className="sb-removed">
      <summary>{T.removedList(removed.length)}</summary>
      <ul>
        {removed.map((r) => (
          <li key={r.scene.id}>
            <Pill>{r.ui?.kind ?? r.scene.beat}</Pill> {r.ui?.text ?? r.scene.note ?? ""}{" "}
            <Button
              size="sm"
              disabled={busy}
              onClick={() =>
                arrange(
                  (c) => restoreScene(c, r.scene.id),
                  T.restored,
                  () => props.onRestored(r.scene.id),
                )
              }
            >
              {T.restoreScene}
            </Button>
          </li>
        ))}
      </ul>
    </details>
  );
}
