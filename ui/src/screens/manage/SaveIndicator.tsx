// Whether the edits are saved: a polite live line beside a screen's title, red when nothing can
// be saved (the data could not be opened) or the last save failed. A failed save says what is
// not saved and why, and offers to save again: edits that never reach the disk are never lost
// without a word.
import clsx from "clsx";
import { useState } from "react";
import { thManage } from "../../i18n/thManage";
import { useStore, type PersistStatus, type UnsavedDocument } from "../../store";
import "./manage.css";

const T = thManage.save;

export function saveText(persist: PersistStatus): { text: string; bad: boolean } {
  if (persist.readOnly) return { text: T.readOnly, bad: true };
  if (persist.status === "saving") return { text: T.saving, bad: false };
  if (persist.status === "error") return { text: T.failed, bad: true };
  if (persist.status === "saved") return { text: T.saved, bad: false };
  return { text: T.auto, bad: false };
}

const documentName = (doc: UnsavedDocument): string =>
  doc.kind === "channels" ? T.channels : doc.kind === "project" ? T.project(doc.title) : T.deletion;

/** What a failed save left unwritten, and why: "ยังไม่ได้บันทึก: โปรเจกต์ "…" · <error>". */
export function unsavedText(persist: PersistStatus): string | null {
  if (persist.status !== "error" || persist.readOnly) return null;
  const names = [...new Set((persist.unsaved ?? []).map(documentName))];
  const what = names.length > 0 ? T.unsaved(names.join(", ")) : "";
  return [what, persist.error ?? ""].filter(Boolean).join(" · ") || null;
}

export function SaveIndicator() {
  const { persist, flush } = useStore();
  const [retrying, setRetrying] = useState(false);
  const { text, bad } = saveText(persist);
  const unsaved = unsavedText(persist);
  const retry = () => {
    setRetrying(true);
    void flush().finally(() => setRetrying(false));
  };
  return (
    <span
      className={clsx("save-indicator", bad && "is-bad")}
      role="status"
      aria-live="polite"
      title={persist.error}
    >
      <span className="save-indicator__dot" aria-hidden="true" />
      {text}
      {unsaved ? <span className="save-indicator__detail">{unsaved}</span> : null}
      {unsaved ? (
        <button
          type="button"
          className="btn btn-ghost btn-sm save-indicator__retry"
          onClick={retry}
          disabled={retrying}
        >
          {T.retry}
        </button>
      ) : null}
    </span>
  );
}
