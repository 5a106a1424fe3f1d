// The settings of the storyboard's selected scene: its framing, options, pictures, sounds,
// cards, animation, its lines and zoom, and the AI's revision of it.
import { type ReactNode, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import { clockSeconds } from "../../lib/board/timeline";
import type { BrollEntry } from "../../lib/broll/layers";
import type { PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip, DisplayScene, Project, Ratio } from "../../lib/project/types";
import { Button, Pill } from "../../ui";
import { latestJob, useBoardFlow } from "./flowAccess";
import { BrollSlots, slotDefaults } from "./BrollSlots";
import { channelBrollLook, sceneHasSpeech } from "../../lib/visuals/slots";
import { SceneCards } from "./SceneCards";
import { SceneAnimation } from "./SceneAnimation";
import { effectiveSettings } from "../../lib/ai/effective";
import { styleTheme } from "../../lib/style/themes";
import { framingHint } from "../../lib/output/plan";
import { SceneSounds } from "./SceneSounds";
import type { SuggestScene } from "../../lib/board/sfxPlace";
import { AiCostLine } from "../shared/AiCostLine";
import { sceneRevisePricer } from "./costs";
import { useBoardEdits } from "./useBoardEdits";
import { withSceneMatte } from "../../flow/boardEdits";

const T = thBoard.board;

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

export function SceneSettings(props: {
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
  const edits = useBoardEdits(project.id, clip.id);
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
            onSlots={edits.changeSlots}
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
              props.onSlots(withSceneMatte(props.slots, scene.id, on));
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
