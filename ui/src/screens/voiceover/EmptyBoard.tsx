// The voice-over board before its clip has scenes: the paste panel of pasted-script projects, or
// the ways to start (the footage's story, the AI's narration lines of the script, a screen
// recording), and the planning line while the AI cuts the script.
import { useNavigate } from "react-router";
import type { PageError } from "../../bridge/errors";
import type { SourceModels } from "../../bridge/commands.gen";
import { projectStepPath } from "../../app/paths";
import type { VoiceConfig } from "../../flow/voiceover";
import { voiceoverPlanRequest } from "../../flow/voiceoverRules";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { CostEstimate } from "../../lib/ai/cost";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { stepModelRequest } from "../../lib/writing/common";
import { splitVoiceoverStep } from "../../lib/writing/voiceover";
import { Button } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import { requestEstimate } from "../shared/cost";
import { PastePanel } from "./PastePanel";

/** What the AI's cut of the script into narration lines would cost. */
function planEstimate(
  models: SourceModels,
  project: Project,
  channel: Channel,
  clip: Clip | undefined,
): CostEstimate | null {
  try {
    const request = voiceoverPlanRequest(project, channel, clip);
    const chars = request.beats.reduce((n, b) => n + [...b.text].length, 0);
    return requestEstimate(
      models,
      stepModelRequest(splitVoiceoverStep(request).step),
      "voiceover",
      200 + Math.round(1.2 * chars),
    );
  } catch {
    // A script without words to cut has nothing to price.
    return null;
  }
}

export function EmptyBoard(props: {
  project: Project;
  channel: Channel;
  clip: Clip | undefined;
  voice: { config: VoiceConfig | null; error: PageError | null; loading: boolean };
  busy: boolean;
  planning: boolean;
  hasScript: boolean;
  onPlan(): void;
  onStartScreen(): void;
}) {
  const { project, channel, clip } = props;
  const navigate = useNavigate();
  const pasted = project.startMode === "pasted-script";
  const footageVo = project.startMode === "footage-vo" || project.storyMode === "footage-vo";
  return (
    <>
      {pasted && (
        <PastePanel
          project={project}
          channel={channel}
          clip={clip}
          voice={props.voice}
          busy={props.busy}
        />
      )}
      {props.planning ? (
        <p role="status">{T.planning}</p>
      ) : (
        !pasted && (
          <div className="card vo-board__empty">
            <p>{T.noCamera}</p>
            <div className="vo-board__actions">
              {footageVo && (
                <Button onClick={() => navigate(projectStepPath(project.id, "story"))}>
                  {T.fromFootageStory}
                </Button>
              )}
              {props.hasScript ? (
                <>
                  <Button variant="primary" onClick={props.onPlan}>
                    {T.planAi}
                  </Button>
                  <AiCostLine
                    costKey={JSON.stringify([project.beats, project.script, project.title])}
                    price={(models) => planEstimate(models, project, channel, clip)}
                  />
                </>
              ) : (
                <Button onClick={() => navigate(projectStepPath(project.id, "script"))}>
                  {T.writeFirst}
                </Button>
              )}
              <Button onClick={props.onStartScreen}>{T.startScreen}</Button>
            </div>
          </div>
        )
      )}
    </>
  );
}
