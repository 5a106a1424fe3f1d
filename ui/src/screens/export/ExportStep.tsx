// The export step: the finished clip handed to the user as an MP4, subtitles, a CapCut draft or
// an editor project file, beside its post text and, when direct posting is on, the publishing
// section. Every command failure is a flash line; the screen stays usable.
import { Suspense, useEffect, useMemo, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate, useSearchParams } from "react-router";
import { ask, isInShell, openDialog, saveDialog } from "../../bridge";
import {
  exportCapcut,
  exportCapcutExtraBytes,
  exportCapcutInfo,
  exportNle,
  type CapcutInfo,
  type NleFormat,
} from "../../bridge/editorExport";
import { brollCredits } from "../../bridge/broll";
import { assetUrl } from "../../bridge/assets";
import { useFlow } from "../../app/flow";
import { renderTarget } from "../../flow/render";
import { runningJobOf } from "../../flow/tracker";
import { HOME_PATH, projectStepPath } from "../../app/paths";
import { stepLabel } from "../../app/steps";
import { track } from "../../lib/analytics";
import { channelContext, effectiveSettings, type JsonTaskMeta } from "../../lib/ai";
import { brollCreditLines, clipBrollEntries } from "../../lib/broll/layers";
import { recordFirstExport } from "../../lib/onboarding/milestones";
import { SAMPLE_PROJECT_ID } from "../../lib/project/sampleIds";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../../lib/project/types";
import { postingOn } from "../../lib/social/posting";
import { writePostText } from "../../lib/writing/captions";
import { readPartialJson } from "../../lib/writing/partialJson";
import { useStore } from "../../store";
import { Button, PageHeader } from "../../ui";
import { ClipScorePanel } from "../render/ClipScorePanel";
import { useStaleRatios } from "../render/useCurrentPlans";
import { useAiFacts } from "../shared/aiFacts";
import { chargeNote } from "../shared/cost";
import {
  failureText,
  NO_CAPCUT_INFO,
  runExport,
  saveEditorProject,
  sendToCapcut,
  type EditorExportDeps,
  type ExportKind,
  type ExportResult,
} from "./editorExport";
import { NLE_FORMATS, thExport as T } from "../../i18n/thExport";
import { FirstExportBanner } from "./FirstExportBanner";
import { basePostText, copyKeys, renderFacts, shownPostText } from "./postText";
import "./export.css";
import { ExportPlaceholder } from "./ExportPlaceholder";
import { useFlash } from "./useFlash";
import { PostTextPanel } from "./PostTextPanel";

const PublishSection = lazyChunk(() =>
  import("../publish/PublishSection").then((module) => ({ default: module.PublishSection })),
);
const DubPanel = lazyChunk(() =>
  import("./DubPanel").then((module) => ({ default: module.DubPanel })),
);
// The cover tools come with the first clip that has a saved cover.
const CoverFilesBlock = lazyChunk(() =>
  import("../cover/CoverFilesBlock").then((module) => ({ default: module.CoverFilesBlock })),
);

export function ExportStep({ project, channel }: { project: Project; channel: Channel }) {
  const [params] = useSearchParams();
  const wanted = params.get("clip");
  const clip = project.clips.find((c) => c.id === wanted) ?? project.clips[0];
  if (!clip || !(clip.board || clip.voiceover)) {
    return <ExportPlaceholder project={project} channel={channel} clip={clip} />;
  }
  return <ExportScreen key={clip.id} project={project} channel={channel} clip={clip} />;
}

/** The ratio shown: the first with a render, else the first, else the brief's. */
export function startRatio(clip: Clip, briefRatio: string): string {
  return clip.ratios.find((r) => clip.renders?.[r]) ?? clip.ratios[0] ?? (briefRatio as Ratio);
}

function ExportScreen({
  project,
  channel,
  clip,
}: {
  project: Project;
  channel: Channel;
  clip: Clip;
}) {
  const navigate = useNavigate();
  const store = useStore();
  const ai = useAiFacts();
  const flow = useFlow();
  const inShell = isInShell();
  const briefRatio = String((project.brief as { ratio?: unknown }).ratio ?? "9:16");
  const [chosen, setChosen] = useState(() => startRatio(clip, briefRatio));
  const ratio = clip.ratios.includes(chosen as Ratio) ? chosen : startRatio(clip, briefRatio);
  const [flash, setFlash] = useFlash();
  // The first MP4 this installation saved, greeted by its banner.
  const [firstSave, setFirstSave] = useState<{ path: string; ratio: Ratio } | null>(null);
  const [busy, setBusy] = useState<ExportKind | null>(null);
  // The last export's result; a dub's is shown in the dub panel.
  const [result, setResult] = useState<(ExportResult & { lang?: string }) | null>(null);
  const [info, setInfo] = useState<CapcutInfo>(NO_CAPCUT_INFO);

  useEffect(() => {
    if (!inShell) return;
    let live = true;
    void exportCapcutInfo().then(
      (read) => live && setInfo(read),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [inShell]);

  const renderJob = (r: string) =>
    runningJobOf(flow.jobs, project.id, "render", renderTarget(clip.id, r));
  const anyRendering = clip.ratios.some((r) => renderJob(r));
  const stale = useStaleRatios(project, channel, clip, clip.ratios);

  const deps = (lang?: string): EditorExportDeps => ({
    inShell,
    // The edit's assembly loads with the first export, not with the screen.
    build: async (format) =>
      (await import("./exportTimeline")).buildExportTimeline({
        project,
        channel,
        clip,
        ratio,
        ...(lang ? { lang } : {}),
        format,
        projectDir: await store.projectDir(project.id),
        transcripts: await flow.loadTranscripts(project.id),
      }),
    saveDialog,
    openDialog: (options) => openDialog(options),
    ask,
    exportNle,
    exportCapcut,
    exportCapcutExtraBytes,
    track,
  });

  const runSet = async (
    kind: ExportKind,
    action: () => Promise<ExportResult | undefined>,
    lang?: string,
  ) => {
    if (busy) return;
    setBusy(kind);
    try {
      const done = await runExport(action);
      if (done) setResult(lang ? { ...done, lang } : done);
    } finally {
      setBusy(null);
    }
  };
  const toNle = (format: NleFormat, lang?: string) =>
    runSet(
      format,
      () =>
        saveEditorProject(deps(lang), format, {
          title: clip.title,
          ratio,
          ...(lang ? { lang } : {}),
        }),
      lang,
    );
  const toCapcut = (choose: boolean, lang?: string) =>
    runSet("capcut", () => sendToCapcut(deps(lang), info, choose), lang);
  const mainResult = result && !result.lang ? result : null;

  // Saving goes through the flow: a save job, the clip's last place and the project's status.
  const saveMp4 = async (r: Ratio) => {
    try {
      const dest = await flow.saveRender(project.id, clip.id, r);
      if (!dest) return;
      // The sample was made for the user: their own first clip is the one to greet.
      if (project.id !== SAMPLE_PROJECT_ID && recordFirstExport()) {
        setFirstSave({ path: dest, ratio: r });
      } else {
        setFlash(T.saved(dest));
      }
    } catch (error) {
      setFlash(failureText(error));
    }
  };

  const copyCaption = async () => {
    try {
      await navigator.clipboard.writeText(clip.postCaption?.caption || clip.title);
      setFlash(T.firstExport.captionCopied);
    } catch {
      setFlash(T.copyFailed(copyKeys(navigator.userAgent)));
    }
  };

  const saveSrt = async () => {
    try {
      const dest = await flow.saveSrt(project.id, clip.id, ratio as Ratio);
      if (dest) setFlash(T.savedSrt(dest));
    } catch (error) {
      setFlash(failureText(error));
    }
  };

  const openFolder = async (render: RenderRecord) => {
    if (!inShell) {
      setFlash(T.folderAppOnly);
      return;
    }
    try {
      const { coverReveal } = await import("../../bridge/covers");
      await coverReveal((await store.projectDir(project.id)) ?? "", render.outPath);
    } catch (error) {
      setFlash(failureText(error));
    }
  };

  const render = clip.renders?.[ratio as Ratio];
  const job = renderJob(ratio);
  const notes = [...new Set([...(mainResult?.notes ?? []), ...info.warnings])];
  const toRender = () =>
    navigate(projectStepPath(project.id, "render", `?clip=${encodeURIComponent(clip.id)}`));
  const base = useMemo(() => basePostText(clip, channel), [clip, channel]);
  const [edited, setEdited] = useState<string | null>(null);
  const [streamed, setStreamed] = useState<string | null>(null);
  const credits = useBrollCredits(project, clip, inShell, () => store.projectDir(project.id));
  const postText = edited ?? streamed ?? shownPostText(withBrollCredits(base, credits), clip);

  return (
    <div className="screen export-step">
      <PageHeader
        eyebrow={stepLabel(project, "export")}
        title={T.title(clip.title)}
        actions={
          <>
            {clip.ratios.length > 1 ? (
              <div className="export-step__ratios" role="group" aria-label={T.ratio}>
                {clip.ratios.map((r) => (
                  <Button
                    key={r}
                    variant={r === ratio ? "primary" : "ghost"}
                    aria-pressed={r === ratio}
                    onClick={() => setChosen(r)}
                  >
                    {r}
                  </Button>
                ))}
              </div>
            ) : null}
            <Button variant="ghost" onClick={toRender}>
              {T.back}
            </Button>
          </>
        }
      />
      {flash ? (
        <p className="export-step__flash" role="status">
          {flash}
        </p>
      ) : null}
      {firstSave ? (
        <FirstExportBanner
          path={firstSave.path}
          onReveal={() => {
            const saved = clip.renders?.[firstSave.ratio];
            if (saved) void openFolder(saved);
          }}
          onCopyCaption={() => void copyCaption()}
          onNext={() => navigate(HOME_PATH)}
          onClose={() => setFirstSave(null)}
        />
      ) : null}
      <div className="export-step__body">
        <div className="export-step__player" style={{ width: ratio === "16:9" ? 360 : 300 }}>
          <div className="export-step__frame" style={{ aspectRatio: ratio.replace(":", " / ") }}>
            {render && !job && inShell ? (
              <video src={assetUrl(render.outPath)} controls playsInline />
            ) : (
              <p className="muted">
                {job ? T.rendering(ratio) : render ? T.renderedInApp : T.notRendered(ratio)}
                {!render && !job ? (
                  <Button variant="ghost" onClick={toRender}>
                    {T.toRender}
                  </Button>
                ) : null}
              </p>
            )}
          </div>
          {render ? <p className="muted">{renderFacts(render)}</p> : null}
          {render && stale[ratio as Ratio] ? (
            <p className="export-step__stale">
              <Button variant="ghost" onClick={toRender}>
                {T.stale}
              </Button>
            </p>
          ) : null}
        </div>
        <section className="card export-step__use" aria-label={T.useCard} data-coach="export">
          <h2>{T.useCard}</h2>
          {clip.ratios.map((r) => {
            const rec = clip.renders?.[r];
            const running = renderJob(r);
            return (
              <div className="export-step__row" key={r}>
                <strong>{T.mp4Row(r)}</strong>
                <span className="muted">
                  {running
                    ? T.rowRendering(Math.round(running.pct))
                    : rec
                      ? renderFacts(rec) +
                        (stale[r] ? T.rowStale : "") +
                        (rec.savedTo ? T.rowSavedTo(rec.savedTo) : "")
                      : T.rowNotRendered}
                </span>
                {rec && !running ? (
                  <>
                    <Button onClick={() => void saveMp4(r)}>{T.saveMp4}</Button>
                    <Button variant="ghost" onClick={() => void openFolder(rec)}>
                      {T.openFolder}
                    </Button>
                  </>
                ) : null}
                {!rec && !running ? (
                  <Button variant="ghost" onClick={toRender}>
                    {T.toRender}
                  </Button>
                ) : null}
              </div>
            );
          })}
          <div className="export-step__row">
            <strong>{T.capcutHeading}</strong>
            <Button disabled={busy !== null} onClick={() => void toCapcut(false)}>
              {busy === "capcut" ? T.capcutBusy : T.toCapcut}
            </Button>
            {info.draftsDirExists ? (
              <Button variant="ghost" disabled={busy !== null} onClick={() => void toCapcut(true)}>
                {T.chooseFolder}
              </Button>
            ) : null}
          </div>
          <div className="export-step__row">
            <strong>{T.otherApps}</strong>
            <Button disabled={busy !== null} onClick={() => void saveSrt()}>
              {T.srt}
            </Button>
            {(Object.keys(NLE_FORMATS) as NleFormat[]).map((format) => (
              <Button
                key={format}
                disabled={busy !== null}
                title={NLE_FORMATS[format].editors}
                onClick={() => void toNle(format)}
              >
                {busy === format ? T.nleBusy : format === "fcp7" ? "XML" : "FCPXML"}
              </Button>
            ))}
          </div>
          {mainResult ? (
            <p className="export-step__result" role="status">
              {mainResult.message}
            </p>
          ) : null}
          {notes.length ? (
            <div className="export-step__notes">
              <h3>{T.notesHeading}</h3>
              <ul>
                {notes.map((note) => (
                  <li key={note}>{note}</li>
                ))}
              </ul>
            </div>
          ) : null}
        </section>
      </div>
      <ClipScorePanel
        project={project}
        channel={channel}
        clip={clip}
        ratio={ratio as Ratio}
        withChecks
        onFix={(request) =>
          navigate(
            projectStepPath(
              project.id,
              "render",
              `?clip=${encodeURIComponent(clip.id)}&revise=${encodeURIComponent(request)}`,
            ),
          )
        }
        onFlash={setFlash}
      />
      {postingOn() ? (
        <Suspense fallback={null}>
          <PublishSection project={project} channel={channel} clip={clip} postText={postText} />
        </Suspense>
      ) : null}
      <section className="card export-step__cover" aria-label={T.coverHeading}>
        <h2>{T.coverHeading}</h2>
        {(clip.cover as { files?: Record<string, string> } | undefined)?.files?.["9x16"] ? (
          <Suspense fallback={null}>
            <CoverFilesBlock
              project={project}
              clip={clip}
              ratio={ratio as Ratio}
              flash={setFlash}
              bake
            />
          </Suspense>
        ) : (
          <Button
            variant="ghost"
            onClick={() =>
              navigate(
                projectStepPath(
                  project.id,
                  "finish",
                  `?clip=${encodeURIComponent(clip.id)}&section=cover`,
                ),
              )
            }
          >
            {T.noCover}
          </Button>
        )}
      </section>
      <Suspense fallback={null}>
        <DubPanel
          project={project}
          channel={channel}
          clip={clip}
          ratio={ratio as Ratio}
          flash={setFlash}
          exports={{
            busy,
            toCapcut: (lang) => void toCapcut(false, lang),
            toNle: (format, lang) => void toNle(format, lang),
            result: (lang) => (result?.lang === lang ? result : null),
          }}
        />
      </Suspense>
      <footer className="export-step__footer">
        {anyRendering ? <span className="muted">{T.renderingNow}</span> : null}
        <Button variant="ghost" onClick={toRender}>
          {T.back}
        </Button>
      </footer>
      <PostTextPanel
        text={postText}
        onEdit={setEdited}
        onFlash={setFlash}
        credits={credits}
        writer={{
          written: Boolean(clip.postCaption?.caption),
          write: (signal, onText) =>
            writeCaption(project, channel, clip, signal, onText).then(({ usage, ...written }) => {
              store.updateProject(project.id, (p) => ({
                ...p,
                clips: p.clips.map((c) =>
                  c.id === clip.id ? { ...c, postCaption: { ...written, at: Date.now() } } : c,
                ),
              }));
              setEdited(null);
              return chargeNote(ai, usage);
            }),
          onStream: setStreamed,
        }}
      />
    </div>
  );
}

/** The clip's b-roll credit lines, read again when the clip's b-roll count changes. */
function useBrollCredits(
  project: Project,
  clip: Clip,
  inShell: boolean,
  projectDir: () => Promise<string | null>,
): string[] {
  const entries = clipBrollEntries(clip, project.footage);
  const [stored, setStored] = useState<{ file?: string; line?: string }[]>([]);
  useEffect(() => {
    if (!inShell) return;
    let live = true;
    void (async () => {
      const dir = await projectDir();
      if (!dir) return;
      const reply = await brollCredits(dir);
      if (live)
        setStored(reply.items.map((item, i) => ({ file: item.file, line: reply.lines[i] })));
    })().catch(() => undefined);
    return () => {
      live = false;
    };
    // The credits record is read on entering and when the b-roll count changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [inShell, project.id, entries.length]);
  return brollCreditLines(entries, stored).lines;
}

function withBrollCredits(text: string, lines: readonly string[]): string {
  const missing = lines.filter((line) => !text.includes(line));
  return missing.length ? `${text}\n${missing.join("\n")}` : text;
}

/** The AI's caption and hashtags for the clip; the caption streams as it is written. */
async function writeCaption(
  project: Project,
  channel: Channel,
  clip: Clip,
  signal: AbortSignal,
  onText: (caption: string) => void,
): Promise<{ caption: string; hashtags: string[]; usage: JsonTaskMeta }> {
  const banned = effectiveSettings(channel, project, clip)
    .bannedWords.value.split(/[,\n]/)
    .map((w) => w.trim())
    .filter(Boolean);
  const result = await writePostText(
    {
      context: channelContext(channel, project, clip, { brief: true, brand: true }),
      title: clip.title,
      topic: String((project.brief as { topic?: unknown }).topic ?? ""),
      ...(clip.board?.totalSec ? { durationSec: clip.board.totalSec } : {}),
      spoken: clip.scenes.map((scene) => scene.text).filter(Boolean),
      onScreen: [clip.hookText ?? "", clip.cover?.line1 ?? "", clip.cover?.line2 ?? ""].filter(
        Boolean,
      ),
      ...(clip.postCaption?.caption ? { previous: clip.postCaption.caption } : {}),
      bannedTerms: banned,
    },
    {
      signal,
      onText: (partial: string) => {
        const read = readPartialJson(partial) as { caption?: unknown } | undefined;
        if (typeof read?.caption === "string") onText(read.caption);
      },
    },
  );
  return { caption: result.caption, hashtags: result.hashtags, usage: result.usage };
}
