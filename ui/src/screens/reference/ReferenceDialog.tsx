// "เลียนแบบจากคลิปที่ชอบ": the channel's reference clips, added from a link or a video file,
// downloaded and analysed on the machine, with their results and the style values they suggest.
// The channel screen owns the list: this dialog asks it to add, remove and update entries, and
// hands it the suggestions chosen to apply.
import { Loader2, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { isInShell, openDialog } from "../../bridge";
import { thReference as T } from "../../i18n/thReference";
import { makeId } from "../../lib/project/ids";
import type { Channel } from "../../lib/project/types";
import { Button, OverlayPanel, ToggleChip } from "../../ui";
import { ReferenceResult } from "./ReferenceResult";
import {
  duplicateIds,
  entryPath,
  isReferenceVideo,
  parseLink,
  readReferences,
  REFERENCE_VIDEO_EXTENSIONS,
  type ReferenceEntry,
  sameClip,
  type Suggestion,
} from "./referenceRules";
import {
  countReferenceWords,
  processReference,
  referenceRuns,
  type UpdateEntry,
} from "./referenceRunner";
import "./reference.css";

export interface ReferenceDialogProps {
  open: boolean;
  onClose: () => void;
  channel: Channel;
  /** The channel's stored list (`style.references`); entries it cannot read are not shown. */
  references: readonly unknown[];
  onAdd: (entry: ReferenceEntry) => void;
  onRemove: (id: string) => void;
  /** Replaces the entry of that id. */
  onUpdate: (entry: ReferenceEntry) => void;
  /** The chosen suggestions, for the channel screen to apply (`applyReferences`). */
  onApply: (chosen: Suggestion[]) => void;
}

const ADDED_AT = new Intl.DateTimeFormat("th-TH", {
  day: "numeric",
  month: "short",
  timeZone: "Asia/Bangkok",
});

function addedText(iso: string): string {
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? "" : T.status.added(ADDED_AT.format(at));
}

type Source = "link" | "file";
type Picked = { name: string; path: string | null };

export function ReferenceDialog(props: ReferenceDialogProps) {
  const references = readReferences(props.references);
  // The latest copy of every entry, also for steps that finish after the dialog closed: each
  // change is laid over the copy the previous change left, not over the list of a past draw.
  const latest = useRef(references);
  latest.current = references;
  const onUpdate = useRef(props.onUpdate);
  onUpdate.current = props.onUpdate;
  const update = useRef<UpdateEntry>((id, change) => {
    const entry = latest.current.find((e) => e.id === id);
    if (!entry) return;
    const next = change(entry);
    latest.current = latest.current.map((e) => (e.id === id ? next : e));
    onUpdate.current(next);
  }).current;
  if (!props.open) return null;
  return <OpenDialog {...props} references={references} update={update} />;
}

function OpenDialog(
  props: Omit<ReferenceDialogProps, "references"> & {
    references: readonly ReferenceEntry[];
    update: UpdateEntry;
  },
) {
  const { references, channel, update } = props;
  const runs = useSyncExternalStore(referenceRuns.subscribe, referenceRuns.get, referenceRuns.get);
  const [source, setSource] = useState<Source>("link");
  const [link, setLink] = useState("");
  const [file, setFile] = useState<Picked | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [shown, setShown] = useState<string | null>(null);
  const linkRef = useRef<HTMLInputElement>(null);
  const fileRef = useRef<HTMLInputElement>(null);

  // Opening keeps each clip once.
  useEffect(() => {
    for (const id of duplicateIds(references)) props.onRemove(id);
  }, []);
  // A finished analysis opens its result.
  useEffect(() => referenceRuns.onAnalysed((id) => setShown(id)), []);

  const close = () => {
    setLink("");
    setFile(null);
    setProblem(null);
    setNotice(null);
    props.onClose();
  };

  async function chooseFile() {
    setProblem(null);
    if (!isInShell()) {
      fileRef.current?.click();
      return;
    }
    const picked = await openDialog({
      title: T.fileDialog,
      filters: [{ name: T.fileFilter, extensions: REFERENCE_VIDEO_EXTENSIONS }],
    }).catch(() => null);
    const path = picked?.[0];
    if (path) takeFile({ name: path.split(/[\\/]/).pop() ?? path, path });
  }

  function takeFile(picked: Picked) {
    if (!isReferenceVideo(picked.name)) {
      setProblem(T.badFile);
      return;
    }
    setProblem(null);
    setFile(picked);
  }

  function add() {
    setNotice(null);
    let candidate: Pick<ReferenceEntry, "kind" | "value" | "label">;
    if (source === "link") {
      const url = parseLink(link);
      if (!url) {
        setProblem(T.badLink);
        linkRef.current?.focus();
        return;
      }
      candidate = { kind: "link", value: link.trim(), label: url.hostname.replace(/^www\./, "") };
    } else {
      if (!file) {
        setProblem(T.noFile);
        return;
      }
      candidate = { kind: "file", value: file.path ?? file.name, label: file.name };
    }
    setProblem(null);
    setLink("");
    setFile(null);
    const existing = references.find((e) => sameClip(e, candidate));
    if (existing) {
      setNotice(T.duplicate);
      if (existing.analysis) setShown(existing.id);
      void processReference(existing, update);
      return;
    }
    const entry: ReferenceEntry = {
      id: makeId("ref"),
      ...candidate,
      addedAt: new Date().toISOString(),
      status: "pending",
    };
    props.onAdd(entry);
    setNotice(candidate.kind === "link" ? T.addedLink : T.addedFile);
    void processReference(entry, update);
  }

  const newestFirst = [...references].reverse();
  return (
    <OverlayPanel
      open
      variant="modal"
      width={640}
      title={T.title}
      description={T.tip}
      onClose={close}
      initialFocus={linkRef}
      footer={<Button onClick={close}>{T.close}</Button>}
      className="ref-dialog"
    >
      <div className="ref-source" role="group" aria-label={T.source.label}>
        {(["link", "file"] as const).map((s) => (
          <ToggleChip
            key={s}
            pressed={source === s}
            onClick={() => {
              setSource(s);
              setProblem(null);
            }}
          >
            {T.source[s]}
          </ToggleChip>
        ))}
      </div>
      {source === "link" ? (
        <label className="field">
          <span className="field__label">{T.linkField}</span>
          <input
            ref={linkRef}
            className="field__input"
            type="url"
            placeholder={T.linkPlaceholder}
            value={link}
            onChange={(event) => setLink(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                add();
              }
            }}
          />
        </label>
      ) : (
        <div className="ref-file">
          <span className={file ? undefined : "muted"}>{file ? file.name : T.fileSlot.none}</span>
          <Button size="sm" onClick={() => void chooseFile()}>
            {file ? T.fileSlot.change : T.fileSlot.choose}
          </Button>
          <input
            ref={fileRef}
            type="file"
            hidden
            aria-label={T.fileDialog}
            accept={REFERENCE_VIDEO_EXTENSIONS.map((e) => `.${e}`).join(",")}
            onChange={(event) => {
              const picked = event.target.files?.[0];
              event.target.value = "";
              // A plain browser gives the name only.
              if (picked) takeFile({ name: picked.name, path: null });
            }}
          />
        </div>
      )}
      <div className="ref-add">
        <Button variant="primary" onClick={add}>
          {source === "link" ? T.addLink : T.addFile}
        </Button>
        <span className="muted">{T.addNote}</span>
      </div>
      {problem ? (
        <p className="form-error" role="alert">
          {problem}
        </p>
      ) : null}
      {notice ? (
        <p className="ref-notice" role="status">
          {notice}
        </p>
      ) : null}

      <h3>{T.kept(references.length)}</h3>
      {newestFirst.length === 0 ? (
        <p className="muted">{T.keptNone}</p>
      ) : (
        <ul className="ref-list">
          {newestFirst.map((entry) => {
            const run = runs.get(entry.id);
            return (
              <li key={entry.id} className="ref-entry" data-id={entry.id}>
                <EntryRow
                  entry={entry}
                  running={run ? T.running(run.label, run.pct) : null}
                  open={shown === entry.id}
                  onProcess={() => void processReference(entry, update)}
                  onToggle={() => setShown((id) => (id === entry.id ? null : entry.id))}
                  onRemove={() => {
                    if (shown === entry.id) setShown(null);
                    props.onRemove(entry.id);
                  }}
                />
                {!run && entry.error ? (
                  <p className="form-error" role="alert">
                    {entry.error}
                  </p>
                ) : null}
                {shown === entry.id && entry.analysis ? (
                  <ReferenceResult
                    entry={entry}
                    analysis={entry.analysis}
                    channel={channel}
                    busy={Boolean(run)}
                    countingWords={run?.step === "words"}
                    onCountWords={() => void countReferenceWords(entry, update)}
                    onApply={(chosen) => {
                      props.onApply(chosen);
                      const appliedAt = new Date().toISOString();
                      update(entry.id, (e) => ({ ...e, appliedAt }));
                      setNotice(T.applied(chosen.map((c) => c.label)));
                    }}
                  />
                ) : null}
              </li>
            );
          })}
        </ul>
      )}

      <h3>{T.looks.title}</h3>
      <ol className="ref-looks">
        {T.looks.items.map(([title, line]) => (
          <li key={title}>
            <strong>{title}</strong> <span className="muted">{line}</span>
          </li>
        ))}
      </ol>
      <p className="muted">{T.looks.foot}</p>
    </OverlayPanel>
  );
}

function EntryRow(props: {
  entry: ReferenceEntry;
  running: string | null;
  open: boolean;
  onProcess: () => void;
  onToggle: () => void;
  onRemove: () => void;
}) {
  const { entry, running } = props;
  const S = T.status;
  const path = entryPath(entry);
  const waitingLink = entry.kind === "link" && !entry.localPath;
  const status = entry.analysis
    ? `${S.analysed} · ${entry.appliedAt ? S.applied : S.notApplied}`
    : waitingLink
      ? S.linkPending
      : path
        ? S.filePending
        : S.noPath;
  return (
    <div className="ref-entry__row">
      <div className="ref-entry__text">
        <strong>{entry.label}</strong>
        <span className="muted">
          {running ? (
            <span role="status">
              <Loader2 size={14} className="ref-spin" aria-hidden="true" /> {running}
            </span>
          ) : (
            status
          )}
          {addedText(entry.addedAt)}
        </span>
      </div>
      <div className="ref-entry__actions">
        {waitingLink ? (
          <Button size="sm" disabled={Boolean(running)} onClick={props.onProcess}>
            {T.buttons.download}
          </Button>
        ) : path ? (
          <Button size="sm" disabled={Boolean(running)} onClick={props.onProcess}>
            {entry.analysis ? T.buttons.reanalyze : T.buttons.analyze}
          </Button>
        ) : null}
        {entry.analysis ? (
          <Button size="sm" variant="ghost" aria-expanded={props.open} onClick={props.onToggle}>
            {props.open ? T.buttons.hide : T.buttons.show}
          </Button>
        ) : null}
        <Button
          size="sm"
          variant="ghost"
          aria-label={T.buttons.remove(entry.label)}
          title={T.buttons.remove(entry.label)}
          onClick={props.onRemove}
        >
          <Trash2 size={14} aria-hidden="true" />
        </Button>
      </div>
    </div>
  );
}
