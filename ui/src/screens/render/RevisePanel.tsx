// "What would you change in this clip?": a request in plain words becomes the AI's plan of fixed
// operations, the creator ticks which to carry out, and the clip is changed and rendered again
// (the files it replaces stay as a version).
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { Job } from "../../flow/tracker";
import { thRender } from "../../i18n/thRender";
import { toDisplayError } from "../../lib/errors/display";
import type { Ratio } from "../../lib/project/types";
import { geminiCostBaht } from "../../lib/dub/voices";
import { planCost, type EditOp, type RevisionPlan } from "../../lib/revise";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { answeringModels, useAiFacts } from "../shared/aiFacts";
import { AiCostLine } from "../shared/AiCostLine";
import { chargeNote, estimateLine, withNote } from "../shared/cost";
import { ErrorBox } from "../shared/StatusWidgets";
import { usePricingTranscripts } from "../shared/usePricing";
import { revisePlanEstimate, sceneRevisionsEstimate } from "./reviseCost";
import { cutToLimit, limitField } from "../../lib/thai/graphemes";

const T = thRender.revise;
const REQUEST_MAX = 600;
const SECTIONS = ["cover", "music", "sfx", "transitions"] as const;

export interface RevisePanelHandle {
  /** Puts a request in the box, scrolls to it and gives it the focus, the cursor at the end. */
  fill(text: string): void;
}

interface Props {
  projectId: string;
  clipId: string;
  ratios: readonly Ratio[];
  /** A render of the clip runs. */
  rendering: boolean;
  onFlash(text: string): void;
}

/** The cost lines of the checked operations. */
export function costLines(
  ops: readonly EditOp[],
  ratios: readonly string[],
  notes: {
    /** The provider of the clip's voice, once known. */
    voice?: string | null;
    /** The estimate of rewriting n scenes, when one is shown. */
    scenes?: (n: number) => string | null;
    /** What looking at the clip for the plan cost. */
    charged?: string | null;
  } = {},
): string[] {
  const lines: string[] = [];
  const { charged } = notes;
  const cost = planCost(ops);
  if (cost.voLines > 0) {
    const priced =
      notes.voice === "gemini"
        ? T.geminiVoice(geminiCostBaht(cost.voChars).toFixed(2))
        : notes.voice
          ? T.elevenVoice(cost.voChars)
          : "";
    lines.push(`${T.voiceLines(cost.voLines, cost.voChars)}${priced}`.replace(/ · $/, ""));
  }
  const scenes = ops.filter((op) => op.op === "reviseScene").length;
  if (scenes > 0) lines.push(withNote(T.sceneCalls(scenes), notes.scenes?.(scenes)));
  if (ops.some((op) => op.op === "setMusic" && op.mode === "mood")) lines.push(T.musicMood);
  lines.push(T.localRender(ratios.join(" + ")));
  if (charged) lines.push(T.charged(charged));
  lines.push(T.keptNote);
  return lines;
}

export const RevisePanel = forwardRef<RevisePanelHandle, Props>(function RevisePanel(
  { projectId, clipId, ratios, rendering, onFlash },
  ref,
) {
  const flow = useFlow();
  const navigate = useNavigate();
  const { state } = useStore();
  const project = state.projects.find((p) => p.id === projectId);
  const clip = project?.clips.find((c) => c.id === clipId);
  const channel = project && state.channels.find((c) => c.id === project.channelId);
  const facts = useAiFacts();
  const transcripts = usePricingTranscripts(project);
  const box = useRef<HTMLTextAreaElement>(null);
  const [text, setText] = useState("");
  const [plan, setPlan] = useState<RevisionPlan | null>(null);
  const [checked, setChecked] = useState<boolean[]>([]);
  const [failure, setFailure] = useState<unknown>(null);
  const [applying, setApplying] = useState(false);

  // New narration is voiced by the clip's voice, which decides what it costs.
  const [voice, setVoice] = useState<string | null>(null);
  const voicing = plan?.ops.some((op) => op.op === "editVoLine") ?? false;
  useEffect(() => {
    if (!voicing) return;
    let live = true;
    flow.voiceover.voiceConfig(projectId, clipId).then(
      (config) => live && setVoice(config.provider),
      () => live && setVoice(null),
    );
    return () => {
      live = false;
    };
    // The voice is read again for each plan that voices lines.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [voicing, plan, projectId, clipId]);

  const showPlan = (next: RevisionPlan | null) => {
    setPlan(next);
    setChecked(next ? next.ops.map((op) => op.op !== "unsupported") : []);
  };

  // A plan made before the screen was left is still waiting.
  useEffect(() => {
    const found = flow.revisePlans[`${projectId}:${clipId}`];
    if (found) showPlan(found);
    // Read once per clip; the flow's view changes with every job.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, clipId]);

  useImperativeHandle(ref, () => ({
    fill(request: string) {
      const next = cutToLimit(request, REQUEST_MAX);
      setText(next);
      const element = box.current;
      if (!element) return;
      element.scrollIntoView?.({ block: "center" });
      element.focus();
      // The value is set on the next render; the cursor goes to its end then.
      requestAnimationFrame(() => element.setSelectionRange(next.length, next.length));
    },
  }));

  // The clip's running change, planned or carried out: its "ยกเลิก" shows while it runs.
  const reviseJob: Job | undefined = Object.values(flow.jobs).find(
    (j) =>
      j.projectId === projectId &&
      j.kind === "clip-revise" &&
      j.target === clipId &&
      j.status === "running",
  );
  const planning = reviseJob !== undefined && !applying;

  const ask = () => {
    const request = text.trim();
    if (!request) return;
    setFailure(null);
    void flow.revise.plan(projectId, clipId, request).then(
      (made) => showPlan(made),
      (error: unknown) => {
        const shown = toDisplayError(error);
        if ((error as { code?: string })?.code !== "cancelled" && shown.message) setFailure(error);
      },
    );
  };

  const ops = plan ? plan.ops.filter((op, i) => op.op !== "unsupported" && checked[i]) : [];
  const supported = plan ? plan.ops.filter((op) => op.op !== "unsupported") : [];
  const moodPick = ops.some((op) => op.op === "setMusic" && op.mode === "mood");

  const apply = () => {
    if (!plan || ops.length === 0) return;
    setApplying(true);
    void flow.revise.apply(projectId, clipId, ops).then(
      (outcome) => {
        setApplying(false);
        showPlan(null);
        if (outcome && "musicMood" in outcome) {
          setText("");
          onFlash(T.musicFlash);
          navigate(
            projectStepPath(
              projectId,
              "finish",
              `?clip=${encodeURIComponent(clipId)}&section=music&mood=${encodeURIComponent(outcome.musicMood)}`,
            ),
          );
        } else if (outcome) {
          onFlash(T.renderingFlash(outcome.rendering.join(" + ")));
        }
      },
      (error: unknown) => {
        // The plan stays for another try.
        setApplying(false);
        onFlash(toDisplayError(error).message);
      },
    );
  };

  const discard = () => {
    void flow.revise.discard(projectId, clipId);
    showPlan(null);
  };

  const finishPath = (section: string) =>
    projectStepPath(projectId, "finish", `?clip=${encodeURIComponent(clipId)}&section=${section}`);

  return (
    <section className="render-step__revise" aria-label={T.heading}>
      <h3>{T.heading}</h3>
      <textarea
        ref={box}
        className="field__input"
        aria-label={T.heading}
        rows={3}
        placeholder={T.placeholder}
        value={text}
        onChange={(event) => setText(limitField(text, event.target, REQUEST_MAX))}
      />
      <div className="render-step__chips">
        {T.examples.map((example) => (
          <Button
            key={example}
            size="sm"
            variant="ghost"
            onClick={() => setText(example.replace(/…$/, ""))}
          >
            {example}
          </Button>
        ))}
      </div>
      <div className="render-step__revise-ask">
        <Button variant="primary" disabled={planning || !text.trim()} onClick={ask}>
          {planning ? T.planning : T.ask}
        </Button>
        {reviseJob && (
          <Button size="sm" onClick={() => flow.cancel(reviseJob.id)}>
            {T.cancel}
          </Button>
        )}
        <AiCostLine
          costKey={JSON.stringify([clipId, text.trim(), transcripts !== null])}
          price={(models) =>
            project && clip && channel && transcripts
              ? revisePlanEstimate(models, { project, channel, clip, transcripts, request: text })
              : null
          }
        />
      </div>
      {failure !== null && (
        <ErrorBox
          error={toDisplayError(failure)}
          {...(text.trim() ? { onRetry: ask } : {})}
          onDismiss={() => setFailure(null)}
        />
      )}
      {plan && (
        <div className="render-step__plan">
          <p>{T.youAsked(plan.request)}</p>
          {plan.reply && <p>{T.aiSaid(plan.reply)}</p>}
          {supported.length === 0 ? (
            <p>{T.nothing}</p>
          ) : (
            <ul>
              {plan.ops.map((op, i) =>
                op.op === "unsupported" ? null : (
                  <li key={i}>
                    <label>
                      <input
                        type="checkbox"
                        checked={checked[i] ?? false}
                        onChange={(event) =>
                          setChecked(checked.map((c, j) => (j === i ? event.target.checked : c)))
                        }
                      />{" "}
                      {plan.lines[i]}
                    </label>
                  </li>
                ),
              )}
            </ul>
          )}
          {plan.ops.map((op, i) =>
            op.op === "unsupported" ? (
              <p key={`u${i}`} className="render-step__stale" role="note">
                {plan.lines[i]}
              </p>
            ) : null,
          )}
          {ops.length > 0 && (
            <div className="render-step__costs">
              <h4>{T.costHeading}</h4>
              <ul>
                {costLines(ops, ratios, {
                  voice,
                  scenes: (n) => {
                    const models = answeringModels(facts);
                    return models ? estimateLine(facts, sceneRevisionsEstimate(models, n)) : null;
                  },
                  charged: chargeNote(facts, plan.meta),
                }).map((line) => (
                  <li key={line}>{line}</li>
                ))}
              </ul>
            </div>
          )}
          <div className="render-step__revise-ask">
            <Button
              variant="primary"
              disabled={ops.length === 0 || applying || rendering}
              title={rendering ? T.waitRender : undefined}
              onClick={apply}
            >
              {moodPick ? T.applyMusic : T.apply}
            </Button>
            <Button variant="ghost" onClick={discard}>
              {T.discard}
            </Button>
          </div>
        </div>
      )}
      <p className="render-step__quick">
        {T.quick}{" "}
        {SECTIONS.map((section) => (
          <Button
            key={section}
            size="sm"
            variant="ghost"
            onClick={() => navigate(finishPath(section))}
          >
            {T.sections[section]}
          </Button>
        ))}
        <Button
          size="sm"
          variant="ghost"
          onClick={() =>
            navigate(
              projectStepPath(projectId, "storyboard", `?clip=${encodeURIComponent(clipId)}`),
            )
          }
        >
          {T.scenes}
        </Button>
      </p>
    </section>
  );
});
