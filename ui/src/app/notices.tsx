// The store's two notices at the bottom centre: the delete notice (a project or a channel's
// projects being removed from disk) and the undo notice after an undoable change.
import { X } from "lucide-react";
import { useEffect } from "react";
import { useStore, type DeleteNotice } from "../store";
import { useLatest } from "./useLatest";

export const DELETE_NOTICE_MS = 10_000;
export const UNDO_NOTICE_MS = 8_000;

export const NOTICE_TEXTS = {
  undo: "เลิกทำ",
  redo: "ทำซ้ำ",
  close: "ปิดข้อความ",
  deleting: (label: string) => `กำลังลบ ${label}…`,
  deleted: (label: string) => `ลบ ${label} แล้ว`,
  freed: (size: string) => `คืนพื้นที่ ${size}`,
  leftovers: (n: number) => `ลบไม่ได้ ${n.toLocaleString("th-TH")} ไฟล์`,
  failed: (label: string) => `ลบ ${label} ไม่สำเร็จ`,
} as const;

/** Bytes for people: "512 KB", "1.5 MB", "2.3 GB". */
export function formatBytes(bytes: number): string {
  const units = ["B", "KB", "MB", "GB", "TB"];
  let value = Math.max(0, bytes);
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit += 1;
  }
  const digits = unit === 0 || value >= 100 ? 0 : 1;
  return `${value.toLocaleString("th-TH", { maximumFractionDigits: digits })} ${units[unit]}`;
}

/** A finished deletion that left nothing behind: its notice goes away by itself. */
export function isCleanDelete(notice: DeleteNotice): boolean {
  const summary = notice.summary;
  return (
    notice.status === "done" &&
    (summary === undefined || (summary.errors.length === 0 && summary.leftovers === 0))
  );
}

export function deleteNoticeText(notice: DeleteNotice): string {
  const summary = notice.summary;
  if (notice.status === "deleting") return NOTICE_TEXTS.deleting(notice.label);
  if (notice.status === "error") {
    const errors = summary?.errors.filter((e) => e.trim() !== "") ?? [];
    return errors.length > 0
      ? `${NOTICE_TEXTS.failed(notice.label)}: ${errors.join(" · ")}`
      : NOTICE_TEXTS.failed(notice.label);
  }
  const parts = [NOTICE_TEXTS.deleted(notice.label)];
  if (summary && summary.freedBytes > 0)
    parts.push(NOTICE_TEXTS.freed(formatBytes(summary.freedBytes)));
  if (summary && summary.leftovers > 0) parts.push(NOTICE_TEXTS.leftovers(summary.leftovers));
  if (summary && summary.errors.length > 0) parts.push(summary.errors.join(" · "));
  return parts.join(" · ");
}

function CloseButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      className="btn btn-ghost btn-sm notice__close"
      aria-label={NOTICE_TEXTS.close}
      title={NOTICE_TEXTS.close}
      onClick={onClick}
    >
      <X size={14} aria-hidden="true" />
    </button>
  );
}

export function DeleteNoticeCard() {
  const { deleteNotice, dismissDeleteNotice } = useStore();
  const clean = deleteNotice !== null && isCleanDelete(deleteNotice);
  const dismiss = useLatest(dismissDeleteNotice);
  useEffect(() => {
    if (!clean) return;
    const timer = setTimeout(() => dismiss.current(), DELETE_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [clean, deleteNotice?.seq, dismiss]);
  if (!deleteNotice) return null;
  return (
    <div
      className={`notice notice-delete is-${deleteNotice.status}`}
      role={deleteNotice.status === "error" ? "alert" : "status"}
    >
      <span className="notice__text">{deleteNoticeText(deleteNotice)}</span>
      {deleteNotice.status === "deleting" ? null : <CloseButton onClick={dismissDeleteNotice} />}
    </div>
  );
}

export function UndoNoticeCard() {
  const { state, undo, dismissUndoToast } = useStore();
  const toast = state.undoToast;
  const dismiss = useLatest(dismissUndoToast);
  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => dismiss.current(), UNDO_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [toast?.seq, dismiss]);
  if (!toast) return null;
  return (
    <div className="notice notice-undo" role="status">
      <span className="notice__text">{toast.label}</span>
      <button
        type="button"
        className="btn btn-secondary btn-sm"
        onClick={() => undo(toast.projectId)}
      >
        {NOTICE_TEXTS.undo}
      </button>
      <CloseButton onClick={dismissUndoToast} />
    </div>
  );
}
