// The export step's state and actions: the size shown, the running export and its result,
// CapCut's facts, saving the MP4 and subtitles, opening the render's folder, and the post text
// (written, streamed or edited) with the b-roll credits it must carry.
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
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
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { writePostCaption } from "../../flow/postCaption";
import { renderTarget } from "../../flow/render";
import { runningJobOf } from "../../flow/tracker";
import { track } from "../../lib/analytics";
import { brollCreditLines, clipBrollEntries } from "../../lib/broll/layers";
import { recordFirstExport } from "../../lib/onboarding/milestones";
import { SAMPLE_PROJECT_ID } from "../../lib/project/sampleIds";
import type { Channel, Clip, Project, Ratio, RenderRecord } from "../../lib/project/types";
import { useStore } from "../../store";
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
import { thExport as T } from "../../i18n/thExport";
import { basePostText, copyKeys, shownPostText, withBrollCredits } from "./postText";
import { useExportEdits } from "./useExportEdits";
import { useFlash } from "./useFlash";

/** The ratio shown: the first with a render, else the first, else the brief's. */
export function startRatio(clip: Clip, briefRatio: string): string {
  return clip.ratios.find((r) => clip.renders?.[r]) ?? clip.ratios[0] ?? (briefRatio as Ratio);
}

export interface ExportScreenProps {
  project: Project;
  channel: Channel;
  clip: Clip;
}

export function useExportScreen({ project, channel, clip }: ExportScreenProps) {
  const navigate = useNavigate();
  const store = useStore();
  const edits = useExportEdits(project.id, clip.id);
  const ai = useAiFacts();
  const flow = useFlow();
  const inShell = isInShell();
  const briefRatio = String((project.brief as { ratio?: unknown }).ratio ?? "9:16");
  const [chosen, setChosen] = useState(() => startRatio(clip, briefRatio));
  const ratio = (
    clip.ratios.includes(chosen as Ratio) ? chosen : startRatio(clip, briefRatio)
  ) as Ratio;
  const [flash, setFlash] = useFlash();
  // The first MP4 this installation saved, greeted by its banner.
  const [firstSave, setFirstSave] = useState<{ path: string; ratio: Ratio } | null>(null);
  const [busy, setBusy] = useState<ExportKind | null>(null);
  // The last export's result; a dub's is shown in the dub panel.
  const [result, setResult] = useState<(ExportResult & { lang?: string }) | null>(null);
  const [info, setInfo] = useState<CapcutInfo>(NO_CAPCUT_INFO);
  // The folder a chooser open now asks for: a system chooser may show no title of its own (a
  // desktop without window decorations), so the page names the folder beside the button too.
  const [choosing, setChoosing] = useState<string | null>(null);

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
    openDialog: async (options) => {
      setChoosing(options.title ?? null);
      try {
        return await openDialog(options);
      } finally {
        setChoosing(null);
      }
    },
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
        setFlash(T.saved(dest), "success");
      }
    } catch (error) {
      setFlash(failureText(error), "error");
    }
  };

  const copyCaption = async () => {
    try {
      await navigator.clipboard.writeText(clip.postCaption?.caption || clip.title);
      setFlash(T.firstExport.captionCopied, "success");
    } catch {
      setFlash(T.copyFailed(copyKeys(navigator.userAgent)), "error");
    }
  };

  const saveSrt = async () => {
    try {
      const dest = await flow.saveSrt(project.id, clip.id, ratio);
      if (dest) setFlash(T.savedSrt(dest), "success");
    } catch (error) {
      setFlash(failureText(error), "error");
    }
  };

  const openFolder = async (render: RenderRecord) => {
    if (!inShell) {
      setFlash(T.folderAppOnly, "info");
      return;
    }
    try {
      const { coverReveal } = await import("../../bridge/covers");
      await coverReveal((await store.projectDir(project.id)) ?? "", render.outPath);
    } catch (error) {
      setFlash(failureText(error), "error");
    }
  };

  const toRender = () =>
    navigate(projectStepPath(project.id, "render", `?clip=${encodeURIComponent(clip.id)}`));
  const toStep = (step: "render" | "finish", query: string) =>
    navigate(projectStepPath(project.id, step, `?clip=${encodeURIComponent(clip.id)}${query}`));

  const base = useMemo(() => basePostText(clip, channel), [clip, channel]);
  const [edited, setEdited] = useState<string | null>(null);
  const [streamed, setStreamed] = useState<string | null>(null);
  const credits = useBrollCredits(project, clip, inShell, () => store.projectDir(project.id));
  const postText = edited ?? streamed ?? shownPostText(withBrollCredits(base, credits), clip);
  const writer = {
    written: Boolean(clip.postCaption?.caption),
    write: (signal: AbortSignal, onText: (caption: string) => void) =>
      writePostCaption(project, channel, clip, signal, onText).then(({ usage, ...written }) => {
        edits.keepPostCaption(written);
        setEdited(null);
        return chargeNote(ai, usage);
      }),
    onStream: setStreamed,
  };

  return {
    inShell,
    ratio,
    setChosen,
    flash,
    setFlash,
    firstSave,
    setFirstSave,
    busy,
    result,
    mainResult,
    info,
    choosing,
    notes: [...new Set([...(mainResult?.notes ?? []), ...info.warnings])],
    renderJob,
    stale,
    toNle,
    toCapcut,
    saveMp4,
    copyCaption,
    saveSrt,
    openFolder,
    toRender,
    toStep,
    postText,
    setEdited,
    credits,
    writer,
  };
}

export type ExportScreenState = ReturnType<typeof useExportScreen>;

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
