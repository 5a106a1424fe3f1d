// The finish step: one clip dressed before it is rendered. The whole-clip preview beside the
// sections (hook and cover, colour, intro and outro, music, sound effects, voice effects, keyword
// pop-ups, transitions, freeze frames, subtitles / zoom / logo), and "ไปตัดต่อ", which checks the
// b-roll first and then starts a render for every ratio of the clip.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { assetUrl } from "../../bridge/assets";
import { errorText } from "../../bridge/errors";
import { clipBrollEntries } from "../../lib/broll/layers";
import type { ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { playablePath } from "../../lib/preview/proxyQueue";
import { Button, PageHeader } from "../../ui";
import { useBoardFlow } from "../board/flowAccess";
import { useProxies } from "../board/useProxies";
import type { PlayerBroll, PlayerRequest } from "../preview/ScenePlayer";
import type { PreviewShows } from "../preview/useClipPreview";
import { ScenePreview } from "../preview/usePreviewServices";
import { VoiceoverPreview } from "../preview/VoiceoverPreview";
import { ColorPanel } from "./ColorPanel";
import { CoverPanel } from "./CoverPanel";
import {
  hasEdit,
  pickClip,
  preRenderSummary,
  renderRatios,
  sectionAnchor,
  sectionScrollTop,
  SECTION_ANCHORS,
  shownRatio,
  talkingHeadLines,
  voiceoverLines,
  type LinePlan,
  type PreRenderSummary,
  type SpokenLine,
} from "./finishRules";
import { FreezePanel } from "./FreezePanel";
import { KeywordsPanel } from "./KeywordsPanel";
import { MusicPanel } from "./MusicPanel";
import type { FinishPanelProps } from "./panelProps";
import { PreRenderDialog } from "./PreRenderDialog";
import { BumpersSection, HookSection, SummarySection } from "./sections";
import { SoundEffectsPanel } from "./SoundEffectsPanel";
import { thFinish as T } from "../../i18n/thFinish";
import { TransitionsPanel } from "./TransitionsPanel";
import { VoiceFxSection } from "./VoiceFxSection";
import "./finish.css";

const FLASH_MS = 3500;
// Below this width the preview sits above the sections and is kept small (see finish.css).
const COMPACT_QUERY = "(max-width: 1099.98px)";
const COMPACT_PREVIEW_PX = 220;

function compactNow(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(COMPACT_QUERY).matches;
}

function onCompactChange(notify: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => {};
  const list = window.matchMedia(COMPACT_QUERY);
  list.addEventListener("change", notify);
  return () => list.removeEventListener("change", notify);
}
// The preview shows what the render will: every decoration of the clip.
const FINISH_SHOWS: PreviewShows = {
  captions: true,
  overlays: true,
  sounds: true,
  music: true,
  zoom: true,
  motion: true,
  color: true,
};

export function FinishStep({ project, channel }: StepScreenProps) {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const clip = pickClip(project.clips, params.get("clip"));
  if (!clip || !hasEdit(clip)) {
    return (
      <div className="screen finish-step">
        <PageHeader title={T.step} />
        <div className="card">
          <p>{T.noBoard}</p>
          <Button
            variant="primary"
            onClick={() =>
              navigate(
                projectStepPath(
                  project.id,
                  "storyboard",
                  clip ? `?clip=${encodeURIComponent(clip.id)}` : "",
                ),
              )
            }
          >
            {T.toBoard}
          </Button>
        </div>
      </div>
    );
  }
  return (
    <FinishClip
      key={clip.id}
      project={project}
      channel={channel}
      clip={clip}
      section={params.get("section")}
    />
  );
}

function plansOf(clip: Clip): ScenePlan[] {
  const plans = clip.board?.plans;
  return Array.isArray(plans)
    ? (plans as ScenePlan[]).filter((p) => p && Array.isArray(p.ranges))
    : [];
}

/** A message that clears itself after 3.5 s. */
function useFlash(): [string | null, (text: string) => void] {
  const [text, setText] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const show = useCallback((next: string) => {
    clearTimeout(timer.current);
    setText(next);
    timer.current = setTimeout(() => setText(null), FLASH_MS);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [text, show];
}

/** The talking-head lines once the clip's transcripts are loaded. */
function useSpokenLines(project: Project, clip: Clip, plans: readonly LinePlan[]): SpokenLine[] {
  const flow = useBoardFlow();
  const [words, setWords] = useState<Record<string, { text: string; start: number; end: number; type?: string }[]>>({}); // prettier-ignore
  const done = project.footage
    .filter((f) => f.transcriptStatus === "done")
    .map((f) => f.id)
    .join(",");
  const footageClip = !clip.voiceover && plans.length > 0;
  useEffect(() => {
    if (!footageClip) return;
    let live = true;
    void flow.loadTranscripts(project.id).then(
      (loaded) => {
        if (!live) return;
        setWords(Object.fromEntries(Object.entries(loaded).map(([id, t]) => [id, t.words ?? []])));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, done, footageClip]);
  return useMemo(
    () => (footageClip ? talkingHeadLines(plans, words) : []),
    [footageClip, plans, words],
  );
}

function FinishClip(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  section: string | null;
}) {
  const { project, channel, clip, section } = props;
  const navigate = useNavigate();
  const flow = useFlow();
  const boardFlow = useBoardFlow();
  const proxies = useProxies(project);
  const [chosen, setChosen] = useState<Ratio | null>(null);
  const ratio = shownRatio(chosen, clip.ratios, project.brief.ratio);
  const [flashText, flash] = useFlash();
  const [check, setCheck] = useState<PreRenderSummary | null>(null);
  const counter = useRef(0);
  const request = (t?: number): PlayerRequest => ({ n: ++counter.current, ...(t !== undefined ? { t } : {}) }); // prettier-ignore
  const [play, setPlay] = useState<PlayerRequest | null>(null);
  const [seek, setSeek] = useState<PlayerRequest | null>(null);
  const [pick, setPick] = useState<{ settle: (p: { x: number; y: number } | null) => void } | null>(null); // prettier-ignore
  const [clockAt, setClockAt] = useState(0);
  const compact = useSyncExternalStore(onCompactChange, compactNow, () => false);

  const plans = useMemo(() => plansOf(clip), [clip]);
  const talking = useSpokenLines(project, clip, plans);
  const vo = useMemo(() => (clip.voiceover ? voiceoverLines(clip.voiceover) : null), [clip]);
  const lines = vo ? vo.lines : talking;
  const missingVoice = vo?.missing ?? 0;
  const boardPath = projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(clip.id)}`); // prettier-ignore
  const ratios = renderRatios(clip.ratios, ratio);

  // The automatic b-roll pick runs whenever the clip has a board, so the check sees its progress.
  useEffect(() => {
    if (clip.board) void boardFlow.autoPickBroll(project.id, clip.id).catch(() => {});
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [clip.id, !!clip.board]);

  // A `section` query scrolls the main scroller to that section once the screen has drawn.
  useEffect(() => {
    const anchor = sectionAnchor(section);
    if (!anchor) return;
    const timer = setTimeout(() => {
      const scroller = document.getElementById("main");
      const target = document.getElementById(anchor);
      if (!scroller || !target) return;
      scroller.scrollTo({
        top: sectionScrollTop(
          scroller.scrollTop,
          target.getBoundingClientRect().top,
          scroller.getBoundingClientRect().top,
        ),
        behavior: "smooth",
      });
    }, 60);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // A pick left open settles as given up when the screen goes.
  const pickRef = useRef(pick);
  pickRef.current = pick;
  useEffect(() => () => pickRef.current?.settle(null), []);

  const startRenders = () => {
    setCheck(null);
    for (const r of ratios) {
      void flow.renderClip(project.id, clip.id, r).catch((error) => flash(errorText(error)));
    }
    navigate(projectStepPath(project.id, "render", `?clip=${encodeURIComponent(clip.id)}`));
  };
  const goRender = () => {
    const summary = preRenderSummary(clipBrollEntries(clip, project.footage), plans);
    if (summary.headline) setCheck(summary);
    else startRenders();
  };

  const panel: FinishPanelProps = {
    project,
    channel,
    clip,
    ratio,
    flash,
    pickPreviewPoint: () =>
      new Promise((resolve) => {
        pickRef.current?.settle(null);
        setPick({
          settle: (point) => {
            setPick(null);
            resolve(point);
          },
        });
      }),
    seekPreview: (t) => setSeek(request(t)),
    playhead: clockAt,
  };

  const goDisabled = missingVoice > 0;
  const goTitle = goDisabled ? T.missingVoice(missingVoice) : undefined;

  // The preview: the scene player over the cut ranges of a talking-head clip.
  const urlOf = (source: string): string | null => {
    const item = project.footage.find((f) => f.id === source);
    if (!item?.media?.path) return null;
    return assetUrl(playablePath(proxies[item.media.hash], item.media.path).path);
  };
  const ranges = plans.flatMap((p) =>
    p.ranges.flatMap((r) => {
      const url = urlOf(r.source);
      return url ? [{ url, start: r.start, end: r.end }] : [];
    }),
  );
  const markers = plans
    .filter((p) => p.ranges.length > 0)
    .map((p) => ({
      id: p.sceneId,
      label: clip.scenes.find((s) => s.id === p.sceneId)?.kind ?? p.beat,
      start: p.outStart,
      end: p.outEnd,
    }));
  const broll: PlayerBroll[] = clipBrollEntries(clip, project.footage).flatMap((slot) => {
    const at = plans.find((p) => p.sceneId === slot.sceneId);
    const path = slot.asset?.path;
    if (!at || !path || slot.skip) return [];
    return [
      {
        id: slot.id,
        start: at.outStart + slot.offsetSec,
        duration: slot.durationSec,
        url: assetUrl(path),
        ...(slot.asset?.fileStart !== undefined ? { fileStart: slot.asset.fileStart } : {}),
        ...(slot.speed ? { speed: slot.speed } : {}),
      },
    ];
  });

  const preview = clip.voiceover ? (
    <div className="finish-vo-note">
      {missingVoice > 0 && <p role="status">{T.previewMissingVoice(missingVoice)}</p>}
      <VoiceoverPreview
        project={project}
        channel={channel}
        clip={clip}
        ratio={ratio}
        play={play}
        seek={seek}
        onTime={setClockAt}
        {...(compact ? { maxWidth: COMPACT_PREVIEW_PX } : {})}
      />
    </div>
  ) : ranges.length === 0 ? (
    <p className="muted">{T.noRanges}</p>
  ) : (
    <ScenePreview
      project={project}
      clip={clip}
      cutRanges={plans.flatMap((p) => p.ranges)}
      proxies={proxies}
      decorate={{ channel, shows: FINISH_SHOWS }}
      ranges={ranges}
      ratio={ratio}
      wholeClip
      {...(compact ? { maxWidth: COMPACT_PREVIEW_PX } : {})}
      markers={markers}
      broll={broll}
      play={play}
      seek={seek}
      onTime={setClockAt}
      pick={
        pick
          ? {
              at: clockAt,
              label: T.pickArrow,
              onPick: (p) => pick.settle(p),
              onCancel: () => pick.settle(null),
            }
          : null
      }
    />
  );

  return (
    <div className="screen finish-step">
      <PageHeader
        title={T.title(clip.title)}
        menuLabel={T.menu}
        menu={[
          {
            id: "play",
            label: <span aria-label={T.playAllAria}>{T.playAll}</span>,
            disabled: !clip.voiceover && ranges.length === 0,
            onSelect: () => setPlay(request()),
          },
          { id: "board", label: T.backToBoard, onSelect: () => navigate(boardPath) },
        ]}
        actions={
          <>
            {clip.ratios.length > 1 && (
              <select
                className="field__input"
                aria-label={T.ratio}
                value={ratio}
                onChange={(e) => setChosen(e.target.value as Ratio)}
              >
                {clip.ratios.map((r) => (
                  <option key={r}>{r}</option>
                ))}
              </select>
            )}
            <Button variant="primary" disabled={goDisabled} title={goTitle} onClick={goRender}>
              {T.goRender}
            </Button>
          </>
        }
      />
      {flashText && (
        <p className="finish-flash" role="status">
          {flashText}
        </p>
      )}
      {project.clips.length > 1 && (
        <nav className="finish-tabs" aria-label={T.clips}>
          {project.clips.map((c) => (
            <button
              key={c.id}
              type="button"
              className={`chip${c.id === clip.id ? " is-current" : ""}`}
              aria-current={c.id === clip.id ? "page" : undefined}
              onClick={() =>
                navigate(projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(c.id)}`))
              }
            >
              {c.title}
            </button>
          ))}
        </nav>
      )}
      <div className="finish-columns">
        <section className="finish-preview" aria-label={T.preview}>
          {preview}
          <p className="muted finish-tip">{T.previewTip}</p>
        </section>
        <div className="finish-sections">
          <section id={SECTION_ANCHORS.cover} className="finish-section">
            <HookSection {...panel} />
            <CoverPanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.color}>
            <ColorPanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.bumpers} className="finish-section">
            <BumpersSection {...panel} />
          </section>
          <section id={SECTION_ANCHORS.music}>
            <MusicPanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.sfx}>
            <SoundEffectsPanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.voiceFx} className="finish-section">
            <VoiceFxSection {...panel} lines={lines} voiceover={!!clip.voiceover} />
          </section>
          <section id={SECTION_ANCHORS.keywords}>
            <KeywordsPanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.transitions}>
            <TransitionsPanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.freeze}>
            <FreezePanel {...panel} />
          </section>
          <section id={SECTION_ANCHORS.look} className="finish-section">
            <SummarySection {...panel} />
          </section>
          <Button
            variant="primary"
            disabled={goDisabled}
            title={goTitle ?? T.renderAll(ratios)}
            onClick={goRender}
          >
            {T.goRender}
          </Button>
        </div>
      </div>
      {check && (
        <PreRenderDialog
          summary={check}
          clip={clip}
          picking={boardFlow.jobs}
          projectId={project.id}
          onClose={() => setCheck(null)}
          onPickBroll={() => navigate(boardPath)}
          onStart={startRenders}
        />
      )}
    </div>
  );
}
