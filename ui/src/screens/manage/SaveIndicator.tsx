// Whether the edits are saved: a polite live line beside a screen's title, red when nothing can
// be saved (the data could not be opened) or the last save failed, with the error as its title.
import clsx from "clsx";
import { thManage } from "../../i18n/thManage";
import { useStore, type PersistStatus } from "../../store";
import "./manage.css";

const T = thManage.save;

export function saveText(persist: PersistStatus): { text: string; bad: boolean } {
  if (persist.readOnly) return { text: T.readOnly, bad: true };
  if (persist.status === "saving") return { text: T.saving, bad: false };
  if (persist.status === "error") return { text: T.failed, bad: true };
  if (persist.status === "saved") return { text: T.saved, bad: false };
  return { text: T.auto, bad: false };
}

export function SaveIndicator() {
  const { persist } = useStore();
  const { text, bad } = saveText(persist);
  return (
    <span
      className={clsx("save-indicator", bad && "is-bad")}
      role="status"
      aria-live="polite"
      title={persist.error}
    >
      <span className="save-indicator__dot" aria-hidden="true" />
      {text}
    </span>
  );
}
