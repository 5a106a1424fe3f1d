// The footage step's state: the selected clip, the project folder, drops from the shell, shake
// removal, the look at the pictures once transcription ends, the demo's pretend transcription,
// and the edits the step makes (title, removal, the way to the next step).
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { onDragDrop } from "../../bridge/dragdrop";
import { isInShell } from "../../bridge";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { MAX_TITLE_CHARS } from "../../lib/project/defaults";
import type { FootageItem } from "../../lib/project/types";
import { type EditedField, limitField } from "../../lib/thai/graphemes";
import { useStore } from "../../store";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { answeringModels, useAiFacts } from "../shared/aiFacts";
import { estimateLine, paysDirectly } from "../shared/cost";
import { useProposalEstimate } from "../shared/usePricing";
import { promptNeedsRetranscribe } from "../../lib/review/vocabulary";
import {
  currentVoiceMode,
  FOOTAGE_TEXTS as T,
  gridHeading,
  lookNeeded,
  showVoiceCards,
  undescribedPictures,
  transcriptionPill,
} from "./footageRules";
import { useStabilizer } from "./stabilizer";
import { useFootageEdits } from "./useFootageEdits";
import { advanceDemo } from "../../flow/footageEdits";
import { useProjectEdits } from "../shared/useProjectEdits";

const FLASH_MS = 3500;

export function useFootageStep({ project, channel }: StepScreenProps) {
  const flow = useFlow();
  const { projectDir } = useStore();
  const navigate = useNavigate();
  const [flash, showFlash] = useTransientStatus(FLASH_MS);
  const [selectedId, setSelectedId] = useState<string | null>(project.footage[0]?.id ?? null);
  const [folder, setFolder] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const [screenRec, setScreenRec] = useState(false);
  const [libraryOpen, setLibraryOpen] = useState(false);
  const inShell = isInShell();
  const projectId = project.id;
  const edits = useFootageEdits(projectId);
  const projectEdits = useProjectEdits(projectId);

  useEffect(() => {
    // A project left (and discarded) before this settles has nothing to open.
    flow.openProject(projectId).catch(() => undefined);
    let live = true;
    void projectDir(projectId).then((dir) => live && setFolder(dir));
    return () => {
      live = false;
    };
    // Once per project: the flow's own guard keeps it to once per session.
  }, [projectId]);

  // Inside the shell a drop on the zone imports the dropped files.
  useEffect(() => {
    if (!inShell) return;
    return onDragDrop((event) => {
      if (event.type === "enter" || event.type === "over") setDragging(true);
      else if (event.type === "leave") setDragging(false);
      else if (event.type === "drop") {
        setDragging(false);
        if (event.paths.length > 0) void flow.importPaths(projectId, event.paths);
      }
    });
  }, [inShell, projectId, flow.importPaths]);

  // Shake removal runs while the step is open; leaving it cancels the running clip.
  const stabilize = useStabilizer(
    folder,
    inShell,
    project.footage,
    channel.rules.stabilize,
    edits.keepStab,
  );

  const selected =
    project.footage.find((item) => item.id === selectedId) ?? project.footage[0] ?? null;
  const projectJobs = useMemo(
    () => Object.values(flow.jobs).filter((job) => job.projectId === projectId),
    [flow.jobs, projectId],
  );
  const importJobs = projectJobs.filter((job) => job.kind === "import");
  const busyStories = projectJobs.some(
    (job) => job.status === "running" && (job.kind === "stories" || job.kind === "storyboard"),
  );
  const busyHighlights = projectJobs.some(
    (job) => job.status === "running" && job.kind === "highlights",
  );

  // Once every clip is transcribed, the pictures are looked at without the AI describing them,
  // at most once per project and pair of counts.
  const lookKey = lookNeeded(project.footage);
  const looking = projectJobs.some(
    (job) => job.kind === "footage-look" && job.status === "running",
  );
  const lookedFor = useRef<string | null>(null);
  useEffect(() => {
    if (!lookKey || looking || lookedFor.current === lookKey) return;
    lookedFor.current = lookKey;
    flow.lookAtFootage(projectId, { describe: false }).catch(() => undefined);
  }, [lookKey, looking, projectId]);
  const toDescribe = undescribedPictures(project.footage);

  // Outside the app, demo clips pretend to be transcribed.
  const demoRunning = !inShell && advanceDemo(project.footage) !== null;
  useEffect(() => {
    if (!demoRunning) return;
    const timer = setInterval(() => edits.advanceDemo(), 900);
    return () => clearInterval(timer);
  }, [demoRunning, projectId]);

  const stale = project.footage.filter((item) => promptNeedsRetranscribe(item, channel));

  const mode = currentVoiceMode(project);
  const paused = flow.paused[projectId] ?? false;
  const pill = transcriptionPill(project.footage, paused);
  const { heading, kinds } = gridHeading(project.footage);

  const setTitle = (field: EditedField) =>
    projectEdits.setTitle(limitField(project.title, field, MAX_TITLE_CHARS));

  const removeSelected = async (item: FootageItem) => {
    const index = project.footage.findIndex((entry) => entry.id === item.id);
    const reply = await flow.removeFootage(projectId, item.id);
    if (!reply.ok) {
      showFlash(T.detail.inUseFlash(reply.use.clips[0] ?? ""));
      return;
    }
    const rest = project.footage.filter((entry) => entry.id !== item.id);
    setSelectedId(rest[Math.min(index, rest.length - 1)]?.id ?? null);
    showFlash(T.detail.removed(item.name));
  };

  const hasMedia = project.footage.some((item) => item.media?.hash);
  // The next step's AI work: the story proposal, made with the voice mode the button stores.
  const proposes = project.startMode !== "longform" && mode !== "music" && hasMedia;
  const ai = useAiFacts();
  const proposal = useProposalEstimate(
    showVoiceCards(project, mode) ? { ...project, storyMode: mode } : project,
    channel,
    proposes && paysDirectly(ai) ? answeringModels(ai) : undefined,
  );
  const nextCost = proposes ? estimateLine(ai, proposal) : null;
  const goNext = () => {
    if (project.startMode !== "longform" && hasMedia) {
      if (showVoiceCards(project, mode) && project.storyMode !== mode) {
        edits.keepVoiceMode(mode);
      }
      flow.proposeStories(projectId).catch(() => undefined);
    }
    navigate(projectStepPath(projectId, "story"));
  };

  return {
    flow,
    edits,
    projectDir,
    flash,
    showFlash,
    setSelectedId,
    folder,
    dragging,
    screenRec,
    setScreenRec,
    libraryOpen,
    setLibraryOpen,
    inShell,
    projectId,
    stabilize,
    selected,
    projectJobs,
    importJobs,
    busyStories,
    busyHighlights,
    looking,
    toDescribe,
    stale,
    mode,
    paused,
    pill,
    heading,
    kinds,
    setTitle,
    removeSelected,
    hasMedia,
    nextCost,
    goNext,
  };
}

export type FootageStepState = ReturnType<typeof useFootageStep>;
