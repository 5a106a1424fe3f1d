// The menu of the storyboard's selected scene.
import { type KeyboardEvent, useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import { ADD_SCENE_TEXTS } from "../../lib/board/addScene";

const T = thBoard.board;

/** The scene menu: move up or down, delete after asking; Alt+↑ / Alt+↓ on the button. */
export function SceneMenu(props: {
  number: number;
  count: number;
  hook: boolean;
  disabled: boolean;
  onKey(e: KeyboardEvent<HTMLButtonElement>): void;
  onUp(): void;
  onDown(): void;
  onAdd(): void;
  onDuplicate?(): void;
  onDelete(): void;
}) {
  const [open, setOpen] = useState(false);
  const [asking, setAsking] = useState(false);
  return (
    <div className="sb-menu">
      <span className="muted">{T.sceneOf(props.number, props.count, props.hook)}</span>
      <button
        type="button"
        className="btn btn-sm btn-ghost"
        data-scene-menu=""
        title={T.menu}
        aria-label={T.menu}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-keyshortcuts="Alt+ArrowUp Alt+ArrowDown"
        onKeyDown={props.onKey}
        onClick={() => {
          setOpen((o) => !o);
          setAsking(false);
        }}
      >
        ⋯
      </button>
      {open && (
        <div role="menu" className="sb-menu__list">
          {asking ? (
            <>
              <p>{T.deleteConfirm(props.number)}</p>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-danger"
                disabled={props.disabled}
                onClick={() => {
                  setOpen(false);
                  props.onDelete();
                }}
              >
                {T.deleteScene}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm"
                autoFocus
                onClick={() => setAsking(false)}
              >
                {T.cancel}
              </button>
            </>
          ) : (
            <>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-ghost"
                disabled={props.disabled || props.number === 1}
                onClick={() => {
                  setOpen(false);
                  props.onUp();
                }}
              >
                {T.moveUp}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-ghost"
                disabled={props.disabled || props.number === props.count}
                onClick={() => {
                  setOpen(false);
                  props.onDown();
                }}
              >
                {T.moveDown}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-ghost"
                disabled={props.disabled}
                aria-label={ADD_SCENE_TEXTS.addAfterAria(props.number)}
                title={ADD_SCENE_TEXTS.addAfterTitle}
                onClick={() => {
                  setOpen(false);
                  props.onAdd();
                }}
              >
                {ADD_SCENE_TEXTS.addAfter}
              </button>
              {props.onDuplicate && (
                <button
                  type="button"
                  role="menuitem"
                  className="btn btn-sm btn-ghost"
                  disabled={props.disabled}
                  onClick={() => {
                    setOpen(false);
                    props.onDuplicate?.();
                  }}
                >
                  {ADD_SCENE_TEXTS.duplicate}
                </button>
              )}
              {props.count > 1 && (
                <button
                  type="button"
                  role="menuitem"
                  className="btn btn-sm btn-ghost"
                  disabled={props.disabled}
                  onClick={() => setAsking(true)}
                >
                  {T.deleteAsk}
                </button>
              )}
            </>
          )}
        </div>
      )}
    </div>
  );
}

/** The selected scene's settings: the revise chat and what the scene carries. */
