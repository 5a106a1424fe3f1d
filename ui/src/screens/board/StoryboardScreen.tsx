// The storyboard step: each clip of the project reviewed scene by scene before finishing. The
// scene list (or the word editor), the preview of the scene or the whole clip, the settings of
// the selected scene, and the timeline along the bottom. Scene moves, deletions and restores go
// through the cut tools, so the clip is re-planned and each is one step of the project's history.
import {
  type KeyboardEvent,
  type ReactNode,
  Suspense,
  useEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate, useSearchParams } from "react-router";
import { assetUrl } from "../../bridge/assets";
import { projectStepPath } from "../../app/paths";
import { stepLabel } from "../../app/steps";
import { thBoard } from "../../i18n/thBoard";
import { planSpeech } from "../../lib/board/speech";
import { clockSeconds } from "../../lib/board/timeline";
import { clipBrollEntries, type BrollEntry } from "../../lib/broll/layers";
import { bubbleOfSlot } from "../preview/bubble";
import { moveScene, removeScene, restoreScene } from "../../lib/cut/edits";
import type { CutRange, PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip, DisplayScene, Project, Ratio } from "../../lib/project/types";
import type { PlaybackRange } from "../../lib/players/rangePlayer";
import { useStore } from "../../store";
import { Button, DropdownMenu, Pill } from "../../ui";
import { ScenePlayer, type PlayerBroll, type PlayerRequest } from "../preview/ScenePlayer";
import { latestJob, useBoardFlow } from "./flowAccess";
import { Timeline } from "./Timeline";
import { useCutTools } from "./useCutTools";
import { WordEditor } from "./WordEditor";
import { SceneLines } from "./SceneLines";
import { timelineZooms, ZoomSection, zoomPickOf } from "./ZoomSection";
import { focusScene } from "./focusScene";
import { rememberWord } from "../../lib/board/sceneLines";
import { BrollSlots, slotDefaults } from "./BrollSlots";
import { channelBrollLook, sceneHasSpeech } from "../../lib/visuals/slots";
import { SceneCards } from "./SceneCards";
import { SceneAnimation } from "./SceneAnimation";
import { useProxies } from "./useProxies";
import { ScenePreview } from "../preview/usePreviewServices";
import { useSceneAdder } from "./AddSceneDialog";
import { ClipSettingsBox, ClipTools } from "./ClipTools";
import { ElapsedTime, ErrorBox } from "../shared/StatusWidgets";
import { toDisplayError } from "../../lib/errors/display";
import { channelContext } from "../../lib/ai/context";
import { effectiveSettings } from "../../lib/ai/effective";
import { styleTheme } from "../../lib/style/themes";
import { framingHint } from "../../lib/output/plan";
import { playablePath } from "../../lib/preview/proxyQueue";
import { SceneSounds, timelineSounds } from "./SceneSounds";
import { musicTrackName } from "./Timeline";
import { SampleCard } from "./SampleCard";
import type { SuggestScene } from "../../lib/board/sfxPlace";
import { reviewMap } from "../../lib/review";
import type { PlanScene } from "../../lib/cut/types";
import { ADD_SCENE_TEXTS } from "../../lib/board/addScene";
import { boardScreenOf, routeClip } from "../../lib/board/route";
import { AiCostLine } from "../shared/AiCostLine";
import { sceneRevisePricer } from "./costs";
import "./storyboard.css";

const T = thBoard.board;
const PREF = "zorvik.pref.";

function pref(key: string): boolean {
  try {
    return localStorage.getItem(PREF + key) === "1";
  } catch {
    return false;
  }
}
function setPref(key: string, on: boolean): void {
  try {
    localStorage.setItem(PREF + key, on ? "1" : "0");
  } catch {
    // Preferences are a comfort; a full or blocked storage changes nothing else.
  }
}

const VoiceoverScreens = lazyChunk(() => import("../voiceover"));

function plansOf(clip: Clip): ScenePlan[] {
  const plans = clip.board?.plans;
  return Array.isArray(plans)
    ? (plans as ScenePlan[]).filter((p) => p && Array.isArray(p.ranges))
    : [];
}

export function StoryboardScreen({ project, channel }: { project: Project; channel: Channel }) {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const flow = useBoardFlow();
  const clip = routeClip(project, params.get("clip"));

  useEffect(() => {
    void flow.openProject(project.id).catch(() => {});
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id]);

  const screen = boardScreenOf(project, clip);
  if (screen !== "footage") {
    return (
      <Suspense fallback={null}>
        <VoiceoverScreens
          screen={screen}
          project={project}
          channel={channel}
          clipId={params.get("clip")}
        />
      </Suspense>
    );
  }
  if (!clip) {
    return (
      <div className="storyboard-empty card">
        <p>{T.noClip}</p>
        <Button variant="primary" onClick={() => navigate(projectStepPath(project.id, "story"))}>
          {T.toStory}
        </Button>
      </div>
    );
  }
  return <FootageStoryboard key={clip.id} project={project} channel={channel} clip={clip} />;
}

/** The window's width class: three wide columns, narrower ones, or one column. */
export function layoutOf(width: number): "wide" | "compact" | "narrow" {
  return width >= 1220 ? "wide" : width >= 1000 ? "compact" : "narrow";
}

function useLayout(): "wide" | "compact" | "narrow" {
  const [layout, setLayout] = useState(() => layoutOf(window.innerWidth));
  useEffect(() => {
    const read = () => setLayout(layoutOf(window.innerWidth));
    window.addEventListener("resize", read);
    return () => window.removeEventListener("resize", read);
  }, []);
  return layout;
}

function useSpeech(projectId: string, project: Project): PlanSpeech | null {
  const flow = useBoardFlow();
  const [speech, setSpeech] = useState<PlanSpeech | null>(null);
  const done = project.footage
    .filter((f) => f.transcriptStatus === "done")
    .map((f) => f.id)
    .join(",");
  useEffect(() => {
    let live = true;
    void flow.loadTranscripts(projectId).then(
      (loaded) => live && setSpeech(planSpeech(loaded)),
      () => live && setSpeech(null),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, done]);
  return speech;
}

function FootageStoryboard(props: { project: Project; channel: Channel; clip: Clip }) {
  const { project, channel, clip } = props;
  const navigate = useNavigate();
  const flow = useBoardFlow();
  const store = useStore();
  const tools = useCutTools();
  const speech = useSpeech(project.id, project);
  const proxies = useProxies(project);
  const scenes = clip.scenes ?? [];
  const plans = plansOf(clip);
  const buildJob = latestJob(flow.jobs, project.id, "storyboard", clip.id);
  const [ratio, setRatio] = useState<Ratio>(clip.ratios[0] ?? "9:16");
  const [selected, setSelected] = useState<string | null>(
    () => (scenes.find((s) => s.status !== "approved") ?? scenes[0])?.id ?? null,
  );
  const [mode, setMode] = useState<"scene" | "clip">("scene");
  const [wordView, setWordView] = useState(() => pref("storyboard.textEdit"));
  const [timelineHidden, setTimelineHidden] = useState(() => pref("storyboard.timelineCollapsed"));
  const [clipToolsOpen, setClipToolsOpen] = useState(() =>
    pref("storyboard.textEdit.clipSettingsOpen"),
  );
  const layout = useLayout();
  const [clockAt, setClockAt] = useState<number | null>(null);
  const [seek, setSeek] = useState<PlayerRequest | null>(null);
  const [playFrom, setPlayFrom] = useState<PlayerRequest | null>(null);
  const [jumpTo, setJumpTo] = useState<PlayerRequest | null>(null);
  const [zoomPick, setZoomPick] = useState<string | null>(null);
  // After an operation the keyboard follows the scene it changed (once the list shows it).
  const [focusAsk, setFocusAsk] = useState<{ id: string; selector?: string; n: number } | null>(
    null,
  );
  const askFocus = (id: string, selector?: string) =>
    setFocusAsk((old) => ({ id, ...(selector ? { selector } : {}), n: (old?.n ?? 0) + 1 }));
  useEffect(() => {
    if (focusAsk) focusScene(document, focusAsk.id, focusAsk.selector);
  }, [focusAsk]);
  const counter = useRef(0);
  const request = (t: number): PlayerRequest => ({ n: ++counter.current, t });
  const busy = buildJob?.status === "running";
  const canUndo = (store.state.history[project.id]?.undo.length ?? 0) > 0;

  const adder = useSceneAdder({
    clip,
    footage: project.footage,
    phrases: speech?.phrases ?? [],
    context: channelContext(channel, project, clip),
    arrange: (change, label, then) =>
      void tools.arrange(project.id, clip.id, change, label).then(then, () => {}),
    onAdded: (id) => {
      setSelected(id);
      askFocus(id);
    },
    planning: useMemo(() => (speech ? { ...speech, channel } : null), [speech, channel]),
    renderPreview: (planned) => (
      <ScenePlayer
        ranges={planned.ranges.flatMap((r) => {
          const item = project.footage.find((f) => f.id === r.source);
          if (!item?.media?.path) return [];
          const url = assetUrl(playablePath(proxies[item.media.hash], item.media.path).path);
          return [{ url, start: r.start, end: r.end }];
        })}
        ratio={ratio}
      />
    ),
  });

  // The automatic b-roll pick of the flow runs whenever the clip has a board.
  useEffect(() => {
    if (clip.board) void flow.autoPickBroll(project.id, clip.id).catch(() => {});
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [clip.id, !!clip.board]);

  if (scenes.length === 0) {
    const rebuild = () => void flow.buildStoryboards(project.id).catch(() => {});
    return (
      <section className="storyboard" aria-label={T.title(clip.title)}>
        <h2>{T.title(clip.title)}</h2>
        <ClipSettingsBox project={project} channel={channel} clip={clip} />
        {busy && buildJob ? (
          <p role="status" className="sb-building">
            {T.building} <ElapsedTime since={buildJob.startedAt} />{" "}
            <Button size="sm" onClick={() => flow.cancel(buildJob.id)}>
              {thBoard.story.cancel}
            </Button>
          </p>
        ) : buildJob?.status === "error" && buildJob.error ? (
          <ErrorBox
            error={toDisplayError(buildJob.error)}
            onRetry={rebuild}
            onDismiss={() => flow.dismiss(buildJob.id)}
          />
        ) : (
          <div className="card">
            <p>{T.noBoard}</p>
            <Button variant="primary" onClick={rebuild}>
              {T.build}
            </Button>
          </div>
        )}
      </section>
    );
  }

  const approved = scenes.filter((s) => s.status === "approved").length;
  const scene = scenes.find((s) => s.id === selected) ?? scenes[0]!;
  const index = scenes.indexOf(scene);
  const plan = plans.find((p) => p.sceneId === scene.id);
  const hasRanges = plans.some((p) => p.ranges.length > 0);
  const title = clip.title.length > 26 ? clip.title.replace("วันนี้", "").trim() : clip.title;

  const setScene = (id: string, change: (s: DisplayScene) => DisplayScene) =>
    store.updateProject(project.id, (p) => ({
      ...p,
      clips: p.clips.map((c) =>
        c.id === clip.id ? { ...c, scenes: c.scenes.map((s) => (s.id === id ? change(s) : s)) } : c,
      ),
    }));

  const approve = () => {
    setScene(scene.id, (s) => ({ ...s, status: "approved" }));
    for (let k = 1; k < scenes.length; k++) {
      const next = scenes[(index + k) % scenes.length]!;
      if (next.status !== "approved") {
        setSelected(next.id);
        return;
      }
    }
  };

  const arrange = (change: (c: Clip) => Clip, label: string, then?: () => void) =>
    void tools.arrange(project.id, clip.id, change, label).then(then, () => {});

  const urlOf = (source: string): string | null => {
    const item = project.footage.find((f) => f.id === source);
    if (!item?.media?.path) return null;
    return assetUrl(playablePath(proxies[item.media.hash], item.media.path).path);
  };
  const toPlayback = (ranges: readonly CutRange[]): PlaybackRange[] =>
    ranges.flatMap((r) => {
      const url = urlOf(r.source);
      return url ? [{ url, start: r.start, end: r.end }] : [];
    });
  const whole = mode === "clip" && hasRanges;
  const wholeRanges = toPlayback(plans.flatMap((p) => p.ranges));
  const playRanges = whole ? wholeRanges : toPlayback(plan?.ranges ?? []);
  const outStart = whole ? 0 : (plan?.outStart ?? 0);
  const markers = whole
    ? plans
        .filter((p) => p.ranges.length > 0)
        .map((p) => ({
          id: p.sceneId,
          label: scenes.find((s) => s.id === p.sceneId)?.kind ?? p.beat,
          start: p.outStart,
          end: p.outEnd,
        }))
    : [];
  const slots: BrollEntry[] = clipBrollEntries(clip, project.footage);
  const brollItems: PlayerBroll[] = slots.flatMap((slot) => {
    const at = plans.find((p) => p.sceneId === slot.sceneId);
    const path = slot.asset?.path;
    if (!at || !path || slot.skip) return [];
    if (!whole && slot.sceneId !== scene.id) return [];
    return [
      {
        id: slot.id,
        start: at.outStart + slot.offsetSec,
        duration: slot.durationSec,
        url: assetUrl(path),
        ...(slot.asset?.fileStart !== undefined ? { fileStart: slot.asset.fileStart } : {}),
        ...(slot.speed ? { speed: slot.speed } : {}),
        ...(slot.matte ? { matte: true, zoom: slot.zoom } : {}),
        ...(slot.bubble && !slot.matte ? { bubble: bubbleOfSlot(slot) } : {}),
      },
    ];
  });
  const playingScene =
    whole && clockAt !== null
      ? plans.find((p) => clockAt >= p.outStart && clockAt < p.outEnd)?.sceneId
      : undefined;

  const onMenuKey = (event: KeyboardEvent<HTMLButtonElement>, i: number) => {
    if (!event.altKey || busy) return;
    const id = scenes[i]!.id;
    const menu = () => askFocus(id, "[data-scene-menu]");
    if (event.key === "ArrowUp" && i > 0) {
      event.preventDefault();
      arrange((c) => moveScene(c, id, { by: -1 }), T.movedUp(i + 1), menu);
    } else if (event.key === "ArrowDown" && i < scenes.length - 1) {
      event.preventDefault();
      arrange((c) => moveScene(c, id, { by: 1 }), T.movedDown(i + 1), menu);
    }
  };

  const sceneList = (
    <ol className="sb-scenes">
      {scenes.map((s, i) => {
        const first = plans.find((p) => p.sceneId === s.id)?.ranges[0];
        const poster = first
          ? project.footage.find((f) => f.id === first.source)?.media?.poster
          : undefined;
        const board = clip.board?.scenes.find((b) => b.id === s.id);
        const coldOf = board?.coldOpenOf
          ? scenes.findIndex((x) => x.id === board.coldOpenOf) + 1
          : undefined;
        const isSelected = s.id === scene.id;
        return (
          <li
            key={s.id}
            className={`sb-scene card${isSelected ? " is-selected" : ""}`}
            data-scene-id={s.id}
          >
            <button
              type="button"
              className="sb-scene__pick"
              onClick={() => {
                setSelected(s.id);
                const p = plans.find((x) => x.sceneId === s.id);
                if (whole && p) setJumpTo(request(p.outStart));
              }}
            >
              <span
                className="sb-scene__thumb"
                style={
                  poster
                    ? { backgroundImage: `url("${assetUrl(poster)}")` }
                    : { background: s.gradient as string }
                }
              />
              <span className="sb-scene__body">
                <Pill>{s.kind}</Pill>
                {board?.coldOpenOf !== undefined && (
                  <Pill tone="purple" title={T.coldTip}>
                    {coldOf && coldOf > 0 ? T.coldFrom(coldOf) : T.coldOpen}
                  </Pill>
                )}
                <span className="muted">
                  {s.start}–{s.end}
                </span>
                {playingScene === s.id && <span className="sb-scene__now">{T.playingNow}</span>}
                <span className={`sb-scene__status sb-scene__status--${s.status}`}>
                  {s.status === "approved"
                    ? T.approved
                    : s.status === "revising"
                      ? T.revising
                      : T.review}
                </span>
                <span className="sb-scene__text">{s.text}</span>
                {(s.tags ?? []).length > 0 && (
                  <span className="sb-scene__tags">
                    {s.tags.map((tag, k) => (
                      <Pill key={k} tone={tag.tone === "orange" ? "amber" : tag.tone}>
                        {tag.text}
                      </Pill>
                    ))}
                  </span>
                )}
              </span>
            </button>
            {isSelected && (
              <SceneMenu
                number={i + 1}
                count={scenes.length}
                hook={i === 0}
                disabled={busy}
                onKey={(e) => onMenuKey(e, i)}
                onUp={() =>
                  arrange(
                    (c) => moveScene(c, s.id, { by: -1 }),
                    T.movedUp(i + 1),
                    () => askFocus(s.id, "[data-scene-menu]"),
                  )
                }
                onDown={() =>
                  arrange(
                    (c) => moveScene(c, s.id, { by: 1 }),
                    T.movedDown(i + 1),
                    () => askFocus(s.id, "[data-scene-menu]"),
                  )
                }
                onAdd={() => adder.openAfter(s.id, i + 1)}
                {...(board ? { onDuplicate: () => adder.duplicate(s.id, i + 1) } : {})}
                onDelete={() => {
                  const next = scenes[i + 1] ?? scenes[i - 1];
                  arrange(
                    (c) => removeScene(c, s.id),
                    T.deleted(i + 1),
                    () => {
                      setSelected(next?.id ?? null);
                      if (next) askFocus(next.id, "[data-scene-menu]");
                    },
                  );
                }}
              />
            )}
          </li>
        );
      })}
    </ol>
  );

  const clipTools = (
    <ClipTools
      project={project}
      channel={channel}
      clip={clip}
      tools={tools}
      busy={busy}
      speech={speech}
      onListen={(id) => {
        setSelected(id);
        setMode("scene");
        setPlayFrom(request(plans.find((p) => p.sceneId === id)?.outStart ?? 0));
      }}
    />
  );
  const removed = clip.board?.removed ?? [];
  const canWords = !!speech && plans.some((p) => p.ranges.length > 0) && speech.phrases.length > 0;
  const showWords = wordView && canWords;
  // The clip-wide tools head the scene list on wide windows and sit above the columns on
  // narrow ones; beside the word editor they fold away.
  const clipWide = showWords ? (
    <details
      className="sb-cliptools-fold"
      title={T.clipWideTip}
      open={clipToolsOpen}
      onToggle={(e) => {
        const on = e.currentTarget.open;
        setClipToolsOpen(on);
        setPref("storyboard.textEdit.clipSettingsOpen", on);
      }}
    >
      <summary>{T.clipWide}</summary>
      {clipTools}
    </details>
  ) : (
    clipTools
  );

  return (
    <section className={`storyboard is-${layout}`} aria-label={T.title(title)}>
      <header className="sb-head">
        <div>
          <p className="muted">
            {T.eyebrow(stepLabel(project, "storyboard"), approved, scenes.length)}
          </p>
          <h2>{T.title(title)}</h2>
        </div>
        <div className="sb-head__actions">
          {hasRanges && (
            <DropdownMenu
              label={T.more}
              button="⋯"
              buttonClassName="btn btn-sm btn-ghost"
              align="end"
              items={[
                {
                  id: "play",
                  label: T.playClip,
                  onSelect: () => {
                    setMode("clip");
                    setPlayFrom(request(0));
                  },
                },
              ]}
            />
          )}
          {clip.ratios.length > 1 && (
            <select
              className="field__input"
              aria-label={T.ratio}
              value={ratio}
              onChange={(e) => setRatio(e.target.value as Ratio)}
            >
              {clip.ratios.map((r) => (
                <option key={r}>{r}</option>
              ))}
            </select>
          )}
          <Button
            disabled={approved === scenes.length}
            onClick={() =>
              store.updateProject(project.id, (p) => ({
                ...p,
                clips: p.clips.map((c) =>
                  c.id === clip.id
                    ? { ...c, scenes: c.scenes.map((s) => ({ ...s, status: "approved" as const })) }
                    : c,
                ),
              }))
            }
          >
            {T.approveAll}
          </Button>
          <Button
            variant="primary"
            onClick={() =>
              navigate(
                projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`),
              )
            }
          >
            {T.next}
          </Button>
        </div>
      </header>
      {project.clips.length > 1 && (
        <nav className="sb-tabs">
          {project.clips.map((c) => (
            <button
              key={c.id}
              type="button"
              className={`chip${c.id === clip.id ? " is-current" : ""}`}
              aria-current={c.id === clip.id ? "page" : undefined}
              onClick={() =>
                navigate(
                  projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(c.id)}`),
                )
              }
            >
              {c.title}
            </button>
          ))}
        </nav>
      )}
      {buildJob?.status === "done" && buildJob.message ? (
        <p className="muted">{buildJob.message}</p>
      ) : (clip.board?.warnings ?? []).length > 0 ? (
        <p className="muted">{clip.board!.warnings.join(" · ")}</p>
      ) : null}
      <Reshoots project={project} clip={clip} />

      {layout === "narrow" && clipWide}
      <div className="sb-columns">
        <div className="sb-col sb-col--list">
          {layout !== "narrow" && clipWide}
          {canWords && (
            <label className="field">
              <span className="field__label">{T.view}</span>
              <select
                className="field__input"
                value={showWords ? "words" : "list"}
                onChange={(e) => {
                  const on = e.target.value === "words";
                  setWordView(on);
                  setPref("storyboard.textEdit", on);
                }}
              >
                <option value="list">{T.viewList}</option>
                <option value="words">{T.viewWords}</option>
              </select>
            </label>
          )}
          {showWords && speech ? (
            <WordEditor
              projectId={project.id}
              channel={channel}
              clip={clip}
              speech={speech}
              clock={whole ? clockAt : null}
              onSeek={(t) => {
                setMode("clip");
                setSeek(request(t));
              }}
              onPlayFrom={(t) => {
                setMode("clip");
                setPlayFrom(request(t));
              }}
              setTightness={(t, label) => tools.set(project.id, clip.id, t, label)}
              aiDelete={() => tools.aiDelete(project.id, clip.id)}
              canUndo={canUndo}
              onUndo={() => store.undo(project.id)}
              disabled={busy}
            />
          ) : (
            <>
              {sceneList}
              <Button size="sm" disabled={busy} onClick={adder.openAtEnd}>
                {T.addScene}
              </Button>
            </>
          )}
          {removed.length > 0 && (
            <details className="sb-removed">
              <summary>{T.removedList(removed.length)}</summary>
              <ul>
                {removed.map((r) => (
                  <li key={r.scene.id}>
                    <Pill>{r.ui?.kind ?? r.scene.beat}</Pill> {r.ui?.text ?? r.scene.note ?? ""}{" "}
                    <Button
                      size="sm"
                      disabled={busy}
                      onClick={() =>
                        arrange(
                          (c) => restoreScene(c, r.scene.id),
                          T.restored,
                          () => {
                            setSelected(r.scene.id);
                            askFocus(r.scene.id, "[data-scene-menu]");
                          },
                        )
                      }
                    >
                      {T.restoreScene}
                    </Button>
                  </li>
                ))}
              </ul>
            </details>
          )}
        </div>

        <div className="sb-col sb-col--preview">
          {hasRanges && (
            <label className="field">
              <span className="field__label">{T.previewMode}</span>
              <select
                className="field__input"
                value={mode}
                onChange={(e) => setMode(e.target.value as "scene" | "clip")}
              >
                <option value="scene">{T.thisScene}</option>
                <option value="clip">{T.wholeClip}</option>
              </select>
            </label>
          )}
          {!clip.board ? (
            <SampleCard ratio={ratio} />
          ) : (
            <ScenePreview
              project={project}
              clip={clip}
              cutRanges={whole ? plans.flatMap((p) => p.ranges) : (plan?.ranges ?? [])}
              proxies={proxies}
              decorate={{
                channel,
                // The whole clip shows its brand overlays; a scene its sounds and subtitles.
                shows: whole
                  ? { zoom: true, overlays: true }
                  : { zoom: true, sounds: true, captions: true },
              }}
              ranges={playRanges}
              outStart={outStart}
              ratio={ratio}
              framing={scene.framing}
              wholeClip={whole}
              markers={markers}
              broll={brollItems}
              seek={seek}
              jumpTo={jumpTo}
              playFrom={playFrom}
              onTime={setClockAt}
              pick={zoomPickOf(scene, zoomPick, plan, setScene, setZoomPick)}
            />
          )}
        </div>

        <div className="sb-col sb-col--settings">
          <SceneSettings
            project={project}
            clip={clip}
            scene={scene}
            index={index}
            slots={slots}
            hasBoard={!!clip.board}
            onScene={(change) => setScene(scene.id, change)}
            channel={channel}
            ratio={ratio}
            plan={plan}
            speech={speech}
            aiScenes={() => aiScenesOf(clip, plans, speech, channel)}
            onSeek={(t) => setSeek(request(t))}
            onSceneSeek={(offset) => {
              setMode("scene");
              setSeek(request((plan?.outStart ?? 0) + offset));
            }}
            playhead={!whole && clockAt !== null && plan ? clockAt - plan.outStart : null}
            zoom={
              <ZoomSection
                scene={scene}
                plan={plan}
                channel={channel}
                sceneSec={plan ? plan.outEnd - plan.outStart : 0}
                playhead={!whole && clockAt !== null && plan ? clockAt - plan.outStart : 0}
                picking={zoomPick}
                onScene={(change) => setScene(scene.id, change)}
                onSeek={(offset) => {
                  setMode("scene");
                  setSeek(request((plan?.outStart ?? 0) + offset));
                }}
                onPick={setZoomPick}
              />
            }
            lines={
              speech && plan ? (
                <SceneLines
                  clip={clip}
                  channel={channel}
                  sceneId={scene.id}
                  plan={plan}
                  speech={speech}
                  isHook={
                    scene.id === clip.board?.scenes.find((b) => b.coldOpenOf === undefined)?.id
                  }
                  disabled={busy}
                  arrange={arrange}
                  onClip={(change) =>
                    store.updateProject(project.id, (p) => ({
                      ...p,
                      clips: p.clips.map((c) => (c.id === clip.id ? change(c) : c)),
                    }))
                  }
                  onVocabulary={(word) =>
                    store.updateChannel(channel.id, (ch) => rememberWord(ch, word))
                  }
                  onSelectScene={setSelected}
                />
              ) : null
            }
            onClip={(change) =>
              store.updateProject(project.id, (p) => ({
                ...p,
                clips: p.clips.map((c) => (c.id === clip.id ? change(c) : c)),
              }))
            }
            onSlots={(next) =>
              store.updateProject(project.id, (p) => ({
                ...p,
                clips: p.clips.map((c) => (c.id === clip.id ? { ...c, broll: next } : c)),
              }))
            }
          />
          <div className="sb-approve">
            {scene.status === "approved" ? (
              <Button
                title={T.approvedTip}
                onClick={() => setScene(scene.id, (s) => ({ ...s, status: "review" }))}
              >
                {T.approvedToggle}
              </Button>
            ) : (
              <Button variant="primary" onClick={approve}>
                {T.approve}
              </Button>
            )}
            {approved === scenes.length && (
              <Button
                variant="ghost"
                onClick={() =>
                  navigate(
                    projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`),
                  )
                }
              >
                {T.allDone}
              </Button>
            )}
          </div>
        </div>
      </div>

      {timelineHidden ? (
        <button
          type="button"
          className="btn btn-sm sb-timeline-show"
          onClick={() => {
            setTimelineHidden(false);
            setPref("storyboard.timelineCollapsed", false);
          }}
        >
          {T.showTimeline}
        </button>
      ) : (
        <Timeline
          clip={clip}
          selectedScene={scene.id}
          onSelect={setSelected}
          slots={slots}
          zooms={timelineZooms(scenes, plans)}
          sounds={timelineSounds(clip, plans)}
          musicName={musicTrackName(channel, clip)}
          onSlotChange={(slot) =>
            store.updateProject(project.id, (p) => ({
              ...p,
              clips: p.clips.map((c) =>
                c.id === clip.id
                  ? { ...c, broll: replaceSlot(clipBrollEntries(c, p.footage), slot) }
                  : c,
              ),
            }))
          }
          onCollapse={() => {
            setTimelineHidden(true);
            setPref("storyboard.timelineCollapsed", true);
          }}
        />
      )}
      {adder.dialog}
    </section>
  );
}

/** The board's planned scenes for the sound task: times, text and the heard words in them. */
function aiScenesOf(
  clip: Clip,
  plans: readonly ScenePlan[],
  speech: PlanSpeech | null,
  channel: Channel,
): SuggestScene[] {
  const map = speech
    ? reviewMap((clip.board?.scenes ?? []) as PlanScene[], null, {
        phrases: speech.phrases,
        transcripts: speech.transcripts,
        clip,
        channel,
      })
    : null;
  return plans
    .filter((p) => p.ranges.length > 0)
    .map((p) => {
      const words = (map?.scenes.find((s) => s.sceneId === p.sceneId)?.lines ?? [])
        .flatMap((l) => l.words)
        .filter((w) => w.heard && w.outAt !== undefined)
        .map((w) => ({
          text: w.text,
          offset: w.outAt! - p.outStart,
          source: w.sourceId,
          at: w.start,
        }));
      const display = clip.scenes.find((s) => s.id === p.sceneId);
      return {
        id: p.sceneId,
        beat: p.beat,
        startSec: p.outStart,
        durationSec: p.outEnd - p.outStart,
        text: display?.text || words.map((w) => w.text).join(" "),
        words,
      };
    });
}

const RATIO_FRAMES: Record<Ratio, { width: number; height: number }> = {
  "9:16": { width: 1080, height: 1920 },
  "1:1": { width: 1080, height: 1080 },
  "4:5": { width: 1080, height: 1350 },
  "16:9": { width: 1920, height: 1080 },
};

/** The framing radio group, when the scene's source does not already fit the frame. */
function Framing(props: {
  project: Project;
  scene: DisplayScene;
  plan: ScenePlan | undefined;
  ratio: Ratio;
  onScene(change: (s: DisplayScene) => DisplayScene): void;
}) {
  const source = props.plan?.ranges[0]?.source;
  const media = props.project.footage.find((f) => f.id === source)?.media;
  const hint = framingHint(media, RATIO_FRAMES[props.ratio]);
  if (hint.hidden) return <p className="muted">{hint.text}</p>;
  return (
    <fieldset className="sb-framing">
      <legend>{T.framing}</legend>
      <p className="muted">{hint.text}</p>
      {(["face", "blur", "split"] as const).map((f) => (
        <label key={f}>
          <input
            type="radio"
            name={`framing-${props.scene.id}`}
            checked={(props.scene.framing || "face") === f}
            onChange={() => props.onScene((s) => ({ ...s, framing: f }))}
          />{" "}
          {T.framings[f]}
        </label>
      ))}
    </fieldset>
  );
}

function replaceSlot(entries: readonly BrollEntry[], slot: BrollEntry): BrollEntry[] {
  return entries.map((e) => (e.id === slot.id ? slot : e));
}

/** The picture suggestions of the board, hidden per project and clip when the creator says so. */
function Reshoots({ project, clip }: { project: Project; clip: Clip }) {
  const key = `storyboard.reshootsHidden.${project.id}.${clip.id}`;
  const [hidden, setHidden] = useState(() => pref(key));
  const list = (clip.board?.reshoots ?? []) as {
    beat?: string;
    note?: string;
    optional?: boolean;
  }[];
  if (list.length === 0) return null;
  if (hidden) {
    return (
      <button
        type="button"
        className="chip"
        onClick={() => {
          setHidden(false);
          setPref(key, false);
        }}
      >
        {T.picturesChip(list.length)}
      </button>
    );
  }
  const optional = list.every((r) => r.optional);
  return (
    <div className="sb-reshoots">
      <strong>{optional ? T.picturesOptional : T.picturesMissing}</strong>
      <ul>
        {list.map((r, i) => (
          <li key={i}>
            {r.beat} — {r.note}
          </li>
        ))}
      </ul>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => {
          setHidden(true);
          setPref(key, true);
        }}
      >
        {T.hide}
      </Button>
    </div>
  );
}

/** The scene menu: move up or down, delete after asking; Alt+↑ / Alt+↓ on the button. */
function SceneMenu(props: {
  number: number;
  count: number;
  hook: boolean;
  disabled: boolean;
  onKey(e: KeyboardEvent<HTMLButtonElement>): void;
  onUp(): void;
  onDown(): void;
  onAdd(): void;
  onDuplicate?(): void;
  onDelete(): void;
}) {
  const [open, setOpen] = useState(false);
  const [asking, setAsking] = useState(false);
  return (
    <div className="sb-menu">
      <span className="muted">{T.sceneOf(props.number, props.count, props.hook)}</span>
      <button
        type="button"
        className="btn btn-sm btn-ghost"
        data-scene-menu=""
        title={T.menu}
        aria-label={T.menu}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-keyshortcuts="Alt+ArrowUp Alt+ArrowDown"
        onKeyDown={props.onKey}
        onClick={() => {
          setOpen((o) => !o);
          setAsking(false);
        }}
      >
        ⋯
      </button>
      {open && (
        <div role="menu" className="sb-menu__list">
          {asking ? (
            <>
              <p>{T.deleteConfirm(props.number)}</p>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-danger"
                disabled={props.disabled}
                onClick={() => {
                  setOpen(false);
                  props.onDelete();
                }}
              >
                {T.deleteScene}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm"
                autoFocus
                onClick={() => setAsking(false)}
              >
                {T.cancel}
              </button>
            </>
          ) : (
            <>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-ghost"
                disabled={props.disabled || props.number === 1}
                onClick={() => {
                  setOpen(false);
                  props.onUp();
                }}
              >
                {T.moveUp}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-ghost"
                disabled={props.disabled || props.number === props.count}
                onClick={() => {
                  setOpen(false);
                  props.onDown();
                }}
              >
                {T.moveDown}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-sm btn-ghost"
                disabled={props.disabled}
                aria-label={ADD_SCENE_TEXTS.addAfterAria(props.number)}
                title={ADD_SCENE_TEXTS.addAfterTitle}
                onClick={() => {
                  setOpen(false);
                  props.onAdd();
                }}
              >
                {ADD_SCENE_TEXTS.addAfter}
              </button>
              {props.onDuplicate && (
                <button
                  type="button"
                  role="menuitem"
                  className="btn btn-sm btn-ghost"
                  disabled={props.disabled}
                  onClick={() => {
                    setOpen(false);
                    props.onDuplicate?.();
                  }}
                >
                  {ADD_SCENE_TEXTS.duplicate}
                </button>
              )}
              {props.count > 1 && (
                <button
                  type="button"
                  role="menuitem"
                  className="btn btn-sm btn-ghost"
                  disabled={props.disabled}
                  onClick={() => setAsking(true)}
                >
                  {T.deleteAsk}
                </button>
              )}
            </>
          )}
        </div>
      )}
    </div>
  );
}

/** The selected scene's settings: the revise chat and what the scene carries. */
function SceneSettings(props: {
  project: Project;
  clip: Clip;
  scene: DisplayScene;
  index: number;
  slots: readonly BrollEntry[];
  hasBoard: boolean;
  onScene(change: (s: DisplayScene) => DisplayScene): void;
  onSlots(next: BrollEntry[]): void;
  channel: Channel;
  plan: ScenePlan | undefined;
  speech: PlanSpeech | null;
  aiScenes(): SuggestScene[];
  onSeek(t: number): void;
  /** Seeks the scene preview to a time inside the scene. */
  onSceneSeek(offset: number): void;
  /** The scene preview's time inside the scene. */
  playhead: number | null;
  onClip(change: (c: Clip) => Clip): void;
  ratio: Ratio;
  lines: ReactNode;
  zoom: ReactNode;
}) {
  const { project, clip, scene } = props;
  const flow = useBoardFlow();
  const store = useStore();
  const navigate = useNavigate();
  const [text, setText] = useState("");
  const revising = scene.status === "revising";
  const own = props.slots.filter((s) => s.sceneId === scene.id && !s.skip);
  const chosen = own.filter((s) => s.asset).length;
  // The words the storyboard suggested pictures for, while no slot holds them.
  const ideas = useMemo(() => {
    const board = clip.board?.scenes.find((b) => b.id === scene.id) as
      { broll?: { keyword?: unknown }[] } | undefined;
    return (Array.isArray(board?.broll) ? board.broll : [])
      .map((idea) => (typeof idea?.keyword === "string" ? idea.keyword.trim() : ""))
      .filter((k) => k !== "");
  }, [clip.board, scene.id]);
  const brollOn = scene.options?.broll !== false;
  const matteOn = own.some((s) => s.matte) || !!scene.options?.matte;
  const option = (key: "subtitles" | "broll" | "zoom" | "matte", on: boolean) =>
    props.onScene((s) => ({ ...s, options: { ...s.options, [key]: on } }));
  const lengthSec = useMemo(
    () => Math.max(0, clockSeconds(scene.end) - clockSeconds(scene.start)),
    [scene.start, scene.end],
  );

  return (
    <div className="sb-settings">
      <section>
        <h3>{T.reviseHeading}</h3>
        <ul className="sb-chat">
          {(scene.chat ?? []).map((m, i) => (
            <li key={i}>
              <strong>{m.from === "user" ? T.you : T.ai}</strong> {m.text}
            </li>
          ))}
        </ul>
        <form
          onSubmit={(e) => {
            e.preventDefault();
            const instruction = text.trim();
            if (!instruction || revising) return;
            setText("");
            // A sample scene (no board yet) takes the request and answers at once.
            if (!props.hasBoard) {
              props.onScene((s) => ({
                ...s,
                status: "revising",
                chat: [
                  ...(s.chat ?? []),
                  { from: "user", text: instruction },
                  { from: "ai", text: T.reviseNoted },
                ],
              }));
              return;
            }
            void flow.reviseScene(project.id, clip.id, scene.id, instruction).catch(() => {});
          }}
        >
          <input
            className="field__input"
            aria-label={T.reviseHeading}
            placeholder={T.revisePlaceholder}
            value={text}
            disabled={revising}
            onChange={(e) => setText(e.target.value)}
          />
          <Button type="submit" size="sm" disabled={revising || !text.trim()}>
            {revising ? T.revisingNow : T.send}
          </Button>
        </form>
        {props.hasBoard && props.speech && (
          <AiCostLine
            costKey={JSON.stringify([clip.id, scene.id, text.trim(), scene.chat?.length ?? 0])}
            price={sceneRevisePricer(
              project,
              clip,
              props.channel,
              scene.id,
              props.speech,
              text.trim() || T.reviseDefault,
              scene.chat,
            )}
          />
        )}
      </section>
      {props.lines}
      <section>
        <h3>{T.contents}</h3>
        <Framing
          project={project}
          scene={scene}
          plan={props.plan}
          ratio={props.ratio}
          onScene={props.onScene}
        />
        <label className="switch">
          <input
            type="checkbox"
            checked={scene.options?.subtitles !== false}
            onChange={(e) => option("subtitles", e.target.checked)}
          />{" "}
          {T.subtitles}{" "}
          <span className="muted">
            {T.subtitlesTip(
              styleTheme(effectiveSettings(props.channel, project, clip).theme.value).name,
            )}
          </span>
        </label>
        <label className="switch">
          <input
            type="checkbox"
            checked={brollOn}
            onChange={(e) => option("broll", e.target.checked)}
          />{" "}
          {T.broll} <Pill tone="purple">{T.aiSuggests}</Pill>{" "}
          <span className="muted">
            {own.length > 0
              ? T.brollChosen(chosen, own.length, !brollOn)
              : ideas.length > 0
                ? T.brollWords(ideas)
                : T.brollNone}
          </span>
        </label>
        {props.hasBoard && (
          <BrollSlots
            sceneId={scene.id}
            sceneLength={lengthSec}
            slots={props.slots}
            brollOn={brollOn}
            talkingHead={!props.plan || sceneHasSpeech(props.plan, project.footage)}
            picking={latestJob(flow.jobs, project.id, "broll")?.status === "running"}
            defaults={slotDefaults(channelBrollLook(props.channel))}
            onChange={props.onSlots}
            onAutoPick={() => void flow.autoPickBroll(project.id, clip.id).catch(() => {})}
            projectId={project.id}
            ratio={props.ratio}
            clipId={clip.id}
            {...(props.plan ? { plan: props.plan } : {})}
            onSeek={props.onSceneSeek}
            playhead={props.playhead}
          />
        )}
        {props.hasBoard && (
          <SceneAnimation
            project={project}
            channel={props.channel}
            clip={clip}
            scene={scene}
            index={props.index}
            sceneSec={lengthSec}
            sceneStart={props.plan?.outStart ?? 0}
            slots={props.slots}
            ratio={props.ratio}
            onSlots={(change, label) =>
              store.updateProject(
                project.id,
                (p) => ({
                  ...p,
                  clips: p.clips.map((c) =>
                    c.id === clip.id ? { ...c, broll: change(clipBrollEntries(c, p.footage)) } : c,
                  ),
                }),
                { history: true, label },
              )
            }
          />
        )}
        {props.hasBoard && (
          <SceneCards
            heading={T.cardsHeading}
            tip={T.cardsTip}
            clip={clip}
            sceneId={scene.id}
            line={scene.text}
            sceneSec={lengthSec}
            onClip={props.onClip}
            channel={props.channel}
            ratio={props.ratio}
            project={project}
          />
        )}
        <label className="switch">
          <input
            type="checkbox"
            checked={matteOn}
            onChange={(e) => {
              const on = e.target.checked;
              option("matte", on);
              props.onSlots(
                props.slots.map((s) =>
                  s.sceneId === scene.id
                    ? { ...s, matte: on, ...(on ? { bubble: false } : {}) }
                    : s,
                ),
              );
            }}
          />{" "}
          {T.matte}
        </label>
        {props.hasBoard ? (
          props.zoom
        ) : (
          <label className="switch">
            <input
              type="checkbox"
              checked={scene.options?.zoom !== false}
              onChange={(e) => option("zoom", e.target.checked)}
            />{" "}
            {T.zoom}
          </label>
        )}
        <SceneSounds
          project={project}
          channel={props.channel}
          clip={clip}
          scene={scene}
          sceneNumber={props.index + 1}
          sceneStart={props.plan?.outStart ?? 0}
          sceneLength={lengthSec}
          plan={props.plan}
          aiScenes={props.aiScenes}
          onSeek={props.onSeek}
          onClip={props.onClip}
        />
        {props.index === 0 && (
          <button
            type="button"
            className="link"
            onClick={() =>
              navigate(
                projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`),
              )
            }
          >
            {T.hookAtFinish}
          </button>
        )}
      </section>
    </div>
  );
}
