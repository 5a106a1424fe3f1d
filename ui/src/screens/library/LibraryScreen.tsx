// The channel's media library: files added by dialog or drop are copied into the channel's own
// folder, shown as cards that filter, search and sort, opened in a viewer that plays, renames and
// tags them, removed, and copied to other channels.
import { FolderOpen, Plus } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { isInShell, onDragDrop, openDialog } from "../../bridge";
import { channelStyleLink } from "../../app/channelStyleIndex";
import { thLibrary as T } from "../../i18n/thLibrary";
import { channelAudio } from "../../lib/finish/plan";
import type { Channel } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button, OverlayPanel, PageHeader } from "../../ui";
import { LibraryCard, LibraryFilters, useLibraryUpkeep } from "./LibraryCards";
import { LibraryViewer } from "./LibraryViewer";
import { libraryAudio } from "./libraryAudio";
import { addLibraryFiles, copyLibraryEntries, removeLibraryEntries } from "./libraryOps";
import {
  ALL_EXTENSIONS,
  kindCounts,
  type KindFilter,
  LIBRARY_SORTS,
  type LibrarySort,
  libraryOf,
  patchEntry,
  sizeText,
  viewerAfterRemoval,
  visibleEntries,
  withLibrary,
} from "./libraryRules";

type Pending = { ids: string[]; busy: boolean; failures: string[] };
type CopyState = Pending & { target: string; done: string | null };

export function LibraryScreen({ channel }: { channel: Channel }) {
  const { state, updateChannel } = useStore();
  const entries = useMemo(() => libraryOf(channel), [channel]);
  const others = state.channels.filter((c) => c.id !== channel.id);
  const [kind, setKind] = useState<KindFilter>("all");
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<LibrarySort>("new");
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  const [viewer, setViewer] = useState<{ id: string; rename: boolean } | null>(null);
  const [removing, setRemoving] = useState<Pending | null>(null);
  const [copying, setCopying] = useState<CopyState | null>(null);
  const [progress, setProgress] = useState<string | null>(null);
  const [addFailures, setAddFailures] = useState<string[]>([]);
  const [dragging, setDragging] = useState(false);
  const fileRef = useRef<HTMLInputElement>(null);
  const inShell = isInShell();
  useLibraryUpkeep(channel, updateChannel);

  const shown = useMemo(
    () => visibleEntries(entries, kind, query, sort),
    [entries, kind, query, sort],
  );
  const counts = kindCounts(entries);
  const known = new Set(entries.map((e) => e.id));
  const selected = new Set([...picked].filter((id) => known.has(id)));
  const byId = (ids: readonly string[]) => entries.filter((e) => ids.includes(e.id));
  const dialogOpen = viewer !== null || removing !== null || copying !== null;

  // The latest channel for the steps of a batch, which outlive the draw that started them.
  const channelRef = useRef(channel);
  channelRef.current = channel;

  async function addPaths(paths: readonly string[]) {
    if (progress !== null || paths.length === 0) return;
    setAddFailures([]);
    setProgress("");
    try {
      const report = await addLibraryFiles(channelRef.current.id, paths, {
        append: (entry) => updateChannel(channel.id, (c) => withLibrary(c, (l) => [...l, entry])),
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

  useEffect(() => {
    if (dialogOpen || selected.size === 0) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) setPicked(new Set());
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [dialogOpen, selected.size]);

  // The preview belongs to this screen: leaving it stops the sound.
  useEffect(() => () => libraryAudio().stop(), []);

  const toggle = (id: string) =>
    setPicked((current) => {
      const next = new Set([...current].filter((x) => known.has(x)));
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  async function confirmRemove() {
    if (!removing) return;
    const targets = byId(removing.ids);
    setRemoving({ ...removing, busy: true, failures: [] });
    libraryAudio().stop();
    const report = await removeLibraryEntries(targets);
    if (report.removed.size > 0) {
      updateChannel(channel.id, (c) =>
        withLibrary(c, (list) =>
          list.filter((v) => !report.removed.has((v as { id?: unknown })?.id as string)),
        ),
      );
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
    const target = state.channels.find((c) => c.id === targetId);
    setCopying({ ...copying, busy: true, failures: [], done: null });
    const report = await copyLibraryEntries(byId(copying.ids), targetId);
    if (report.copies.length > 0) {
      updateChannel(targetId, (c) => withLibrary(c, (list) => [...list, ...report.copies]));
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

  const askRemove = (ids: string[]) => setRemoving({ ids, busy: false, failures: [] });
  const askCopy = (ids: string[]) =>
    setCopying({ ids, busy: false, failures: [], target: others[0]?.id ?? "", done: null });
  const names = (ids: readonly string[]) => byId(ids).map((e) => e.name);
  const allShownSelected = shown.length > 0 && shown.every((e) => selected.has(e.id));
  const totalBytes = entries.reduce((sum, e) => sum + e.size, 0);
  const music = channelAudio(channel).customTracks;
  const viewed = viewer ? entries.find((e) => e.id === viewer.id) : undefined;

  return (
    <div className={`screen lib-screen${dragging ? " is-dragging" : ""}`} data-testid="library">
      <PageHeader
        icon={<FolderOpen size={20} aria-hidden="true" />}
        eyebrow={T.eyebrow(channel.name)}
        title={T.title}
        actions={
          <Button
            variant="primary"
            icon={<Plus size={16} aria-hidden="true" />}
            disabled={progress !== null}
            onClick={() => void pickFiles()}
          >
            {T.add}
          </Button>
        }
      />
      <input
        ref={fileRef}
        type="file"
        multiple
        hidden
        aria-label={T.addDialog}
        accept={ALL_EXTENSIONS.map((ext) => `.${ext}`).join(",")}
        onChange={(event) => {
          const files = [...(event.target.files ?? [])].map((file) => file.name);
          event.target.value = "";
          void addPaths(files);
        }}
      />
      {progress ? (
        <p className="lib-progress" role="status">
          {progress}
        </p>
      ) : null}
      {addFailures.length > 0 ? (
        <div className="lib-failures" role="alert">
          <strong>{T.addFailures(addFailures.length)}</strong>
          <ul>
            {addFailures.map((line, i) => (
              <li key={i}>{line}</li>
            ))}
          </ul>
          <Button size="sm" onClick={() => setAddFailures([])}>
            {T.close}
          </Button>
        </div>
      ) : null}

      {entries.length === 0 ? (
        <EmptyLibrary busy={progress !== null} onAdd={() => void pickFiles()} />
      ) : (
        <>
          <LibraryFilters
            counts={counts}
            kind={kind}
            onKind={setKind}
            query={query}
            onQuery={setQuery}
          >
            <select
              className="field__input"
              aria-label={T.sortLabel}
              value={sort}
              onChange={(event) => setSort(event.target.value as LibrarySort)}
            >
              {LIBRARY_SORTS.map((s) => (
                <option key={s} value={s}>
                  {T.sorts[s]}
                </option>
              ))}
            </select>
            <span className="muted">{T.summary(entries.length, sizeText(totalBytes))}</span>
          </LibraryFilters>

          {selected.size > 0 ? (
            <div
              className="lib-selection"
              role="toolbar"
              aria-label={T.selection.count(selected.size)}
            >
              <strong>{T.selection.count(selected.size)}</strong>
              <Button
                size="sm"
                variant="ghost"
                onClick={() =>
                  setPicked(allShownSelected ? new Set() : new Set(shown.map((e) => e.id)))
                }
              >
                {allShownSelected ? T.selection.none : T.selection.all(shown.length)}
              </Button>
              {others.length > 0 ? (
                <Button size="sm" onClick={() => askCopy([...selected])}>
                  {T.selection.copy}
                </Button>
              ) : null}
              <Button size="sm" variant="danger" onClick={() => askRemove([...selected])}>
                {T.selection.remove}
              </Button>
              <Button size="sm" variant="ghost" onClick={() => setPicked(new Set())}>
                {T.selection.clear}
              </Button>
            </div>
          ) : null}

          {shown.length === 0 ? (
            <p className="muted">{T.noMatch}</p>
          ) : (
            <ul className="lib-grid" aria-label={T.title}>
              {shown.map((entry) => (
                <LibraryCard
                  key={entry.id}
                  entry={entry}
                  selected={selected.has(entry.id)}
                  selecting={selected.size > 0}
                  onToggle={() => toggle(entry.id)}
                  onOpen={() => {
                    libraryAudio().stop();
                    setViewer({ id: entry.id, rename: false });
                  }}
                  onRename={() => setViewer({ id: entry.id, rename: true })}
                  onCopy={others.length > 0 ? () => askCopy([entry.id]) : undefined}
                  onRemove={() => askRemove([entry.id])}
                />
              ))}
            </ul>
          )}
        </>
      )}

      {music.length > 0 && (kind === "all" || kind === "audio") ? (
        <section className="lib-music">
          <h2>{T.music.title}</h2>
          <p className="muted">{T.music.where}</p>
          <ul>
            {music.map((track) => {
              const credit = track.credit as { licenseLabel?: unknown } | undefined;
              const licence =
                typeof credit?.licenseLabel === "string" && credit.licenseLabel
                  ? credit.licenseLabel
                  : T.music.yours;
              return (
                <li key={track.id}>
                  {track.file ?? track.id} <span className="muted">· {licence}</span>
                </li>
              );
            })}
          </ul>
          <Button size="sm" to={channelStyleLink(channel.id, { section: "sound" })}>
            {T.music.manage}
          </Button>
        </section>
      ) : null}

      <p className="lib-strip muted">{T.dropStrip}</p>

      {viewed ? (
        <LibraryViewer
          entry={viewed}
          list={shown}
          renaming={viewer?.rename ?? false}
          onMove={(id) => setViewer({ id, rename: false })}
          onClose={() => setViewer(null)}
          onChange={(patch) =>
            updateChannel(channel.id, (c) => withLibrary(c, patchEntry(viewed.id, patch)))
          }
          onCopy={others.length > 0 ? () => askCopy([viewed.id]) : undefined}
          onRemove={() => askRemove([viewed.id])}
        />
      ) : null}

      <OverlayPanel
        open={removing !== null}
        variant="modal"
        width={460}
        title={T.removeDialog.title}
        onClose={() => !removing?.busy && setRemoving(null)}
        footer={
          <>
            <Button disabled={removing?.busy} onClick={() => setRemoving(null)}>
              {T.cancel}
            </Button>
            <Button
              variant="danger"
              disabled={removing?.busy || removing?.ids.length === 0}
              onClick={() => void confirmRemove()}
            >
              {removing?.busy ? T.removeDialog.busy : T.removeDialog.confirm}
            </Button>
          </>
        }
      >
        {removing ? (
          <>
            <p>{T.removeDialog.line(names(removing.ids))}</p>
            <FailureList lines={removing.failures} />
          </>
        ) : null}
      </OverlayPanel>

      <OverlayPanel
        open={copying !== null}
        variant="modal"
        width={460}
        title={copying ? T.copyDialog.title(names(copying.ids)) : ""}
        onClose={() => !copying?.busy && setCopying(null)}
        footer={
          copying?.done || (copying && copying.failures.length > 0 && !copying.busy) ? (
            <Button onClick={() => setCopying(null)}>{T.close}</Button>
          ) : (
            <>
              <Button disabled={copying?.busy} onClick={() => setCopying(null)}>
                {T.cancel}
              </Button>
              <Button
                variant="primary"
                disabled={copying?.busy || !copying?.target}
                onClick={() => void confirmCopy()}
              >
                {copying?.busy ? T.copyDialog.busy : T.copyDialog.confirm}
              </Button>
            </>
          )
        }
      >
        {copying ? (
          <>
            {others.length === 0 ? (
              <p className="muted">{T.copyDialog.noOther}</p>
            ) : (
              <label className="field">
                <span className="field__label">{T.copyDialog.target}</span>
                <select
                  className="field__input"
                  value={copying.target}
                  disabled={copying.busy}
                  onChange={(event) => setCopying({ ...copying, target: event.target.value })}
                >
                  {others.map((c) => (
                    <option key={c.id} value={c.id}>
                      {c.name}
                    </option>
                  ))}
                </select>
              </label>
            )}
            {copying.done ? <p role="status">{copying.done}</p> : null}
            <FailureList lines={copying.failures} />
          </>
        ) : null}
      </OverlayPanel>
    </div>
  );
}

function FailureList({ lines }: { lines: readonly string[] }) {
  if (lines.length === 0) return null;
  return (
    <ul className="lib-failures" role="alert">
      {lines.map((line, i) => (
        <li key={i}>{line}</li>
      ))}
    </ul>
  );
}

function EmptyLibrary({ busy, onAdd }: { busy: boolean; onAdd: () => void }) {
  const E = T.empty;
  return (
    <section className="lib-empty">
      <h2>{E.title}</h2>
      <p>{E.line}</p>
      <div className="lib-empty__add">
        <Button variant="primary" disabled={busy} onClick={onAdd}>
          {E.first}
        </Button>
        <span className="muted">{E.orDrop}</span>
      </div>
      <ul className="lib-empty__kinds">
        {E.kinds.map(([title, line]) => (
          <li key={title}>
            <strong>{title}</strong>
            <span className="muted">{line}</span>
          </li>
        ))}
      </ul>
      <ol className="lib-empty__steps">
        {E.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      <p className="muted">{E.foot}</p>
    </section>
  );
}
