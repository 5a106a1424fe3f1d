// The footage step's panel of one clip: its player, credit, proxy, transcript and kind.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { assetUrl } from "../../bridge/assets";
import { openInSystemBrowser } from "../../bridge/opener";
import { useFlow } from "../../app/flow";
import { builtOnFootage, clipsUsingFootage } from "../../flow/footage";
import type { Job } from "../../flow/tracker";
import { transcriptModelLabel } from "../../flow/transcription";
import { thBoard } from "../../i18n/thBoard";
import { type DisplayError, toDisplayError } from "../../lib/errors/display";
import {
  playablePath,
  projectProxies,
  proxyQueue,
  proxySummary,
  type ProxyEntry,
} from "../../lib/preview/proxyQueue";
import type { Channel, FootageItem, Project } from "../../lib/project/types";
import { ErrorBox, JobProgressRow } from "../shared/StatusWidgets";
import { promptNeedsRetranscribe } from "../../lib/review/vocabulary";
import { clockOf, FOOTAGE_TEXTS as T } from "./footageRules";
import { StabilizeGroup } from "./StabilizeGroup";
import { type StabilizeState } from "./stabilizer";
import { limitField } from "../../lib/thai/graphemes";

function useProxy(folder: string | null, item: FootageItem, inShell: boolean) {
  const queue = inShell ? proxyQueue() : null;
  const snapshot = useSyncExternalStore(queue ? queue.subscribe : noSubscribe, () =>
    queue && folder ? queue.snapshot(folder) : NO_PROXIES,
  );
  useEffect(() => {
    if (folder) projectProxies(folder, [item], inShell);
  }, [folder, item.media?.hash, inShell]);
  return snapshot[item.media?.hash ?? ""] as ProxyEntry | undefined;
}
const noSubscribe = () => () => undefined;
const NO_PROXIES: Readonly<Record<string, ProxyEntry>> = Object.freeze({});

/**
 * A failed transcription as the panel shows it: besides trying again, the way to the speech
 * settings (another engine, a key, the local model) when the failure names no better place.
 */
function transcriptFailure(lastJob: Job | undefined, item: FootageItem): DisplayError {
  const shown = toDisplayError(
    lastJob?.status === "error" && lastJob.error
      ? lastJob.error
      : { code: "error", message: item.transcriptError || T.detail.failed },
  );
  if (!shown.link) shown.link = { to: "/settings?section=stt", label: T.detail.sttSettings };
  return shown;
}

export function ClipPanel({
  project,
  item,
  folder,
  inShell,
  paused,
  channel,
  jobs,
  removeBlocked,
  onRemove,
  flash,
  stabilize,
}: {
  project: Project;
  item: FootageItem;
  folder: string | null;
  inShell: boolean;
  paused: boolean;
  channel: Channel;
  jobs: Job[];
  removeBlocked: string | null;
  onRemove: (item: FootageItem) => Promise<void>;
  flash: (text: string) => void;
  stabilize: StabilizeState;
}) {
  const flow = useFlow();
  const [confirm, setConfirm] = useState<"ask" | "refused" | null>(null);
  const proxy = useProxy(folder, item, inShell);
  const hasMedia = !!item.media?.hash;
  const play = hasMedia ? playablePath(proxy, item.media.path) : null;
  const job = jobs.find(
    (entry) =>
      entry.kind === "transcribe" && entry.target === item.id && entry.status === "running",
  );
  const lastFailed = jobs
    .filter((entry) => entry.kind === "transcribe" && entry.target === item.id)
    .sort((a, b) => b.startedAt - a.startedAt)[0];
  const usedBy = confirm ? clipsUsingFootage(project, item.id) : [];
  const built = confirm ? builtOnFootage(project, item.id) : { stories: 0, highlights: 0 };
  const broken = item.sourceState === "missing" || item.sourceState === "changed";
  const audio = hasMedia && item.media.hasAudio;
  const channelEngine = channel.sttEngine;

  return (
    <aside className="clip-panel" aria-label={item.name}>
      <div className="clip-panel__head">
        <h3>{item.name}</h3>
        {item.beatTag?.text && (
          <span className={`pill tone-${item.beatTag.tone}`}>{item.beatTag.text}</span>
        )}
        <button
          type="button"
          className="btn btn-sm btn-danger"
          disabled={removeBlocked !== null}
          title={removeBlocked ?? undefined}
          onClick={() =>
            setConfirm(clipsUsingFootage(project, item.id).length > 0 ? "refused" : "ask")
          }
        >
          {T.detail.remove}
        </button>
      </div>
      <CreditLine credit={item.credit} />
      {confirm === "refused" && (
        <div className="footage-confirm" role="alertdialog" aria-label={T.detail.remove}>
          <span>{T.detail.inUse(usedBy.map((title) => `"${title}"`).join(", "))}</span>
          <button type="button" className="btn btn-sm" onClick={() => setConfirm(null)}>
            {T.detail.ok}
          </button>
        </div>
      )}
      {confirm === "ask" && (
        <div className="footage-confirm" role="alertdialog" aria-label={T.detail.remove}>
          <span>
            {[
              T.detail.removeAsk,
              ...(built.stories > 0 ? [T.detail.storiesGo(built.stories)] : []),
              ...(built.highlights > 0 ? [T.detail.highlightsGo(built.highlights)] : []),
            ].join(" · ")}
            {T.detail.sourceKept}
          </span>
          <button
            type="button"
            className="btn btn-sm btn-danger"
            onClick={() => {
              setConfirm(null);
              void onRemove(item);
            }}
          >
            {T.detail.remove}
          </button>
          <button type="button" className="btn btn-sm" onClick={() => setConfirm(null)}>
            {T.detail.keep}
          </button>
        </div>
      )}

      {broken && (
        <ErrorBox
          error={{
            code: "not_found",
            message: item.sourceState === "missing" ? T.detail.missing : T.detail.changed,
            hint: T.detail.relinkHint,
          }}
          onRetry={() => void flow.relink(project.id, item.id)}
        />
      )}

      {play && !broken && (
        <FootagePlayer
          src={assetUrl(play.path)}
          poster={item.media.poster ? assetUrl(item.media.poster) : undefined}
        />
      )}
      {hasMedia && inShell && folder && (
        <ProxyLine
          entry={proxy}
          original={play?.original ?? true}
          onCancel={() => proxyQueue().cancel(folder, item.media.hash)}
          onRetry={() => proxyQueue().retry(folder, item.media.hash)}
        />
      )}
      {hasMedia && (item.media.filmstrip?.length ?? 0) > 0 && (
        <div className="clip-panel__strip">
          {item.media.filmstrip!.slice(0, 6).map((frame) => (
            <img key={frame} src={assetUrl(frame)} alt="" />
          ))}
        </div>
      )}
      {hasMedia && (
        <div className="muted clip-panel__facts">
          {T.detail.size(item.media.width, item.media.height, clockOf(item.media.durationSec))}{" "}
          {item.media.path}
        </div>
      )}

      {audio && (
        <div className="clip-panel__engine">
          <label className="field">
            <span className="field__label">{T.detail.engine}</span>
            <select
              value={item.sttEngine ?? "auto"}
              onChange={(event) => void flow.setClipEngine(project.id, item.id, event.target.value)}
            >
              <option value="auto">
                {channelEngine ? T.detail.engineChannel : T.detail.engineApp}
                {channelEngine === "elevenlabs"
                  ? T.detail.effectiveCloud
                  : channelEngine === "whisper"
                    ? T.detail.effectiveLocal
                    : ""}
              </option>
              <option value="elevenlabs">{T.detail.engineCloud}</option>
              <option value="whisper">{T.detail.engineLocal}</option>
            </select>
          </label>
          {(item.transcriptStatus === "done" || item.transcriptStatus === "error") && (
            <button
              type="button"
              className="btn btn-sm"
              onClick={() => {
                void flow.retranscribe(project.id, item.id);
                flash(T.detail.retranscribed);
              }}
            >
              {T.detail.retranscribe}
            </button>
          )}
          {item.transcriptModel && (
            <span className="muted">{T.detail.by(transcriptModelLabel(item.transcriptModel))}</span>
          )}
          {promptNeedsRetranscribe(item, channel) && (
            <span className="tone-amber">{T.stale.item}</span>
          )}
        </div>
      )}

      {hasMedia && (
        <StabilizeGroup project={project} channel={channel} item={item} state={stabilize} />
      )}
      {hasMedia && <ClipKind project={project} item={item} />}

      <TranscriptState
        item={item}
        job={job}
        lastJob={lastFailed}
        paused={paused}
        onSkip={() => void flow.skipTranscription(project.id, item.id)}
        onRequeue={() => void flow.requeue(project.id, item.id)}
      />
    </aside>
  );
}

/**
 * The clip's player. When its file changes (a preview copy arriving) it goes on from the same
 * moment, playing if it played.
 */
export function FootagePlayer({ src, poster }: { src: string; poster: string | undefined }) {
  const video = useRef<HTMLVideoElement | null>(null);
  const resume = useRef<{ src: string; at: number; playing: boolean } | null>(null);
  const shown = useRef(src);
  if (shown.current !== src) {
    const element = video.current;
    resume.current = element
      ? { src, at: element.currentTime, playing: !element.paused && !element.ended }
      : null;
    shown.current = src;
  }
  return (
    <video
      ref={video}
      className="footage-player"
      data-testid="footage-player"
      controls
      preload="metadata"
      src={src}
      poster={poster}
      onLoadedMetadata={(event) => {
        const wanted = resume.current;
        if (!wanted || wanted.src !== src) return;
        resume.current = null;
        const element = event.currentTarget;
        element.currentTime = Math.min(wanted.at, element.duration || wanted.at);
        if (wanted.playing) void element.play().catch(() => undefined);
      }}
    />
  );
}

/** "ภาพ: <name> · <source>" of stock footage, each part opening its page. */
export function CreditLine({ credit }: { credit: unknown }) {
  if (typeof credit !== "object" || credit === null) return null;
  const { name, url, source, pageUrl } = credit as Record<string, unknown>;
  if (typeof name !== "string" || name.trim() === "") return null;
  const part = (text: string, link: unknown) =>
    typeof link === "string" && /^https:\/\//.test(link) ? (
      <button type="button" className="link-button" onClick={() => void openInSystemBrowser(link)}>
        {text}
      </button>
    ) : (
      <span>{text}</span>
    );
  return (
    <div className="muted clip-panel__credit">
      {T.detail.creditPrefix}
      {part(name, url)}
      {typeof source === "string" && source !== "" && (
        <>
          {" · "}
          {part(source, pageUrl)}
        </>
      )}
    </div>
  );
}

/**
 * Where the player's file stands: the players' own status line (copies being made, or playing
 * the original), a cancel while building, and after a failure or a cancel what plays instead.
 */
export function ProxyLine({
  entry,
  original,
  onCancel,
  onRetry,
}: {
  entry: ProxyEntry | undefined;
  original: boolean;
  onCancel: () => void;
  onRetry: () => void;
}) {
  if (!entry) return null;
  const P = thBoard.player;
  const building = entry.status === "building" ? proxySummary({ one: entry }) : null;
  return (
    <div className="proxy-line muted">
      {building && (
        <div role="status">
          <span>{P.proxyBuilding(building.done, building.total, building.pct)}</span>
          <span className="proxy-line__bar">
            <span style={{ width: `${Math.max(3, building.pct)}%` }} />
          </span>{" "}
          <button type="button" className="btn btn-sm" onClick={onCancel}>
            {T.detail.proxyCancel}
          </button>
        </div>
      )}
      {entry.status === "cancelled" && original && T.detail.proxyCancelled}
      {entry.status === "error" && (
        <>
          {original ? T.detail.proxyOriginal : T.detail.proxyLow}
          {entry.error}{" "}
          <button type="button" className="btn btn-sm" onClick={onRetry}>
            {T.detail.proxyRetry}
          </button>
        </>
      )}
      {original && entry.status === "building" && (
        <div title={P.fromOriginalTip}>{P.fromOriginal}</div>
      )}
    </div>
  );
}

export function TranscriptState({
  item,
  job,
  lastJob,
  paused,
  onSkip,
  onRequeue,
}: {
  item: FootageItem;
  job: Job | undefined;
  lastJob: Job | undefined;
  paused: boolean;
  onSkip: () => void;
  onRequeue: () => void;
}) {
  switch (item.transcriptStatus) {
    case "running":
      return job ? (
        <JobProgressRow job={job} label={T.detail.transcribing} onCancel={onSkip} />
      ) : (
        <div className="muted">{T.detail.transcribing}</div>
      );
    case "queued":
      return (
        <div className="transcript-state">
          <span>{paused ? T.detail.queuedPaused : T.detail.queued}</span>
          <button type="button" className="btn btn-sm" onClick={onSkip}>
            {T.detail.skip}
          </button>
        </div>
      );
    case "paused":
      return (
        <div className="transcript-state">
          <span>{T.detail.notTranscribed}</span>
          <button type="button" className="btn btn-sm" onClick={onRequeue}>
            {T.detail.transcribe}
          </button>
        </div>
      );
    case "error":
      return <ErrorBox error={transcriptFailure(lastJob, item)} onRetry={onRequeue} />;
    case "no-audio":
      return <div className="muted">{T.detail.noAudio}</div>;
    default:
      return (
        <div className="transcript">
          <p className="muted">{item.summary || T.detail.noSummary}</p>
          <ol className="transcript__lines" title={T.detail.fillerTip}>
            {(item.transcript ?? []).map((line, index) => (
              <li key={index}>
                <span className="transcript__time">{line.t}</span>{" "}
                {line.parts.map((part, at) =>
                  part.filler ? <s key={at}>{part.text}</s> : <span key={at}>{part.text}</span>,
                )}
              </li>
            ))}
          </ol>
        </div>
      );
  }
}

export function ClipKind({ project, item }: { project: Project; item: FootageItem }) {
  const flow = useFlow();
  const visual = item.visual;
  const [text, setText] = useState(visual?.description ?? "");
  useEffect(() => setText(visual?.description ?? ""), [visual?.description]);
  if (!visual) return null;
  const picture = visual.kind === "visual";
  const save = () => {
    if (text !== (visual.description ?? "")) {
      void flow.setClipVisual(project.id, item.id, { description: text });
    }
  };
  return (
    <div className="clip-kind">
      <div className="clip-panel__engine">
        <span className={`pill ${picture ? "tone-purple" : "tone-cyan"}`}>
          {picture ? T.kind.picture : T.kind.speech}
        </span>
        <span className="muted">{T.kind.facts(visual.speechSec ?? 0, visual.words ?? 0)}</span>
        <label className="field">
          <span className="field__label">{T.kind.use}</span>
          <select
            value={visual.kindByUser ? visual.kind : "auto"}
            onChange={(event) =>
              void flow.setClipVisual(project.id, item.id, {
                kind: event.target.value as "auto" | "speech" | "visual",
              })
            }
          >
            <option value="auto">
              {T.kind.auto(picture ? T.kind.asPicture : T.kind.asSpeech)}
            </option>
            <option value="speech">{T.kind.asSpeech}</option>
            <option value="visual">{T.kind.asPicture}</option>
          </select>
        </label>
      </div>
      {picture && (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            save();
          }}
        >
          <input
            className="field__input"
            aria-label={T.kind.describe}
            placeholder={T.kind.describePlaceholder}
            value={text}
            onChange={(event) => setText(limitField(text, event.target, 140))}
            onBlur={save}
          />
          <div className="muted">
            {T.kind.sources[visual.source ?? "none"]}
            {visual.shot ? ` · ${visual.shot}` : ""}
            {visual.tags?.length ? ` · ${visual.tags.join(", ")}` : ""}
            {visual.best ? ` · ${T.kind.best(visual.best.start, visual.best.end)}` : ""}
          </div>
        </form>
      )}
    </div>
  );
}
