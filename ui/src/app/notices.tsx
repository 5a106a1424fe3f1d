// The store's two notices: the delete notice (a project or a channel's projects being removed
// from disk) and, at the bottom centre, the undo notice after an undoable change. The routes
// load them beside the first screen (`NoticeCards`).
import { X } from "lucide-react";
import { useEffect } from "react";
import { useStore, type DeleteNotice } from "../store";
import { useLatest } from "./useLatest";
import { NAV } from "./vocabulary";

export const DELETE_NOTICE_MS = 10_000;
export const UNDO_NOTICE_MS = 8_000;

export const NOTICE_TEXTS = {
  undo: NAV.actions.undo,
  redo: NAV.actions.redo,
  close: "ปิดข้อความ",
  deleteLabel: "โปรเจกต์",
  deleting: "กำลังลบไฟล์ทั้งหมดของโปรเจกต์…",
  deleted: "ลบแล้ว",
  freed: (size: string) => `ลบแล้ว คืนพื้นที่ ${size}`,
  leftovers: (n: number) =>
    ` · ยังมี ${n.toLocaleString("th-TH")} ไฟล์ที่ถูกเปิดอยู่ ลบไม่ได้ · ปิดโปรแกรมที่เปิดไฟล์นั้น แล้วกด "ล้างถังขยะ" ที่ ตั้งค่า → ทั่วไป`,
  failed: (error: string) => `ลบไม่สำเร็จ: ${error} · แอปจะลองลบอีกครั้งตอนบันทึกครั้งถัดไป`,
} as const;

/** Bytes freed, for people: "2.3 GB", "1.5 MB", "12 MB", "512 KB" (never below 1 KB). */
export function formatBytes(bytes: number): string {
  const value = Math.max(0, bytes);
  if (value >= 1e9) return `${(value / 1e9).toFixed(1)} GB`;
  if (value >= 1e6) {
    const mb = value / 1e6;
    return `${value < 1e7 ? mb.toFixed(1) : Math.round(mb)} MB`;
  }
  return `${Math.max(1, Math.round(value / 1e3))} KB`;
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
  if (notice.status === "deleting") return NOTICE_TEXTS.deleting;
  if (notice.status === "error") {
    const first = summary?.errors.find((e) => e.trim() !== "") ?? "";
    return NOTICE_TEXTS.failed(first);
  }
  const freed = summary?.freedBytes ?? 0;
  const done = freed > 0 ? NOTICE_TEXTS.freed(formatBytes(freed)) : NOTICE_TEXTS.deleted;
  const leftovers = summary?.leftovers ?? 0;
  return leftovers > 0 ? `${done}${NOTICE_TEXTS.leftovers(leftovers)}` : done;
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
    <div className={`notice notice-delete is-${deleteNotice.status}`} role="status">
      <span className="notice__text">
        <strong className="notice__label">
          {deleteNotice.label.trim() || NOTICE_TEXTS.deleteLabel}
        </strong>{" "}
        {deleteNoticeText(deleteNotice)}
      </span>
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

export function NoticeCards() {
  return (
    <>
      <DeleteNoticeCard />
      <UndoNoticeCard />
    </>
  );
}
