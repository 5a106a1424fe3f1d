// The settings column of the storyboard: the selected scene's settings with its zoom and lines,
// and approving it (on to the next scene still to review).
import { useNavigate } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import type { BrollEntry } from "../../lib/broll/layers";
import type { PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip, DisplayScene, Project, Ratio } from "../../lib/project/types";
import { useChannelEdits } from "../shared/useChannelEdits";
import { Button } from "../../ui";
import { SceneLines } from "./SceneLines";
import { ZoomSection } from "./ZoomSection";
import { SceneSettings } from "./SceneSettings";
import { aiScenesOf } from "./storyboardRules";
import { useBoardEdits } from "./useBoardEdits";

const T = thBoard.board;

export function SettingsColumn(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  scene: DisplayScene;
  index: number;
  slots: readonly BrollEntry[];
  plan: ScenePlan | undefined;
  plans: readonly ScenePlan[];
  speech: PlanSpeech | null;
  busy: boolean;
  whole: boolean;
  clockAt: number | null;
  zoomPick: string | null;
  onZoomPick(id: string | null): void;
  setScene(id: string, change: (s: DisplayScene) => DisplayScene): void;
  arrange(change: (c: Clip) => Clip, label: string, then?: () => void): void;
  onSelect(id: string): void;
  onSeek(t: number): void;
  onSceneSeek(offset: number): void;
  onApprove(): void;
  allApproved: boolean;
  ratio: Ratio;
}) {
  const { project, channel, clip, scene, index, slots, plan, plans, speech, busy, whole } = props;
  const { clockAt, setScene, arrange, ratio } = props;
  const navigate = useNavigate();
  const channelEdits = useChannelEdits();
  const edits = useBoardEdits(project.id, clip.id);
  return (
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
        onSeek={props.onSeek}
        onSceneSeek={props.onSceneSeek}
        playhead={!whole && clockAt !== null && plan ? clockAt - plan.outStart : null}
        zoom={
          <ZoomSection
            scene={scene}
            plan={plan}
            channel={channel}
            sceneSec={plan ? plan.outEnd - plan.outStart : 0}
            playhead={!whole && clockAt !== null && plan ? clockAt - plan.outStart : 0}
            picking={props.zoomPick}
            onScene={(change) => setScene(scene.id, change)}
            onSeek={props.onSceneSeek}
            onPick={props.onZoomPick}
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
              isHook={scene.id === clip.board?.scenes.find((b) => b.coldOpenOf === undefined)?.id}
              disabled={busy}
              arrange={arrange}
              onClip={edits.changeClip}
              onVocabulary={(word) => channelEdits.rememberWord(channel.id, word)}
              onSelectScene={props.onSelect}
            />
          ) : null
        }
        onClip={edits.changeClip}
        onSlots={edits.setSlots}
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
          <Button variant="primary" onClick={props.onApprove}>
            {T.approve}
          </Button>
        )}
        {props.allApproved && (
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
  );
}
