// The footage step's smaller parts: an import job's line, the voice cards, the drop zone, the
// link form and a clip's card in the list.
import { type FormEvent, useEffect, useState } from "react";
import { Link } from "react-router";
import { assetUrl } from "../../bridge/assets";
import { linkImportStatus } from "../../bridge/linkImport";
import { useFlow } from "../../app/flow";
import type { Job } from "../../flow/tracker";
import { toDisplayError } from "../../lib/errors/display";
import { linkImportUrl } from "../../bridge/shapes/linkUrl";
import type { FootageItem, Project, StoryMode } from "../../lib/project/types";
import { ErrorBox, JobProgressRow } from "../shared/StatusWidgets";
import { FOOTAGE_TEXTS as T, voiceOverRecommended } from "./footageRules";

const STT_SETTINGS_PATH = "/settings?section=stt";

const MODES: readonly StoryMode[] = ["speech", "footage-vo", "music"];

export function ImportJob({ job }: { job: Job }) {
  const flow = useFlow();
  if (job.status === "running") {
    return <JobProgressRow job={job} onCancel={() => flow.cancel(job.id)} />;
  }
  if (job.status === "error" && job.error) {
    return <ErrorBox error={toDisplayError(job.error)} onDismiss={() => flow.dismiss(job.id)} />;
  }
  if (job.status === "done" && job.message) {
    return (
      <div className="footage-flash import-done" role="status">
        {job.message}
        <button type="button" className="btn btn-sm" onClick={() => flow.dismiss(job.id)}>
          {T.detail.ok}
        </button>
      </div>
    );
  }
  return null;
}

export function VoiceCards({
  project,
  mode,
  disabled,
  onChoose,
}: {
  project: Project;
  mode: StoryMode;
  disabled: boolean;
  onChoose: (mode: StoryMode) => void;
}) {
  const [asking, setAsking] = useState<StoryMode | null>(null);
  const made = project.storyOptions.length > 0 || project.clips.length > 0;
  const recommended = !project.storyMode && voiceOverRecommended(project.footage);
  return (
    <section className="voice-cards">
      <h2 id="voice-heading">{T.voiceHeading}</h2>
      <div role="radiogroup" aria-labelledby="voice-heading" className="voice-cards__list">
        {MODES.map((entry) => {
          const texts = T.modes[entry];
          const isRecommended = recommended && entry === "footage-vo";
          return (
            <button
              key={entry}
              type="button"
              role="radio"
              aria-checked={entry === mode}
              className={`voice-card${entry === mode ? " is-active" : ""}`}
              disabled={disabled && entry !== mode}
              title={isRecommended && !made ? `${texts.title}${T.recommendedWhy}` : texts.title}
              onClick={() => (made && entry !== mode ? setAsking(entry) : onChoose(entry))}
            >
              <strong>{texts.title}</strong>
              {isRecommended && <span className="pill tone-purple">{T.recommended}</span>}
              {"sub" in texts && <span className="muted">{texts.sub}</span>}
              <span className="voice-card__line">{texts.line}</span>
            </button>
          );
        })}
      </div>
      {made && <div className="muted">{mode === "music" ? T.alreadyCut : T.alreadyProposed}</div>}
      {asking && (
        <div className="footage-confirm" role="alertdialog" aria-label={T.changeModeAsk}>
          <span>{T.changeModeAsk}</span>
          <button
            type="button"
            className="btn btn-sm btn-primary"
            onClick={() => {
              onChoose(asking);
              setAsking(null);
            }}
          >
            {T.detail.ok}
          </button>
          <button type="button" className="btn btn-sm" onClick={() => setAsking(null)}>
            {T.detail.keep}
          </button>
        </div>
      )}
    </section>
  );
}

/** Where a dropped clip's sound is transcribed: here, in the cloud, or nowhere yet. */
export type SttPlace = "local" | "cloud" | "none";

export function DropZone({
  dragging,
  place,
  onPick,
}: {
  dragging: boolean;
  place: SttPlace;
  onPick: () => void;
}) {
  return (
    <div
      className={`drop-zone${dragging ? " is-over" : ""}`}
      data-testid="drop-zone"
      data-coach="footage"
    >
      <strong>{T.drop.zone}</strong>
      <span className="muted">{T.drop.formats}</span>
      <span className="muted">
        {place === "none" ? (
          <>
            {T.drop.noEngine} <Link to={STT_SETTINGS_PATH}>{T.drop.sttSettings}</Link>
          </>
        ) : place === "local" ? (
          T.drop.local
        ) : (
          T.drop.cloud
        )}
        {T.drop.pictures}
      </span>
      <button type="button" className="btn btn-primary" onClick={onPick}>
        {T.drop.pick}
      </button>
    </div>
  );
}

export function LinkForm({
  busy,
  inShell,
  onFetch,
}: {
  busy: boolean;
  inShell: boolean;
  onFetch: (url: string) => Promise<void>;
}) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [toolMb, setToolMb] = useState<number | null>(null);
  useEffect(() => {
    if (!open || !inShell) return;
    let live = true;
    // The downloader comes on the first link import; say so while it is not there yet.
    linkImportStatus().then(
      (status) =>
        live && setToolMb(status.supported && !status.toolInstalled ? status.toolSizeMb : null),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [open, inShell]);
  if (!open) {
    return (
      <button type="button" className="btn" onClick={() => setOpen(true)}>
        {T.drop.link}
      </button>
    );
  }
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const url = linkImportUrl(text);
    if (!url) {
      setProblem(T.link.bad);
      return;
    }
    setProblem(null);
    void onFetch(url).then(() => setText(""));
  };
  return (
    <form className="link-form" onSubmit={submit}>
      <input
        className="field__input"
        value={text}
        placeholder={T.link.placeholder}
        aria-label={T.drop.link}
        onChange={(event) => setText(event.target.value)}
      />
      <button type="submit" className="btn" disabled={busy}>
        {busy ? T.link.fetching : T.link.fetch}
      </button>
      {problem && (
        <div role="alert" className="form-error">
          {problem}
        </div>
      )}
      <div className="muted">{T.link.owner}</div>
      <div className="muted">
        {T.link.tip}
        {toolMb !== null ? T.link.tool(Math.round(toolMb)) : ""}
      </div>
    </form>
  );
}

export function ClipCard({
  item,
  selected,
  onSelect,
}: {
  item: FootageItem;
  selected: boolean;
  onSelect: () => void;
}) {
  const broken = item.sourceState === "missing" || item.sourceState === "changed";
  const picture = item.visual?.kind === "visual";
  const poster = item.media?.poster;
  return (
    <li
      role="option"
      aria-selected={selected}
      tabIndex={0}
      className={`clip-card${selected ? " is-selected" : ""}${
        item.transcriptStatus === "running" ? " is-transcribing" : ""
      }${broken ? " is-broken" : ""}`}
      data-footage-id={item.id}
      onClick={onSelect}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onSelect();
        }
      }}
    >
      <div className="clip-card__poster">
        {poster && <img src={assetUrl(poster)} alt="" />}
        {broken && (
          <span className="pill tone-red">
            {item.sourceState === "missing" ? T.grid.missing : T.grid.changed}
          </span>
        )}
        {item.beatTag?.text && (
          <span className={`pill tone-${item.beatTag.tone}`}>{item.beatTag.text}</span>
        )}
        <span className="clip-card__duration">{item.duration}</span>
      </div>
      <div className="clip-card__name">{item.name}</div>
      <div className="clip-card__note muted">
        {picture && item.visual?.description ? T.grid.picture(item.visual.description) : item.note}
      </div>
    </li>
  );
}
