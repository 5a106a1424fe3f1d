// The library screen's state: adding files (by dialog, by the page's file input or by a drop),
// the filters and the picked cards, and the remove and copy dialogs.
import { useEffect, useMemo, useRef, useState } from "react";
import { isInShell, onDragDrop, openDialog } from "../../bridge";
import { thLibrary as T } from "../../i18n/thLibrary";
import type { Channel } from "../../lib/project/types";
import { useStore } from "../../store";
import { useLibraryUpkeep } from "./LibraryCards";
import { type LibraryEdits, useLibraryEdits } from "./useLibraryEdits";
import { libraryAudio } from "./libraryAudio";
import { addLibraryFiles, copyLibraryEntries, removeLibraryEntries } from "./libraryOps";
import {
  ALL_EXTENSIONS,
  kindCounts,
  type KindFilter,
  type LibraryEntry,
  type LibrarySort,
  libraryOf,
  viewerAfterRemoval,
  visibleEntries,
} from "./libraryRules";

export type Pending = { ids: string[]; busy: boolean; failures: string[] };
export type CopyState = Pending & { target: string; done: string | null };

export type LibraryAdding = ReturnType<typeof useLibraryAdd>;

/** Adding files: by the system dialog in the app, the page's file input outside it, or a drop. */
function useLibraryAdd(channel: Channel, edits: LibraryEdits) {
  const [progress, setProgress] = useState<string | null>(null);
  const [addFailures, setAddFailures] = useState<string[]>([]);
  const [dragging, setDragging] = useState(false);
  const fileRef = useRef<HTMLInputElement>(null);
  const inShell = isInShell();

  // The latest channel for the steps of a batch, which outlive the draw that started them.
  const channelRef = useRef(channel);
  channelRef.current = channel;

  async function addPaths(paths: readonly string[]) {
    if (progress !== null || paths.length === 0) return;
    setAddFailures([]);
    setProgress("");
    try {
      const report = await addLibraryFiles(channelRef.current.id, paths, {
        append: (entry) => edits.append(channel.id, [entry]),
        onProgress: setProgress,
      });
      setAddFailures(report.failures);
    } finally {
      setProgress(null);
    }
  }

  async function pickFiles() {
    if (!inShell) {
      fileRef.current?.click();
      return;
    }
    const paths = await openDialog({
      title: T.addDialog,
      multiple: true,
      filters: [{ name: T.addFilter, extensions: [...ALL_EXTENSIONS] }],
    }).catch(() => null);
    if (paths) await addPaths(paths);
  }

  // Drops anywhere on the page: the window's file drops in the shell; outside it only the
  // dropped files' names are known.
  const addRef = useRef(addPaths);
  addRef.current = addPaths;
  useEffect(() => {
    if (inShell) {
      return onDragDrop((event) => {
        if (event.type === "enter" || event.type === "over") setDragging(true);
        else if (event.type === "leave") setDragging(false);
        else if (event.type === "drop") {
          setDragging(false);
          void addRef.current(event.paths);
        }
      });
    }
    const over = (event: DragEvent) => {
      if (!event.dataTransfer?.types.includes("Files")) return;
      event.preventDefault();
      setDragging(true);
    };
    const leave = (event: DragEvent) => {
      if (event.relatedTarget === null) setDragging(false);
    };
    const drop = (event: DragEvent) => {
      if (!event.dataTransfer?.types.includes("Files")) return;
      event.preventDefault();
      setDragging(false);
      void addRef.current([...event.dataTransfer.files].map((file) => file.name));
    };
    window.addEventListener("dragover", over);
    window.addEventListener("dragleave", leave);
    window.addEventListener("drop", drop);
    return () => {
      window.removeEventListener("dragover", over);
      window.removeEventListener("dragleave", leave);
      window.removeEventListener("drop", drop);
    };
  }, [inShell]);

  return {
    progress,
    busy: progress !== null,
    addFailures,
    clearFailures: () => setAddFailures([]),
    dragging,
    fileRef,
    addPaths,
    pickFiles,
  };
}

export type LibraryDialogs = ReturnType<typeof useLibraryDialogs>;

/** The remove and copy dialogs, and the viewer they close or move on. */
function useLibraryDialogs(
  channel: Channel,
  channels: readonly Channel[],
  entries: readonly LibraryEntry[],
  shown: readonly LibraryEntry[],
  edits: LibraryEdits,
) {
  const others = channels.filter((c) => c.id !== channel.id);
  const [viewer, setViewer] = useState<{ id: string; rename: boolean } | null>(null);
  const [removing, setRemoving] = useState<Pending | null>(null);
  const [copying, setCopying] = useState<CopyState | null>(null);
  const byId = (ids: readonly string[]) => entries.filter((e) => ids.includes(e.id));

  async function confirmRemove() {
    if (!removing) return;
    const targets = byId(removing.ids);
    setRemoving({ ...removing, busy: true, failures: [] });
    libraryAudio().stop();
    const report = await removeLibraryEntries(targets);
    if (report.removed.size > 0) {
      edits.remove(channel.id, report.removed);
      setViewer((open) => {
        if (!open) return open;
        const next = viewerAfterRemoval(shown, open.id, report.removed);
        return next ? { id: next, rename: false } : null;
      });
    }
    setRemoving(
      report.failures.length > 0
        ? {
            ids: removing.ids.filter((id) => !report.removed.has(id)),
            busy: false,
            failures: report.failures,
          }
        : null,
    );
  }

  async function confirmCopy() {
    if (!copying || !copying.target) return;
    const targetId = copying.target;
    const target = channels.find((c) => c.id === targetId);
    setCopying({ ...copying, busy: true, failures: [], done: null });
    const report = await copyLibraryEntries(byId(copying.ids), targetId);
    if (report.copies.length > 0) {
      edits.append(targetId, report.copies);
    }
    setCopying({
      ...copying,
      busy: false,
      failures: report.failures,
      done:
        report.copies.length > 0
          ? T.copyDialog.done(target?.name ?? targetId, report.copies.length)
          : null,
    });
  }

  return {
    others,
    viewer,
    setViewer,
    viewed: viewer ? entries.find((e) => e.id === viewer.id) : undefined,
    removing,
    setRemoving,
    copying,
    setCopying,
    open: viewer !== null || removing !== null || copying !== null,
    names: (ids: readonly string[]) => byId(ids).map((e) => e.name),
    askRemove: (ids: string[]) => setRemoving({ ids, busy: false, failures: [] }),
    askCopy: (ids: string[]) =>
      setCopying({ ids, busy: false, failures: [], target: others[0]?.id ?? "", done: null }),
    confirmRemove,
    confirmCopy,
  };
}

export type LibraryState = ReturnType<typeof useLibrary>;

export function useLibrary(channel: Channel) {
  const { state } = useStore();
  const edits = useLibraryEdits();
  const entries = useMemo(() => libraryOf(channel), [channel]);
  const [kind, setKind] = useState<KindFilter>("all");
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<LibrarySort>("new");
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  useLibraryUpkeep(channel, edits);

  const shown = useMemo(
    () => visibleEntries(entries, kind, query, sort),
    [entries, kind, query, sort],
  );
  const known = new Set(entries.map((e) => e.id));
  const selected = new Set([...picked].filter((id) => known.has(id)));
  const adding = useLibraryAdd(channel, edits);
  const dialogs = useLibraryDialogs(channel, state.channels, entries, shown, edits);

  useEffect(() => {
    if (dialogs.open || selected.size === 0) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) setPicked(new Set());
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [dialogs.open, selected.size]);

  // The preview belongs to this screen: leaving it stops the sound.
  useEffect(() => () => libraryAudio().stop(), []);

  const toggle = (id: string) =>
    setPicked((current) => {
      const next = new Set([...current].filter((x) => known.has(x)));
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return {
    edits,
    entries,
    shown,
    counts: kindCounts(entries),
    kind,
    setKind,
    query,
    setQuery,
    sort,
    setSort,
    selected,
    setPicked,
    toggle,
    allShownSelected: shown.length > 0 && shown.every((e) => selected.has(e.id)),
    totalBytes: entries.reduce((sum, e) => sum + e.size, 0),
    adding,
    dialogs,
  };
}
