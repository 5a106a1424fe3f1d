// The library's viewer: the item plays (or shows) at once, the arrows step through the cards as
// they are filtered and sorted, and its name and tags are saved when the field is left.
import { ChevronLeft, ChevronRight } from "lucide-react";
import { type RefObject, useEffect, useRef, useState } from "react";
import { assetUrl } from "../../bridge/assets";
import { thLibrary as T } from "../../i18n/thLibrary";
import { Button, OverlayPanel } from "../../ui";
import { kindLabel, type LibraryEntry, lengthText, parseTags, sizeText } from "./libraryRules";

const DATE = new Intl.DateTimeFormat("th-TH", {
  dateStyle: "medium",
  timeZone: "Asia/Bangkok",
});

export interface LibraryViewerProps {
  entry: LibraryEntry;
  /** The cards as shown: previous and next step through them. */
  list: readonly LibraryEntry[];
  renaming: boolean;
  onMove: (id: string) => void;
  onClose: () => void;
  onChange: (patch: Partial<LibraryEntry>) => void;
  onCopy?: () => void;
  onRemove: () => void;
}

const typing = (target: EventTarget | null) =>
  target instanceof HTMLElement &&
  (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

export function LibraryViewer(props: LibraryViewerProps) {
  const { entry, list } = props;
  const at = list.findIndex((e) => e.id === entry.id);
  const previous = at > 0 ? list[at - 1] : undefined;
  const next = at >= 0 && at < list.length - 1 ? list[at + 1] : undefined;
  const nameRef = useRef<HTMLInputElement>(null);
  const moveRef = useRef(props.onMove);
  moveRef.current = props.onMove;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typing(event.target) || event.defaultPrevented) return;
      const to = event.key === "ArrowLeft" ? previous : event.key === "ArrowRight" ? next : null;
      if (!to) return;
      event.preventDefault();
      moveRef.current(to.id);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [previous?.id, next?.id]);

  return (
    <OverlayPanel
      open
      variant="modal"
      width={880}
      title={entry.name}
      onClose={props.onClose}
      initialFocus={props.renaming ? nameRef : undefined}
      className="lib-viewer"
    >
      <div className="lib-viewer__body">
        <div className="lib-viewer__stage">
          <ViewerMedia key={entry.id} entry={entry} />
          <div className="lib-viewer__nav">
            <Button
              size="sm"
              variant="ghost"
              aria-label={T.viewer.previous}
              title={T.viewer.previous}
              disabled={!previous}
              onClick={() => previous && props.onMove(previous.id)}
            >
              <ChevronLeft size={16} aria-hidden="true" />
            </Button>
            <span>{T.viewer.position(at + 1, list.length)}</span>
            <Button
              size="sm"
              variant="ghost"
              aria-label={T.viewer.next}
              title={T.viewer.next}
              disabled={!next}
              onClick={() => next && props.onMove(next.id)}
            >
              <ChevronRight size={16} aria-hidden="true" />
            </Button>
          </div>
        </div>
        <aside className="lib-viewer__side">
          <EntryField
            key={`name-${entry.id}`}
            inputRef={nameRef}
            label={T.viewer.name}
            value={entry.name}
            read={(text) => {
              const name = text.trim();
              return name === "" ? null : name;
            }}
            save={(name) => props.onChange({ name })}
          />
          <EntryField
            key={`tags-${entry.id}`}
            label={T.viewer.tags}
            hint={T.viewer.tagsHint}
            value={entry.tags.join(", ")}
            read={(text) => parseTags(text).join(", ")}
            save={(text) => props.onChange({ tags: parseTags(text) })}
          />
          <dl className="lib-viewer__facts">
            <dt>{T.viewer.kind}</dt>
            <dd>{kindLabel(entry.kind)}</dd>
            {entry.durationSec ? (
              <>
                <dt>{T.viewer.length}</dt>
                <dd>{lengthText(entry.durationSec)}</dd>
              </>
            ) : null}
            <dt>{T.viewer.size}</dt>
            <dd>{entry.size > 0 ? sizeText(entry.size) : "—"}</dd>
            <dt>{T.viewer.added}</dt>
            <dd>{entry.addedAt > 0 ? DATE.format(new Date(entry.addedAt)) : "—"}</dd>
          </dl>
          <div className="lib-viewer__actions">
            {props.onCopy ? <Button onClick={props.onCopy}>{T.viewer.copy}</Button> : null}
            <Button variant="danger" onClick={props.onRemove}>
              {T.viewer.remove}
            </Button>
          </div>
        </aside>
      </div>
    </OverlayPanel>
  );
}

function ViewerMedia({ entry }: { entry: LibraryEntry }) {
  const [pictureFailed, setPictureFailed] = useState(false);
  const src = assetUrl(entry.path);
  if (entry.kind === "video") return <video src={src} controls autoPlay playsInline />;
  if (entry.kind === "audio") return <audio src={src} controls autoPlay />;
  const picture = pictureFailed && entry.thumb ? assetUrl(entry.thumb) : src;
  return <img src={picture} alt={entry.name} onError={() => setPictureFailed(true)} />;
}

/**
 * A side field saved on leaving it or on Enter when its read value is there and changed;
 * otherwise it goes back to the stored value.
 */
function EntryField(props: {
  label: string;
  hint?: string;
  value: string;
  read: (text: string) => string | null;
  save: (value: string) => void;
  inputRef?: RefObject<HTMLInputElement | null>;
}) {
  const [text, setText] = useState(props.value);
  // A saved value comes back normalised (tags without repeats): the field shows it.
  useEffect(() => setText(props.value), [props.value]);
  const commit = () => {
    const value = props.read(text);
    if (value !== null && value !== props.value) props.save(value);
    else setText(props.value);
  };
  return (
    <label className="field">
      <span className="field__label">{props.label}</span>
      <input
        ref={props.inputRef}
        className="field__input"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            commit();
          }
        }}
      />
      {props.hint ? <span className="muted">{props.hint}</span> : null}
    </label>
  );
}
