// The storyboard step: each clip of the project reviewed scene by scene before finishing. The
// scene list (or the word editor), the preview of the scene or the whole clip, the settings of
// the selected scene, and the timeline along the bottom. Scene moves, deletions and restores go
// through the cut tools, so the clip is re-planned and each is one step of the project's history.
import { type KeyboardEvent, Suspense, useEffect, useMemo } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate, useSearchParams } from "react-router";
import { assetUrl } from "../../bridge/assets";
import { projectStepPath } from "../../app/paths";
import { stepLabel } from "../../app/steps";
import { thBoard } from "../../i18n/thBoard";
import { clipBrollEntries, type BrollEntry } from "../../lib/broll/layers";
import { bubbleOfSlot } from "../preview/bubble";
import { moveScene, removeScene, restoreScene } from "../../lib/cut/edits";
import type { CutRange } from "../../lib/cut/types";
import type { Channel, Clip, DisplayScene, Project, Ratio } from "../../lib/project/types";
import type { PlaybackRange } from "../../lib/players/rangePlayer";
import { useStore } from "../../store";
import { Button, DropdownMenu, Pill } from "../../ui";
import { ScenePlayer, type PlayerBroll } from "../preview/ScenePlayer";
import { latestJob, useBoardFlow } from "./flowAccess";
import { Timeline } from "./Timeline";
import { useCutTools } from "./useCutTools";
import { WordEditor } from "./WordEditor";
import { SceneLines } from "./SceneLines";
import { timelineZooms, ZoomSection, zoomPickOf } from "./ZoomSection";
import { rememberWord } from "../../lib/board/sceneLines";
import { useProxies } from "./useProxies";
import { ScenePreview } from "../preview/usePreviewServices";
import { useSceneAdder } from "./AddSceneDialog";
import { ClipSettingsBox, ClipTools } from "./ClipTools";
import { ElapsedTime, ErrorBox } from "../shared/StatusWidgets";
import { toDisplayError } from "../../lib/errors/display";
import { channelContext } from "../../lib/ai/context";
import { playablePath } from "../../lib/preview/proxyQueue";
import { timelineSounds } from "./SceneSounds";
import { musicTrackName } from "./Timeline";
import { SampleCard } from "./SampleCard";
import { boardScreenOf, routeClip } from "../../lib/board/route";
import { setPref } from "./boardPrefs";
import { SceneMenu } from "./SceneMenu";
import { SceneSettings } from "./SceneSettings";
import { aiScenesOf, plansOf, replaceSlot } from "./storyboardRules";
import { Reshoots } from "./Reshoots";
import { useBoardView, useSpeech } from "./useBoardView";
import "./storyboard.css";

const T = thBoard.board;
const VoiceoverScreens = lazyChunk(() => import("../voiceover"));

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
  const view = useBoardView(clip);
  const {
    ratio,
    setRatio,
    setSelected,
    mode,
    setMode,
    wordView,
    setWordView,
    timelineHidden,
    setTimelineHidden,
    clipToolsOpen,
    setClipToolsOpen,
    layout,
    clockAt,
    setClockAt,
    seek,
    setSeek,
    playFrom,
    setPlayFrom,
    jumpTo,
    setJumpTo,
    zoomPick,
    setZoomPick,
    askFocus,
    request,
  } = view;
  const selected = view.selected;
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
