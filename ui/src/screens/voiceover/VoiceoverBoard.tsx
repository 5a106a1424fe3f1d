// The voice-over storyboard: the clip's narration scenes with their voice and picture, the main
// button that makes whatever is missing, the paste panel of pasted-script projects, the jobs of the
// clip, and the whole-clip preview.
import { useEffect, useMemo, useRef, useState } from "react";
import { Link, useNavigate } from "react-router";
import { useFlow, type Job } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { normalizeError, type PageError } from "../../bridge/errors";
import type { VoiceConfig } from "../../flow/voiceover";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { effectiveSettings } from "../../lib/ai/effective";
import { geminiCostBaht, speedValue, voiceCacheKey } from "../../lib/dub/voices";
import { boardTimings } from "../../lib/edl/voiceover";
import type { Channel, Project, Ratio } from "../../lib/project/types";
import { useProjectStore } from "../../store";
import { Button, DropdownMenu } from "../../ui";
import { ErrorBox, JobProgressRow } from "../shared/StatusWidgets";
import { VoiceoverPreview } from "../preview/VoiceoverPreview";
import { musicTrackName } from "../board/Timeline";
import {
  addScene,
  clock,
  completeness,
  deleteScene,
  duplicateScene,
  mainLabel,
  mainTitle,
  moveScene,
  sceneNeedsVoice,
  toggleSelection,
  voiceEstimate,
} from "./boardRules";
import { PastePanel } from "./PastePanel";
import "./voiceover.css";

type Rec = Record<string, unknown>;
const isRecord = (v: unknown): v is Rec => typeof v === "object" && v !== null && !Array.isArray(v);

const PROVIDERS: Record<string, string> = { elevenlabs: "ElevenLabs", gemini: "Gemini" };
const BUSY_KINDS = new Set(["storyboard", "voice", "visuals", "oneclick", "render"]);

function useVoiceConfig(projectId: string, clipId: string | undefined, reload: string) {
  const flow = useFlow();
  const [state, setState] = useState<{
    config: VoiceConfig | null;
    error: PageError | null;
    loading: boolean;
  }>({
    config: null,
    error: null,
    loading: true,
  });
  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, loading: true }));
    flow.voiceover.voiceConfig(projectId, clipId).then(
      (config) => live && setState({ config, error: null, loading: false }),
      (error) => live && setState({ config: null, error: normalizeError(error), loading: false }),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, clipId, reload]);
  return state;
}

export function VoiceoverBoard(props: {
  project: Project;
  channel: Channel;
  clipId: string | null;
}) {
  const { project, channel } = props;
  const clip =
    project.clips.find((c) => c.id === props.clipId && c.voiceover) ??
    project.clips.find((c) => c.voiceover && !c.voiceover.beatCut);
  const flow = useFlow();
  const navigate = useNavigate();
  const store = useProjectStore();
  const [notice, setNotice] = useState<string | null>(null);
  const [failure, setFailure] = useState<PageError | null>(null);
  const [preview, setPreview] = useState(true);
  const [play, setPlay] = useState<{ n: number } | null>(null);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [last, setLast] = useState<{ id: string; on: boolean } | null>(null);
  const focusRef = useRef<string | null>(null);
  const voiceReload = JSON.stringify([channel.voice, project.override]);
  const voice = useVoiceConfig(project.id, clip?.id, voiceReload);
  const keyOf = useMemo(() => {
    const config = voice.config;
    if (!config) return null;
    return (text: string) =>
      voiceCacheKey(config.provider, config.voiceId, {
        ...(config.model ? { model: config.model } : {}),
        ...(config.style ? { style: config.style } : {}),
        speed: config.speed,
        text,
      });
  }, [voice.config]);

  const jobs = Object.values(flow.jobs).filter(
    (j) =>
      j.projectId === project.id && (j.target === clip?.id || j.target?.startsWith(`${clip?.id}:`)),
  );
  const running = jobs.filter((j) => j.status === "running");
  const busy = running.some((j) => BUSY_KINDS.has(j.kind));
  const scenes = useMemo(() => (clip?.voiceover?.scenes ?? []).filter(isRecord) as Rec[], [clip]);

  useEffect(() => {
    const id = focusRef.current;
    if (!id) return;
    focusRef.current = null;
    document.querySelector<HTMLTextAreaElement>(`[data-scene-text="${CSS.escape(id)}"]`)?.focus();
  });

  const run = (work: () => Promise<unknown>) => {
    setFailure(null);
    void work().catch((error) => setFailure(normalizeError(error)));
  };

  const setScenes = (next: Rec[], label: string) => {
    if (!clip) return;
    store.updateProject(
      project.id,
      (p) => ({
        ...p,
        clips: p.clips.map((c) =>
          c.id === clip.id && c.voiceover
            ? { ...c, voiceover: { ...c.voiceover, scenes: next } }
            : c,
        ),
      }),
      { history: true, label, toast: true },
    );
    setNotice(label);
  };

  const setScene = (id: string, change: Partial<Rec>, key?: string) => {
    if (!clip) return;
    store.updateProject(
      project.id,
      (p) => ({
        ...p,
        clips: p.clips.map((c) =>
          c.id === clip.id && c.voiceover
            ? {
                ...c,
                voiceover: {
                  ...c.voiceover,
                  scenes: c.voiceover.scenes.map((s) =>
                    isRecord(s) && s.id === id ? { ...s, ...change } : s,
                  ),
                },
              }
            : c,
        ),
      }),
      key ? { key } : {},
    );
  };

  const hasScript = project.script.some((line) => line.text.trim());
  const pasted = project.startMode === "pasted-script";
  const header = clip ? `${T.header} · ${clip.title}` : T.header;

  if (!clip || scenes.length === 0) {
    const planning = running.find((j) => j.kind === "storyboard");
    return (
      <div className="vo-board">
        <h2>{header}</h2>
        {pasted && (
          <PastePanel project={project} channel={channel} clip={clip} voice={voice} busy={busy} />
        )}
        {planning ? (
          <p role="status">{T.planning}</p>
        ) : (
          !pasted && (
            <div className="card vo-board__empty">
              <p>{T.noCamera}</p>
              {hasScript ? (
                <Button
                  variant="primary"
                  onClick={() =>
                    run(async () => {
                      const id = await flow.voiceover.plan(project.id, clip?.id);
                      setNotice(T.planned);
                      navigate(
                        projectStepPath(
                          project.id,
                          "storyboard",
                          `?clip=${encodeURIComponent(id)}`,
                        ),
                      );
                    })
                  }
                >
                  {T.planAi}
                </Button>
              ) : (
                <Button onClick={() => navigate(projectStepPath(project.id, "script"))}>
                  {T.writeFirst}
                </Button>
              )}
            </div>
          )
        )}
        {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
        <JobList jobs={jobs} onCancel={flow.cancel} onDismiss={flow.dismiss} />
      </div>
    );
  }

  const settings = effectiveSettings(channel, project, clip);
  const speed = speedValue(settings.voiceSpeed.value);
  const timings = boardTimings(clip.voiceover!, speed);
  const total = timings.at(-1)?.end ?? 0;
  const done = completeness(scenes, keyOf);
  const estimate = voiceEstimate(scenes, keyOf, speed);
  const ratio: Ratio = clip.ratios[0] ?? project.brief.ratio;
  const musicName = musicTrackName(channel, clip);
  const ids = scenes.map((s) => String(s.id));
  const chosenIds = ids.filter((id) => chosen.has(id));
  const makeMissing = () => run(() => flow.voiceover.makeAll(project.id, clip.id));

  return (
    <div className="vo-board">
      <div className="vo-board__head">
        <h2>{header}</h2>
        <div className="vo-board__actions">
          <Button
            onClick={() =>
              run(async () => {
                const id = await flow.voiceover.addClip(project.id);
                navigate(
                  projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(id)}`),
                );
              })
            }
          >
            {T.newClip}
          </Button>
          <Button
            onClick={() => {
              setPreview(true);
              setPlay((p) => ({ n: (p?.n ?? 0) + 1 }));
            }}
          >
            {T.playAll}
          </Button>
          <Button
            variant="primary"
            disabled={busy}
            onClick={() =>
              navigate(
                projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`),
              )
            }
          >
            {T.next}
          </Button>
        </div>
      </div>
      <p className="vo-board__summary">
        {T.summary(scenes.length, clock(total))}
        {voice.config ? T.voiceName(voice.config.voiceId) : ""}
      </p>
      {voice.config && estimate.lines > 0 && (
        <p className="vo-board__estimate">
          {T.estimate(
            PROVIDERS[voice.config.provider] ?? voice.config.provider,
            estimate.lines,
            estimate.sec.toFixed(1),
            estimate.chars,
          )}
          {voice.config.provider === "gemini"
            ? T.geminiCost(geminiCostBaht(estimate.chars).toFixed(2))
            : T.elevenCredit}
        </p>
      )}
      {voice.error && (
        <div role="alert" className="vo-board__voice-error">
          <strong>{voice.error.message}</strong>
          <p>{T.voiceBanner}</p>
          <Link to={`/channel/${channel.id}/style?section=sound&card=voice`}>
            {T.voiceSettings}
          </Link>
        </div>
      )}
      {clip.voiceover?.fromFootage && !clip.voiceover.beatCut && (
        <label className="vo-board__ambience">
          <input
            type="checkbox"
            checked={(clip.voiceover.ambience ?? 0) > 0}
            onChange={(e) =>
              void flow.voiceover.setAmbience(project.id, clip.id, e.target.checked ? 0.15 : 0)
            }
          />
          {T.ambience}
        </label>
      )}
      <div className="vo-board__main">
        <Button
          variant="primary"
          disabled={busy || !voice.config || done.noVoice + done.noPicture === 0}
          title={mainTitle(done)}
          onClick={makeMissing}
        >
          {mainLabel(done)}
        </Button>
        <DropdownMenu
          label={T.more}
          buttonClassName="btn btn-secondary"
          items={[
            {
              id: "voice",
              label: T.voiceMissing,
              disabled: busy,
              onSelect: () => run(() => flow.voiceover.synthesize(project.id, clip.id)),
            },
            {
              id: "pictures",
              label: T.picturesMissing,
              disabled: busy,
              onSelect: () => run(() => flow.voiceover.visuals(project.id, clip.id)),
            },
            ...(hasScript
              ? [
                  {
                    id: "replan",
                    label: T.replan,
                    disabled: busy,
                    onSelect: () => run(() => flow.voiceover.plan(project.id, clip.id)),
                  },
                ]
              : []),
          ]}
        />
      </div>
      <JobList jobs={jobs} onCancel={flow.cancel} onDismiss={flow.dismiss} />
      {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
      {notice && (
        <p role="status" className="vo-board__notice">
          {notice}
        </p>
      )}
      {(clip.voiceover?.warnings ?? []).map((w) => (
        <p key={w} className="vo-board__warning">
          {w}
        </p>
      ))}
      {chosenIds.length > 0 && (
        <div className="vo-board__selection" role="toolbar">
          <span>{T.selected(chosenIds.length)}</span>
          <Button size="sm" onClick={() => setChosen(new Set(ids))}>
            {T.selectAll}
          </Button>
          <Button
            size="sm"
            disabled={busy}
            onClick={() => {
              const usable = chosenIds.filter((id) => {
                const s = scenes.find((x) => x.id === id)!;
                return (
                  (typeof s.query === "string" && s.query.trim()) ||
                  (typeof s.text === "string" && s.text.trim()) ||
                  s.visualHint === "own"
                );
              });
              const skipped = chosenIds.length - usable.length;
              if (skipped > 0) setNotice(T.skipped(skipped));
              if (usable.length > 0) run(() => flow.voiceover.visuals(project.id, clip.id, usable));
            }}
          >
            {T.newPicture}
          </Button>
          <Button size="sm" onClick={() => setChosen(new Set())}>
            {T.clearSelection}
          </Button>
        </div>
      )}
      <div className="vo-board__body">
        <ol className="vo-board__scenes">
          {scenes.map((scene, i) => {
            const id = String(scene.id);
            const t = timings[i];
            const text = typeof scene.text === "string" ? scene.text : "";
            const visual = isRecord(scene.visual) ? scene.visual : undefined;
            const voiceRec = isRecord(scene.voice) ? scene.voice : undefined;
            const needs = sceneNeedsVoice(scene, keyOf);
            const stale = needs && !!voiceRec;
            return (
              <li key={id} className="vo-scene card" data-scene={id}>
                <div className="vo-scene__head">
                  <input
                    type="checkbox"
                    aria-label={T.choose}
                    checked={chosen.has(id)}
                    onChange={() => undefined}
                    onClick={(e) => {
                      const next = toggleSelection(ids, chosen, last, id, e.shiftKey);
                      setChosen(next.chosen);
                      setLast(next.last);
                    }}
                  />
                  <strong title={i === 0 ? T.firstScene : undefined}>
                    {T.scene(i + 1, String(scene.beat ?? ""))}
                    {t ? ` · ${clock(t.start)}–${clock(t.end)}` : ""}
                  </strong>
                  <span className="vo-scene__tools">
                    <Button
                      size="sm"
                      disabled={busy || i === 0}
                      onClick={() => setScenes(moveScene(scenes, i, -1), T.movedUp(i + 1))}
                    >
                      {T.moveUp}
                    </Button>
                    <Button
                      size="sm"
                      disabled={busy || i === scenes.length - 1}
                      onClick={() => setScenes(moveScene(scenes, i, 1), T.movedDown(i + 1))}
                    >
                      {T.moveDown}
                    </Button>
                    <Button
                      size="sm"
                      disabled={busy}
                      onClick={() => {
                        const added = addScene(scenes, i);
                        focusRef.current = String(added.scenes[added.at]!.id);
                        setScenes(added.scenes, T.added(added.at + 1));
                      }}
                    >
                      {T.addAfter}
                    </Button>
                    <Button
                      size="sm"
                      disabled={busy}
                      onClick={() => setScenes(duplicateScene(scenes, i), T.duplicated(i + 1))}
                    >
                      {T.duplicate}
                    </Button>
                    <Button
                      size="sm"
                      disabled={busy || scenes.length < 2}
                      onClick={() => {
                        const next = deleteScene(scenes, i);
                        focusRef.current = String((next[i] ?? next[i - 1])?.id ?? "");
                        setScenes(next, T.removed(i + 1));
                      }}
                    >
                      {T.remove}
                    </Button>
                  </span>
                </div>
                {!text.trim() && !visual && !(Number(scene.holdSec) > 0) && (
                  <p className="vo-scene__hint">{T.typeText}</p>
                )}
                <textarea
                  data-scene-text={id}
                  aria-label={T.scene(i + 1, String(scene.beat ?? ""))}
                  value={text}
                  placeholder={
                    scene.selfVoice === true ? T.placeholderSelf : T.placeholderDirections
                  }
                  onChange={(e) =>
                    setScene(id, { text: e.target.value }, `vo-text:${clip.id}:${id}`)
                  }
                />
                <div className="vo-scene__voice">
                  {scene.selfVoice === true ? (
                    <span>{T.selfSound((t ? t.end - t.start : 0).toFixed(1))}</span>
                  ) : (
                    <>
                      {voiceRec && typeof voiceRec.durationSec === "number" && (
                        <span>{T.voiceLength(voiceRec.durationSec.toFixed(1))}</span>
                      )}
                      {needs && (
                        <span className="vo-scene__stale">
                          {stale ? T.textChanged : T.noVoiceYet}
                        </span>
                      )}
                      <Button
                        size="sm"
                        disabled={busy || !voice.config || !text.trim()}
                        onClick={() =>
                          run(() => flow.voiceover.synthesize(project.id, clip.id, [id], !needs))
                        }
                      >
                        {voiceRec ? T.remakeVoice : T.makeVoice}
                      </Button>
                    </>
                  )}
                  <label>
                    <input
                      type="checkbox"
                      checked={scene.subtitles !== false}
                      onChange={(e) => setScene(id, { subtitles: e.target.checked })}
                    />
                    {T.subtitles}
                  </label>
                </div>
                <div className="vo-scene__picture">
                  {visual ? (
                    <span>
                      {String(visual.label ?? "")}
                      {T.sources[String(visual.source)]
                        ? ` · ${T.sources[String(visual.source)]}`
                        : ""}
                    </span>
                  ) : (
                    <span title={T.noPictureTitle}>{T.noPicture}</span>
                  )}
                  <Button
                    size="sm"
                    disabled={busy}
                    onClick={() => run(() => flow.voiceover.visuals(project.id, clip.id, [id]))}
                  >
                    {visual ? T.newPicture : T.findPicture}
                  </Button>
                  {visual && (
                    <Button
                      size="sm"
                      disabled={busy}
                      onClick={() => setScene(id, { visual: undefined }, undefined)}
                    >
                      {T.removePicture}
                    </Button>
                  )}
                  {typeof scene.query === "string" && scene.query && (
                    <span className="muted">{T.query(scene.query)}</span>
                  )}
                </div>
              </li>
            );
          })}
        </ol>
        <Button
          disabled={busy}
          onClick={() => {
            const added = addScene(scenes);
            focusRef.current = String(added.scenes[added.at]!.id);
            setScenes(added.scenes, T.added(added.at + 1));
          }}
        >
          {T.addScene}
        </Button>
        {preview && (
          <aside className="vo-board__preview">
            {musicName && (
              <p>
                {T.musicLine(musicName)}
                <Link
                  to={projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`)}
                >
                  {T.changeMusic}
                </Link>
              </p>
            )}
            <VoiceoverPreview
              project={project}
              channel={channel}
              clip={clip}
              ratio={ratio}
              play={play}
            />
            <Button size="sm" onClick={() => setPreview(false)}>
              {T.hidePreview}
            </Button>
          </aside>
        )}
      </div>
    </div>
  );
}

export function JobList({
  jobs,
  onCancel,
  onDismiss,
}: {
  jobs: readonly Job[];
  onCancel(id: string): void;
  onDismiss(id: string): void;
}) {
  return (
    <div className="vo-board__jobs">
      {jobs.map((job) =>
        job.status === "running" ? (
          <JobProgressRow key={job.id} job={job} onCancel={() => onCancel(job.id)} />
        ) : job.status === "error" && job.error ? (
          <ErrorBox key={job.id} error={job.error} onDismiss={() => onDismiss(job.id)} />
        ) : job.message ? (
          <p key={job.id} role="status" className="vo-board__done" data-job-kind={job.kind}>
            {job.label}: {job.message}
          </p>
        ) : null,
      )}
    </div>
  );
}
