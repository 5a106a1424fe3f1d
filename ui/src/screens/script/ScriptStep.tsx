// The script step: the brief, the target length and the structure, then either the AI writes
// the script (whole, or one section at a time) or the creator pastes their own. Every edit goes
// straight into the project document; AI work runs as the flow's jobs.
import { type FormEvent, useEffect, useMemo, useState } from "react";
import { Link, useNavigate } from "react-router";
import { type FlowValue, useFlow } from "../../app/flow";
import { channelPath, projectStepPath } from "../../app/paths";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { stepLabel } from "../../app/steps";
import type { Job } from "../../flow/tracker";
import { scriptWriting } from "../../flow/script";
import { thFlow } from "../../i18n/thFlow";
import { thScript } from "../../i18n/thScript";
import { channelContext } from "../../lib/ai/context";
import { effectiveSettings } from "../../lib/ai/effective";
import { importErrorMessage } from "../../lib/docimport/messages";
import { readScriptFile } from "../../lib/docimport/scriptFile";
import { scriptExpectedOutput, scriptStep, SCRIPT_TASK } from "../../lib/writing/script";
import { stepModelRequest } from "../../lib/writing/common";
import { toDisplayError } from "../../lib/errors/display";
import { fitBeatsToTarget } from "../../lib/length/fit";
import { briefTargetSec } from "../../lib/length/presets";
import { beatTone } from "../../lib/project/beats";
import { DEFAULT_MONTAGE } from "../../lib/story/montage";
import { makeId } from "../../lib/project/ids";
import type { Beat, Project, ScriptLine } from "../../lib/project/types";
import {
  parseScriptText,
  parseScriptWithAi,
  scriptPartsToBeats,
} from "../../lib/writing/scriptParse";
import type { SourceModels } from "../../bridge/commands.gen";
import { useStore } from "../../store";
import { useChannelEdits } from "../shared/useChannelEdits";
import { PageHeader } from "../../ui";
import { useTransientStatus } from "../../ui/useTransientStatus";
import {
  ErrorBox,
  JobProgressRow,
  type ScriptProgress,
  ScriptWritingStatus,
  SectionPlaceholder,
} from "../shared/StatusWidgets";
import { AiCostLine } from "../shared/AiCostLine";
import { requestEstimate } from "../shared/cost";
import "./script.css";
import { ScriptBrief } from "./ScriptBrief";
import { type ScriptEdits, useScriptEdits } from "./useScriptEdits";
import { spokenLength, structureTotal } from "./scriptRules";

export const SCRIPT_TEXTS = thScript;

const T = SCRIPT_TEXTS;
const TONE_WORDS = T.toneWords;
const FLASH_LONG_MS = 4000;

export { spokenLength, structureTotal } from "./scriptRules";

const isVoiceOver = (project: Project): boolean => {
  const speaker = (project.override?.speaker as string | undefined) ?? project.brief.speaker;
  return project.startMode === "pasted-script" || speaker === "ai-voice" || speaker === "mixed";
};

/**
 * Plans the voice-over from the script as the project now holds it and opens that clip's
 * storyboard, which shows the plan running and, when it fails, its error with a retry.
 */
async function planVoiceover(
  flow: FlowValue,
  project: Project,
  open: (path: string) => void,
): Promise<void> {
  const clipId = await flow.voiceover.ensureClip(project.id, project.title || project.brief.topic);
  // The storyboard shows this job's progress and its failure; nothing is left to do here.
  flow.voiceover.plan(project.id, clipId).catch(() => undefined);
  open(projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(clipId)}`));
}

/** The estimate of writing the whole script as the write button would. */
function scriptWritingEstimate(
  models: SourceModels,
  project: Project,
  channel: StepScreenProps["channel"],
) {
  const { request } = scriptWriting(project, channel);
  return requestEstimate(
    models,
    stepModelRequest(scriptStep(request)),
    SCRIPT_TASK.id,
    scriptExpectedOutput(request.brief),
  );
}

export function ScriptStep({ project, channel }: StepScreenProps) {
  const flow = useFlow();
  const channelEdits = useChannelEdits();
  const edits = useScriptEdits(project.id);
  const navigate = useNavigate();
  const [flash, showFlash] = useTransientStatus();
  const [longFlash, showLongFlash] = useTransientStatus(FLASH_LONG_MS);
  const [fittedTarget, setFittedTarget] = useState<number | null>(null);
  const [command, setCommand] = useState("");
  const projectId = project.id;

  useEffect(() => {
    flow.openProject(projectId).catch(() => undefined);
  }, [projectId]);

  const jobs = useMemo(
    () => Object.values(flow.jobs).filter((job) => job.projectId === projectId),
    [flow.jobs, projectId],
  );
  const latestOf = (kind: Job["kind"], target?: string) =>
    jobs
      .filter((job) => job.kind === kind && (target === undefined || job.target === target))
      .sort((a, b) => b.startedAt - a.startedAt)[0];
  const scriptJob = latestOf("script");
  const writing = scriptJob?.status === "running";
  const revising = jobs.find((job) => job.kind === "script-revise" && job.status === "running");

  const target = briefTargetSec(project.brief);
  const total = structureTotal(project.beats);
  const spoken = spokenLength(project.script, project.beats);
  const filled = project.script.filter((line) => line.text.trim() !== "").length;
  const aiTemplate = project.templateId === "ai";

  const fitToTarget = (seconds: number | null) => {
    if (!seconds) return;
    edits.fitToTarget(seconds);
    setFittedTarget(seconds);
  };

  const pillText = writing
    ? T.pill.writing
    : revising
      ? T.pill.revising(
          (project.script.find((line) => line.beatId === revising.target)?.tag ?? "").split(
            " ·",
          )[0] ?? "",
        )
      : filled === 0
        ? T.pill.none
        : filled === project.script.length
          ? T.pill.full
          : T.pill.partial;

  const [refusal, setRefusal] = useState<ReturnType<typeof toDisplayError> | null>(null);
  const [leaveError, setLeaveError] = useState<ReturnType<typeof toDisplayError> | null>(null);
  const writeWhole = (instruction?: string) =>
    flow
      .writeScript(projectId, instruction)
      .catch((error: unknown) => setRefusal(toDisplayError(error)));

  const draft = flow.scriptDrafts[projectId];
  const progress: ScriptProgress | null =
    writing && draft
      ? {
          startedAt: scriptJob.startedAt,
          streaming: scriptJob.message !== thFlow.streaming.local,
          chars: draft.reduce((sum, line) => sum + line.text.length, 0),
          beats: Object.fromEntries(draft.map((line) => [line.beatId, line.text])),
        }
      : null;

  const saveTemplate = () => {
    const name = T.templateName(project.title);
    const existing = channel.structureTemplates.find((entry) => entry.name === name);
    const id = existing?.id ?? makeId("tpl");
    channelEdits.saveStructureTemplate(channel.id, {
      id,
      name,
      approxSec: total,
      beats: project.beats,
    });
    edits.setTemplateId(id);
    showLongFlash(existing ? T.templateUpdated(name) : T.templateSaved(name));
  };

  const voiceOver = isVoiceOver(project);
  const emptyNotWriting = project.script.filter((line) => line.text.trim() === "" && !line.writing);

  return (
    <div className="screen step-screen script-step" data-step="script">
      <PageHeader
        eyebrow={stepLabel(project, "script")}
        title={T.title}
        actions={
          <>
            <span className="pill" role="status">
              {pillText}
            </span>
            <button type="button" className="btn btn-sm" onClick={() => showFlash(T.shotListLater)}>
              {T.shotList}
            </button>
          </>
        }
      />
      {(flash || longFlash) && (
        <div className="script-flash" role="status">
          {longFlash ?? flash}
        </div>
      )}

      <ScriptBrief
        project={project}
        channel={channel}
        edits={edits}
        fitToTarget={fitToTarget}
        fittedTarget={fittedTarget}
      />

      {project.scriptSource === "paste" ? (
        <PastePanel project={project} voiceOver={voiceOver} />
      ) : (
        <>
          <ChannelStyleBox project={project} channel={channel} edits={edits} />
          <Structure
            project={project}
            channelTemplates={channel.structureTemplates}
            defaultTemplateId={channel.defaultTemplateId}
            target={target}
            edits={edits}
            onSaveTemplate={saveTemplate}
          />

          <section className="script-sections">
            <h2>{aiTemplate && !project.aiBeats ? T.title : T.heading(spoken)}</h2>
            <div className="script-actions">
              <button
                type="button"
                className="btn btn-primary"
                disabled={writing || (!aiTemplate && project.beats.length === 0)}
                onClick={() => void writeWhole()}
              >
                {filled > 0 ? T.rewrite : T.write}
              </button>
              <AiCostLine
                costKey={JSON.stringify([
                  project.brief,
                  project.beats,
                  project.templateId,
                  project.override,
                  channel.profile,
                  channel.rules,
                ])}
                price={(models) => scriptWritingEstimate(models, project, channel)}
              />
              {filled > 0 && emptyNotWriting.length > 0 && !writing && (
                <button
                  type="button"
                  className="btn"
                  onClick={async () => {
                    for (const line of emptyNotWriting) {
                      await flow.reviseBeat(projectId, line.beatId, T.fillInstruction);
                    }
                  }}
                >
                  {T.fillEmpty(emptyNotWriting.length)}
                </button>
              )}
            </div>
            {refusal && <ErrorBox error={refusal} onDismiss={() => setRefusal(null)} />}
            {scriptJob && <ScriptJobState job={scriptJob} onRetry={() => void writeWhole()} />}

            {progress && draft ? (
              <>
                <ScriptWritingStatus
                  progress={progress}
                  onStop={() => flow.cancel(scriptJob!.id)}
                />
                {draft.map((line) => (
                  <SectionPlaceholder key={line.beatId} section={line} progress={progress} />
                ))}
              </>
            ) : (
              project.script.map((line) => (
                <SectionCard key={line.beatId} project={project} line={line} jobs={jobs} />
              ))
            )}

            <form
              className="script-command"
              onSubmit={(event) => {
                event.preventDefault();
                if (writing || command.trim() === "") return;
                void writeWhole(command.trim());
                setCommand("");
              }}
            >
              <input
                className="field__input"
                aria-label={T.askAi}
                placeholder={T.commandPlaceholder}
                value={command}
                onChange={(event) => setCommand(event.target.value)}
              />
              <button type="submit" className="btn" disabled={writing}>
                {T.askAi}
              </button>
            </form>
          </section>
        </>
      )}

      {!voiceOver && <MontageCard project={project} edits={edits} />}

      {voiceOver ? (
        <div className="script-leave">
          <button
            type="button"
            className="btn btn-primary"
            disabled={filled === 0 || writing}
            onClick={() =>
              planVoiceover(flow, project, navigate).catch((error: unknown) =>
                setLeaveError(toDisplayError(error)),
              )
            }
          >
            {T.voiceAndPictures}
          </button>
          {leaveError && <ErrorBox error={leaveError} onDismiss={() => setLeaveError(null)} />}
        </div>
      ) : (
        <div className="script-leave">
          <button
            type="button"
            className="btn"
            onClick={() => navigate(projectStepPath(projectId, "footage"))}
          >
            {T.skip}
          </button>
          <button
            type="button"
            className="btn btn-primary"
            onClick={() => navigate(projectStepPath(projectId, "footage"))}
          >
            {T.shoot}
          </button>
        </div>
      )}
    </div>
  );
}

function ScriptJobState({ job, onRetry }: { job: Job; onRetry: () => void }) {
  const flow = useFlow();
  if (job.status === "cancelled") return <div className="muted">{T.stopped}</div>;
  if (job.status === "error" && job.error) {
    return (
      <ErrorBox
        error={toDisplayError(job.error)}
        onRetry={onRetry}
        onDismiss={() => flow.dismiss(job.id)}
      />
    );
  }
  return null;
}

function SectionCard({ project, line, jobs }: { project: Project; line: ScriptLine; jobs: Job[] }) {
  const flow = useFlow();
  const edits = useScriptEdits(project.id);
  const [asking, setAsking] = useState(false);
  const [instruction, setInstruction] = useState("");
  const job = jobs
    .filter((entry) => entry.kind === "script-revise" && entry.target === line.beatId)
    .sort((a, b) => b.startedAt - a.startedAt)[0];
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (instruction.trim() === "") return;
    void flow.reviseBeat(project.id, line.beatId, instruction.trim());
    setInstruction("");
    setAsking(false);
  };
  return (
    <article className="script-card" data-beat={line.beatId}>
      <div className="script-card__head">
        <span className={`pill tone-${line.tone}`}>{line.tag}</span>
        {line.meta && <span className="muted">{line.meta}</span>}
        {line.metaTag && (
          <span className={`pill tone-${line.metaTag.tone}`}>{line.metaTag.text}</span>
        )}
        <button type="button" className="btn btn-sm" onClick={() => setAsking((open) => !open)}>
          {T.askAi}
        </button>
      </div>
      {asking && (
        <form className="script-command" onSubmit={submit}>
          <input
            className="field__input"
            aria-label={`${T.askAi} · ${line.tag}`}
            placeholder={T.askPlaceholder}
            value={instruction}
            onChange={(event) => setInstruction(event.target.value)}
          />
          <button type="submit" className="btn btn-sm">
            {T.send}
          </button>
        </form>
      )}
      {job?.status === "running" ? (
        <JobProgressRow job={job} onCancel={() => flow.cancel(job.id)} />
      ) : (
        <textarea
          className="field__input"
          rows={3}
          aria-label={line.tag}
          value={line.text}
          onChange={(event) => edits.setSectionText(line.beatId, event.target.value)}
        />
      )}
      {job?.status === "error" && job.error && (
        <ErrorBox error={toDisplayError(job.error)} onDismiss={() => flow.dismiss(job.id)} />
      )}
      {job?.status === "done" && job.message && (
        <div className="muted">{T.aiSaid(job.message)}</div>
      )}
    </article>
  );
}

function Structure({
  project,
  channelTemplates,
  defaultTemplateId,
  target,
  edits,
  onSaveTemplate,
}: {
  project: Project;
  channelTemplates: readonly { id: string; name: string; beats: Beat[] }[];
  defaultTemplateId: string;
  target: number | null;
  edits: ScriptEdits;
  onSaveTemplate: () => void;
}) {
  const known = channelTemplates.some((entry) => entry.id === project.templateId);
  const setBeats = (beats: Beat[], templateId?: string) => edits.setStructure(beats, templateId);
  const pick = (id: string) => {
    if (id === "ai") {
      edits.letAiMakeStructure();
      return;
    }
    const template = channelTemplates.find((entry) => entry.id === id);
    if (!template) return;
    const copied = template.beats.map((beat) => ({ ...beat, id: makeId("b") }));
    setBeats(target ? fitBeatsToTarget(copied, target) : copied, id);
  };
  const beats = project.beats;
  const move = (index: number, by: number) => {
    const next = [...beats];
    const [beat] = next.splice(index, 1);
    next.splice(index + by, 0, beat!);
    setBeats(next);
  };
  const edit = (index: number, change: Partial<Beat>) =>
    setBeats(beats.map((beat, at) => (at === index ? { ...beat, ...change } : beat)));

  return (
    <section className="script-structure">
      <label className="field">
        <span className="field__label">{T.template}</span>
        <select value={project.templateId} onChange={(event) => pick(event.target.value)}>
          {channelTemplates.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.name}
              {entry.id === defaultTemplateId ? T.channelDefault : ""}
            </option>
          ))}
          <option value="ai">{T.aiStructure}</option>
          {!known && project.templateId !== "ai" && (
            <option value={project.templateId}>{T.customStructure}</option>
          )}
        </select>
      </label>
      {project.templateId === "ai" ? (
        project.aiBeats ? (
          <div className="script-row">
            <div className="chips">
              {beats.map((beat) => (
                <span key={beat.id} className={`pill tone-${beatTone(beat.kind)}`}>
                  {beat.label}
                </span>
              ))}
            </div>
            <span className="muted">{T.aiMade(beats.length)}</span>
            <button type="button" className="btn btn-sm" onClick={() => setBeats(beats)}>
              {T.ownStructure}
            </button>
          </div>
        ) : (
          <div className="muted">{T.aiWill(target ? T.seconds(target) : T.aiWillAuto)}</div>
        )
      ) : (
        <>
          <ol className="beat-rows">
            {beats.map((beat, index) => (
              <li key={beat.id} className="beat-row">
                <span className={`beat-row__bar tone-${beatTone(beat.kind)}`} aria-hidden />
                <button
                  type="button"
                  className="btn btn-sm"
                  aria-label={T.up}
                  disabled={index === 0}
                  onClick={() => move(index, -1)}
                >
                  ↑
                </button>
                <button
                  type="button"
                  className="btn btn-sm"
                  aria-label={T.down}
                  disabled={index === beats.length - 1}
                  onClick={() => move(index, 1)}
                >
                  ↓
                </button>
                <input
                  className="field__input"
                  aria-label={T.beatName(index + 1)}
                  value={beat.label}
                  onChange={(event) => edit(index, { label: event.target.value })}
                />
                <input
                  type="number"
                  min={1}
                  max={600}
                  className="field__input beat-row__sec"
                  aria-label={T.beatSec(beat.label)}
                  value={beat.durationSec}
                  onChange={(event) =>
                    edit(index, {
                      durationSec: Math.min(600, Math.max(1, Number(event.target.value) || 1)),
                    })
                  }
                />
                <button
                  type="button"
                  className="btn btn-sm"
                  aria-label={T.removeBeat}
                  onClick={() => setBeats(beats.filter((_, at) => at !== index))}
                >
                  ×
                </button>
              </li>
            ))}
          </ol>
          <div className="script-row">
            <button
              type="button"
              className="btn btn-sm"
              onClick={() =>
                setBeats([
                  ...beats,
                  { id: makeId("b"), kind: "point", label: T.newBeat, durationSec: 10 },
                ])
              }
            >
              {T.addBeat}
            </button>
            <button type="button" className="btn btn-sm" onClick={onSaveTemplate}>
              {T.saveTemplate}
            </button>
          </div>
        </>
      )}
    </section>
  );
}

function MontageCard({ project, edits }: { project: Project; edits: ScriptEdits }) {
  const montage = project.scriptMontage ?? DEFAULT_MONTAGE;
  const set = (next: Partial<typeof montage>) => edits.setMontage(next);
  return (
    <section className="script-montage">
      <h2>{T.montage}</h2>
      <div className="chips" role="radiogroup" aria-label={T.montage}>
        {(["narration", "directions"] as const).map((role) => (
          <button
            key={role}
            type="button"
            role="radio"
            aria-checked={montage.role === role}
            className={`btn btn-sm${montage.role === role ? " btn-primary" : ""}`}
            onClick={() => set({ role })}
          >
            {T.montageRoles[role]}
          </button>
        ))}
      </div>
      <label className="field">
        <span className="field__label">{T.pace}</span>
        <select
          value={String(montage.pace)}
          onChange={(event) =>
            set({ pace: event.target.value === "auto" ? "auto" : Number(event.target.value) })
          }
        >
          <option value="auto">{T.paceAuto}</option>
          {[1, 2, 3, 4, 5].map((n) => (
            <option key={n} value={n}>
              {T.paceSec(n)}
            </option>
          ))}
        </select>
      </label>
      <div className="muted">
        {montage.pace === "auto" ? T.paceHintAuto : T.paceHint(montage.pace)}
      </div>
    </section>
  );
}

function PastePanel({ project, voiceOver }: { project: Project; voiceOver: boolean }) {
  const flow = useFlow();
  const navigate = useNavigate();
  const { channelById } = useStore();
  const edits = useScriptEdits(project.id);
  const [text, setText] = useState(project.pastedScript ?? "");
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const apply = async () => {
    setProblem(null);
    setBusy(true);
    try {
      let parsed = parseScriptText(text);
      if (parsed.unclear) {
        const abort = new AbortController();
        const handle = flow.track("script-revise", project.id, T.aiSplit, undefined, abort);
        try {
          const byAi = await parseScriptWithAi(
            { context: channelContext(channelById(project.channelId), project), text },
            { signal: abort.signal },
          );
          handle.finish();
          parsed = { ...parsed, parts: byAi.parts };
        } catch (error) {
          handle.finish(error);
          if (abort.signal.aborted || (error as { code?: string })?.code === "cancelled") return;
        }
      }
      if (!parsed.parts.some((part) => part.say.trim() !== "")) {
        setProblem(T.noSpeech);
        return;
      }
      const made = scriptPartsToBeats(parsed.parts, text);
      edits.takePasted(made);
      // The plan reads the beats and script just stored.
      if (voiceOver) await planVoiceover(flow, project, navigate);
    } catch (error) {
      setProblem(toDisplayError(error).message);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="script-paste">
      <label className="field">
        <span className="field__label">{T.paste}</span>
        <textarea
          className="field__input"
          rows={10}
          placeholder={T.pastePlaceholder}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <div className="script-row">
        <label className="btn btn-sm">
          {T.openFile}
          <input
            type="file"
            hidden
            accept=".txt,.md,.markdown,.docx"
            onChange={async (event) => {
              const file = event.target.files?.[0];
              event.target.value = "";
              if (!file) return;
              try {
                setText(await readScriptFile(file));
                setProblem(null);
              } catch (error) {
                setProblem(importErrorMessage(error));
              }
            }}
          />
        </label>
        <button
          type="button"
          className="btn btn-primary"
          disabled={busy || text.trim() === ""}
          onClick={() => void apply()}
        >
          {voiceOver ? T.pasteToBoard : T.usePaste}
        </button>
      </div>
      {problem && (
        <div role="alert" className="form-error">
          {problem}
        </div>
      )}
    </section>
  );
}

function ChannelStyleBox({
  project,
  channel,
  edits,
}: {
  project: Project;
  channel: StepScreenProps["channel"];
  edits: ScriptEdits;
}) {
  const [open, setOpen] = useState(false);
  const [tones, setTones] = useState(false);
  const settings = effectiveSettings(channel, project);
  const overridden = project.override?.tone !== undefined;
  const toggle = (word: string) => edits.toggleTone(channel, word);
  return (
    <section className="script-channel">
      <button
        type="button"
        className="btn btn-sm"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {T.channelBox(channel.name, open)}
        {!open && overridden && <span className="pill tone-purple">{T.adjusted}</span>}
      </button>
      {open && (
        <div className="script-row">
          <Link to={channelPath(channel.id, "ai")}>{T.editAtChannel}</Link>
          <span className="pill">{T.audience(settings.audience.value.join(", "))}</span>
          <span className="pill">
            {T.tone(settings.tone.value.join(", "))}
            {overridden ? T.projectOnly : ""}
          </span>
          {settings.masterPrompt.value.trim() !== "" && (
            <span className="pill">{T.masterPrompt}</span>
          )}
          <button type="button" className="btn btn-sm" onClick={() => setTones(!tones)}>
            {T.adjustHere}
          </button>
          {tones && (
            <div className="chips">
              {TONE_WORDS.map((word) => (
                <button
                  key={word}
                  type="button"
                  aria-pressed={settings.tone.value.includes(word)}
                  className={`btn btn-sm${settings.tone.value.includes(word) ? " btn-primary" : ""}`}
                  onClick={() => toggle(word)}
                >
                  {word}
                </button>
              ))}
              {overridden && (
                <button type="button" className="btn btn-sm" onClick={() => edits.clearTone()}>
                  {T.backToChannel}
                </button>
              )}
            </div>
          )}
        </div>
      )}
    </section>
  );
}
