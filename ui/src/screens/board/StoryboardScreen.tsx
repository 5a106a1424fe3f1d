// The storyboard step: each clip of the project reviewed scene by scene before finishing. The
// scene list (or the word editor), the preview of the scene or the whole clip, the settings of
// the selected scene, and the timeline along the bottom. Scene moves, deletions and restores go
// through the cut tools, so the clip is re-planned and each is one step of the project's history.
import { Suspense, useEffect, useMemo } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate, useSearchParams } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { ScenePlayer } from "../preview/ScenePlayer";
import { latestJob, useBoardFlow } from "./flowAccess";
import { useCutTools } from "./useCutTools";
import { WordEditor } from "./WordEditor";
import { zoomPickOf } from "./ZoomSection";
import { useProxies } from "./useProxies";
import { ScenePreview } from "../preview/usePreviewServices";
import { useSceneAdder } from "./AddSceneDialog";
import { channelContext } from "../../lib/ai/context";
import { SampleCard } from "./SampleCard";
import { boardScreenOf, routeClip } from "../../lib/board/route";
import { setPref } from "./boardPrefs";
import { BoardSceneList, RemovedScenes } from "./BoardSceneList";
import { BoardTimeline } from "./BoardTimeline";
import { boardPlayback, playbackOf } from "./boardPlayback";
import { BuildNote, ClipWide, EmptyStoryboard, StoryboardHead, ViewChoice } from "./StoryboardHead";
import { SettingsColumn } from "./SettingsColumn";
import { useBoardEdits } from "./useBoardEdits";
import { plansOf } from "./storyboardRules";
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
      <div className="screen">
        <div className="storyboard-empty card">
          <p>{T.noClip}</p>
          <Button variant="primary" onClick={() => navigate(projectStepPath(project.id, "story"))}>
            {T.toStory}
          </Button>
        </div>
      </div>
    );
  }
  return <FootageStoryboard key={clip.id} project={project} channel={channel} clip={clip} />;
}

function FootageStoryboard(props: { project: Project; channel: Channel; clip: Clip }) {
  const { project, channel, clip } = props;
  const flow = useBoardFlow();
  const store = useStore();
  const edits = useBoardEdits(project.id, clip.id);
  const tools = useCutTools();
  const speech = useSpeech(project.id, project);
  const proxies = useProxies(project);
  const scenes = clip.scenes ?? [];
  const plans = plansOf(clip);
  const buildJob = latestJob(flow.jobs, project.id, "storyboard", clip.id);
  const view = useBoardView(clip);
  const {
    ratio,
    setSelected,
    mode,
    setMode,
    wordView,
    setWordView,
    clockAt,
    setSeek,
    setPlayFrom,
    setJumpTo,
    setZoomPick,
    askFocus,
    request,
  } = view;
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
      <ScenePlayer ranges={playbackOf(project, proxies, planned.ranges)} ratio={ratio} />
    ),
  });

  // The automatic b-roll pick of the flow runs whenever the clip has a board.
  useEffect(() => {
    if (clip.board) void flow.autoPickBroll(project.id, clip.id).catch(() => {});
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [clip.id, !!clip.board]);

  if (scenes.length === 0) {
    return <EmptyStoryboard project={project} channel={channel} clip={clip} />;
  }

  const approved = scenes.filter((s) => s.status === "approved").length;
  const scene = scenes.find((s) => s.id === view.selected) ?? scenes[0]!;
  const index = scenes.indexOf(scene);
  const plan = plans.find((p) => p.sceneId === scene.id);
  const hasRanges = plans.some((p) => p.ranges.length > 0);
  const title = clip.title.length > 26 ? clip.title.replace("วันนี้", "").trim() : clip.title;

  const setScene = edits.setScene;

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

  const { whole, playRanges, outStart, markers, slots, brollItems, playingScene } = boardPlayback({
    project,
    clip,
    plans,
    scene,
    plan,
    proxies,
    wholeClip: mode === "clip" && hasRanges,
    clockAt,
  });

  const sceneList = (
    <BoardSceneList
      project={project}
      clip={clip}
      plans={plans}
      selectedId={scene.id}
      whole={whole}
      playingScene={playingScene}
      busy={busy}
      adder={adder}
      arrange={arrange}
      askFocus={askFocus}
      setSelected={setSelected}
      onPick={(id) => {
        setSelected(id);
        const p = plans.find((x) => x.sceneId === id);
        if (whole && p) setJumpTo(request(p.outStart));
      }}
    />
  );

  const canWords = !!speech && plans.some((p) => p.ranges.length > 0) && speech.phrases.length > 0;
  const showWords = wordView && canWords;
  const clipWide = (
    <ClipWide
      project={project}
      channel={channel}
      clip={clip}
      busy={busy}
      speech={speech}
      folded={showWords}
      open={view.clipToolsOpen}
      onOpen={view.setClipToolsOpen}
      onListen={(id) => {
        setSelected(id);
        setMode("scene");
        setPlayFrom(request(plans.find((p) => p.sceneId === id)?.outStart ?? 0));
      }}
    />
  );

  return (
    <section
      className={`screen screen--wide storyboard is-${view.layout}`}
      aria-label={T.title(title)}
    >
      <StoryboardHead
        project={project}
        clip={clip}
        title={title}
        approved={approved}
        hasRanges={hasRanges}
        ratio={ratio}
        onRatio={view.setRatio}
        onPlayClip={() => {
          setMode("clip");
          setPlayFrom(request(0));
        }}
      />
      <BuildNote projectId={project.id} clip={clip} />
      <Reshoots project={project} clip={clip} />

      {view.layout === "narrow" && clipWide}
      <div className="sb-columns">
        <div className="sb-col sb-col--list">
          {view.layout !== "narrow" && clipWide}
          {canWords && (
            <ViewChoice
              words={showWords}
              onWords={(on) => {
                setWordView(on);
                setPref("storyboard.textEdit", on);
              }}
            />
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
          <RemovedScenes
            clip={clip}
            busy={busy}
            arrange={arrange}
            onRestored={(id) => {
              setSelected(id);
              askFocus(id, "[data-scene-menu]");
            }}
          />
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
              seek={view.seek}
              jumpTo={view.jumpTo}
              playFrom={view.playFrom}
              onTime={view.setClockAt}
              pick={zoomPickOf(scene, view.zoomPick, plan, setScene, setZoomPick)}
            />
          )}
        </div>

        <SettingsColumn
          project={project}
          channel={channel}
          clip={clip}
          scene={scene}
          index={index}
          slots={slots}
          plan={plan}
          plans={plans}
          speech={speech}
          busy={busy}
          whole={whole}
          clockAt={clockAt}
          zoomPick={view.zoomPick}
          onZoomPick={setZoomPick}
          setScene={setScene}
          arrange={arrange}
          onSelect={setSelected}
          onSeek={(t) => setSeek(request(t))}
          onSceneSeek={(offset) => {
            setMode("scene");
            setSeek(request((plan?.outStart ?? 0) + offset));
          }}
          onApprove={approve}
          allApproved={approved === scenes.length}
          ratio={ratio}
        />
      </div>

      <BoardTimeline
        project={project}
        channel={channel}
        clip={clip}
        plans={plans}
        slots={slots}
        selectedScene={scene.id}
        onSelect={setSelected}
        hidden={view.timelineHidden}
        onHidden={view.setTimelineHidden}
      />
      {adder.dialog}
    </section>
  );
}
