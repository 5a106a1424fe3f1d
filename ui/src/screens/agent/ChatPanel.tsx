// The chat panel of a project: the conversation with the agent, the box to type in (Enter sends;
// pictures can be pasted), the approval of a costly step, and beside it a preview, the clip's
// numbered scenes to select, and the project's running jobs.
import { type ClipboardEvent, type KeyboardEvent, useEffect, useState } from "react";
import { useSyncExternalStore } from "react";
import { useSearchParams } from "react-router";
import { useFlow, useFlowHost } from "../../app/flow";
import { assetUrl } from "../../bridge";
import { thAgent } from "../../i18n/thAgent";
import type { ChatRuntime } from "../../agent/runtime";
import type { Readiness } from "../../agent/readiness";
import type { SessionView } from "../../agent/session";
import { stepText } from "../../agent/steps";
import type { ChatEntry } from "../../agent/types";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui";
import "./chat.css";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

const T = thAgent.panel;
const AI_SETTINGS_PATH = "/settings?section=ai";

const EMPTY_VIEW: SessionView = {
  entries: [],
  running: false,
  approval: null,
  selected: [],
  images: [],
};
const noSubscription = () => () => undefined;

function panelClip(project: Project, wanted: string | null): Clip | undefined {
  return (
    project.clips.find((c) => c.id === wanted) ??
    project.clips.find((c) => c.voiceover && !c.board) ??
    project.clips[0]
  );
}

export function ChatPanel({ project }: { project: Project; channel: Channel }) {
  const flow = useFlow();
  const flowHost = useFlowHost();
  const store = useStore();
  const [params] = useSearchParams();
  const clip = panelClip(project, params.get("clip"));
  const [runtime, setRuntime] = useState<ChatRuntime | null>(null);
  const [readiness, setReadiness] = useState<Readiness | null>(null);
  const [draft, setDraft] = useState("");
  const [notice, setNotice] = useState("");

  // One session per open project, loaded after the panel is drawn: the stored conversation
  // loads, selection and pictures start empty; closing the panel ends a running turn.
  useEffect(() => {
    let live = true;
    let started: ChatRuntime | undefined;
    void import("../../agent/runtime").then(({ startChat }) => {
      if (!live) return;
      started = startChat(
        { host: flowHost, operations: flow, voiceover: flow.voiceover },
        store,
        project.id,
        clip?.id,
      );
      setRuntime(started);
      void started.readiness.then((found) => live && setReadiness(found));
    });
    return () => {
      live = false;
      started?.session.dispose();
      setRuntime(null);
    };
    // A new session only for another project.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id]);
  const session = runtime?.session;
  useEffect(() => session?.setClip(clip?.id), [session, clip?.id]);
  const view = useSyncExternalStore(
    session?.subscribe ?? noSubscription,
    session?.getView ?? (() => EMPTY_VIEW),
  );

  const send = () => {
    if (!session || !readiness?.ok || view.running || !draft.trim()) return;
    const text = draft;
    setDraft("");
    void session.send(text);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    send();
  };

  const onPaste = async (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const file = [...event.clipboardData.files].find((f) => f.type.startsWith("image/"));
    if (!file || !runtime) return;
    event.preventDefault();
    setNotice((await runtime.paste(file)) ?? "");
  };

  const scenes = (clip?.voiceover?.scenes ?? []).filter(isJsonRecord);
  const running = Object.values(flow.jobs).filter(
    (job) => job.projectId === project.id && job.status === "running",
  );

  return (
    <div className="screen chat-panel">
      <section className="chat-main" aria-label={T.title}>
        <h2 className="chat-title">{T.title}</h2>
        <ReadinessLine readiness={readiness} />
        <ol className="chat-entries">
          {view.entries.length === 0 ? <li className="chat-empty">{T.empty}</li> : null}
          {view.entries.map((entry) => (
            <EntryView key={entry.id} entry={entry} />
          ))}
        </ol>
        {view.entries.length === 0 && readiness?.ok ? (
          <div className="chat-suggestions">
            {thAgent.suggestions.map((text) => (
              <Button key={text} size="sm" variant="ghost" onClick={() => setDraft(text)}>
                {text}
              </Button>
            ))}
          </div>
        ) : null}
        {view.approval ? (
          <div className="chat-approval" role="group" aria-label={view.approval.step.label}>
            <p>
              <strong>{view.approval.step.label}</strong> · {view.approval.cost}
            </p>
            {view.approval.note ? (
              <p className="chat-approval__note">{view.approval.note}</p>
            ) : null}
            <div className="chat-row">
              <Button onClick={() => session?.answerApproval(false)}>{T.decline}</Button>
              <Button variant="primary" onClick={() => session?.answerApproval(true)}>
                {T.approve}
              </Button>
            </div>
          </div>
        ) : null}
        {view.images.length > 0 ? (
          <ul className="chat-images">
            {view.images.map((image) => (
              <li key={image.id}>
                <img src={assetUrl(image.path)} alt={T.pasted(image.id)} />
                <Button size="sm" variant="ghost" onClick={() => session?.removeImage(image.id)}>
                  {T.removeImage}
                </Button>
              </li>
            ))}
          </ul>
        ) : null}
        {notice ? (
          <p className="chat-notice" role="status">
            {notice}
          </p>
        ) : null}
        <div className="chat-input">
          <textarea
            aria-label={T.placeholder}
            placeholder={T.placeholder}
            value={draft}
            rows={3}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={onKeyDown}
            onPaste={(event) => void onPaste(event)}
          />
          <div className="chat-row">
            {view.running ? (
              <Button onClick={() => session?.stop()}>{T.stop}</Button>
            ) : (
              <Button variant="primary" disabled={!readiness?.ok || !draft.trim()} onClick={send}>
                {T.send}
              </Button>
            )}
            <Button
              variant="ghost"
              disabled={view.running || view.entries.length === 0}
              onClick={() => session?.clear()}
            >
              {T.clear}
            </Button>
          </div>
        </div>
      </section>
      <aside className="chat-side">
        <Preview clip={clip} scenes={scenes} selected={view.selected} />
        {scenes.length > 0 ? (
          <fieldset className="chat-scenes">
            <legend>{T.scenes}</legend>
            {scenes.map((scene, i) => (
              <label key={String(scene.id)} className="chat-scene">
                <input
                  type="checkbox"
                  checked={view.selected.includes(String(scene.id))}
                  onChange={() => session?.toggleScene(String(scene.id))}
                />
                <span className="chat-scene__n">{i + 1}.</span>
                <span className="chat-scene__text">{String(scene.text ?? "")}</span>
              </label>
            ))}
          </fieldset>
        ) : null}
        {running.length > 0 ? (
          <section className="chat-jobs" aria-label={T.jobs}>
            <h3>{T.jobs}</h3>
            {running.map((job) => (
              <div key={job.id} className="chat-job">
                <span>{job.label}</span>
                <div
                  className="chat-job__bar"
                  role="progressbar"
                  aria-valuenow={Math.round(job.pct)}
                >
                  <div style={{ width: `${Math.max(4, Math.min(100, job.pct))}%` }} />
                </div>
              </div>
            ))}
          </section>
        ) : null}
      </aside>
    </div>
  );
}

function ReadinessLine({ readiness }: { readiness: Readiness | null }) {
  const R = thAgent.readiness;
  if (!readiness) return null;
  if (!readiness.ok) {
    return (
      <p className="chat-readiness" role="status">
        {readiness.message}{" "}
        <Button size="sm" variant="ghost" to={AI_SETTINGS_PATH}>
          {R.settingsLink}
        </Button>
      </p>
    );
  }
  if (!readiness.recommend) return null;
  return (
    <p className="chat-readiness" role="status">
      {readiness.recommend.message}{" "}
      <Button size="sm" variant="ghost" to={AI_SETTINGS_PATH}>
        {R.changeModel}
      </Button>
    </p>
  );
}

function EntryView({ entry }: { entry: ChatEntry }) {
  const mine = entry.role === "user";
  return (
    <li className={mine ? "chat-entry chat-entry--user" : "chat-entry chat-entry--assistant"}>
      <span className="chat-entry__who">{mine ? T.you : T.assistant}</span>
      {entry.text ? <p className="chat-entry__text">{entry.text}</p> : null}
      {entry.images?.length ? (
        <p className="chat-entry__meta">{entry.images.map((i) => T.pasted(i.id)).join(", ")}</p>
      ) : null}
      {entry.steps?.length ? (
        <ul className="chat-steps">
          {entry.steps.map((step) => (
            <li key={step.id} className={`chat-step chat-step--${step.status}`}>
              {stepText(step)}
              {step.status === "running" && typeof step.pct === "number"
                ? ` ${Math.round(step.pct)}%`
                : ""}
              {step.detail ? <span className="chat-step__detail"> · {step.detail}</span> : null}
            </li>
          ))}
        </ul>
      ) : null}
      {entry.stopped ? <p className="chat-entry__meta">{thAgent.stopped}</p> : null}
      {entry.error ? (
        <p className="chat-entry__error" role="alert">
          {entry.error}
        </p>
      ) : null}
    </li>
  );
}

function Preview({
  clip,
  scenes,
  selected,
}: {
  clip: Clip | undefined;
  scenes: readonly JsonRecord[];
  selected: readonly string[];
}) {
  const render = Object.values(clip?.renders ?? {}).find((r) => r?.outPath);
  if (render) {
    return (
      <video
        className="chat-preview"
        src={assetUrl(render.outPath)}
        controls
        aria-label={T.preview}
      />
    );
  }
  const scene = scenes.find((s) => selected.includes(String(s.id))) ?? scenes[0];
  const visual = scene && isJsonRecord(scene.visual) ? scene.visual : undefined;
  const path = typeof visual?.path === "string" ? visual.path : "";
  if (!path) return null;
  return visual?.kind === "image" ? (
    <img className="chat-preview" src={assetUrl(path)} alt={T.preview} />
  ) : (
    <video className="chat-preview" src={assetUrl(path)} muted aria-label={T.preview} />
  );
}

export default ChatPanel;
