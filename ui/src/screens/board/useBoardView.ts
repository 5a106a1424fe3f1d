// The storyboard's view of its clip: the frame shown, the selected scene, the preview's mode and
// requests (seek, play from, jump), the word view and the folded parts (remembered per machine),
// the window's width class, the keyboard focus after an operation, and the clip's speech.
import { useEffect, useRef, useState } from "react";
import { planSpeech } from "../../lib/board/speech";
import type { PlanSpeech } from "../../lib/cut/types";
import type { Clip, Project, Ratio } from "../../lib/project/types";
import type { PlayerRequest } from "../preview/ScenePlayer";
import { pref } from "./boardPrefs";
import { useBoardFlow } from "./flowAccess";
import { focusScene } from "./focusScene";
import { layoutOf } from "./storyboardRules";

export function useLayout(): "wide" | "compact" | "narrow" {
  const [layout, setLayout] = useState(() => layoutOf(window.innerWidth));
  useEffect(() => {
    const read = () => setLayout(layoutOf(window.innerWidth));
    window.addEventListener("resize", read);
    return () => window.removeEventListener("resize", read);
  }, []);
  return layout;
}

export function useSpeech(projectId: string, project: Project): PlanSpeech | null {
  const flow = useBoardFlow();
  const [speech, setSpeech] = useState<PlanSpeech | null>(null);
  const done = project.footage
    .filter((f) => f.transcriptStatus === "done")
    .map((f) => f.id)
    .join(",");
  useEffect(() => {
    let live = true;
    void flow.loadTranscripts(projectId).then(
      (loaded) => live && setSpeech(planSpeech(loaded)),
      () => live && setSpeech(null),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId, done]);
  return speech;
}

export function useBoardView(clip: Clip) {
  const scenes = clip.scenes ?? [];
  const [ratio, setRatio] = useState<Ratio>(clip.ratios[0] ?? "9:16");
  const [selected, setSelected] = useState<string | null>(
    () => (scenes.find((s) => s.status !== "approved") ?? scenes[0])?.id ?? null,
  );
  const [mode, setMode] = useState<"scene" | "clip">("scene");
  const [wordView, setWordView] = useState(() => pref("storyboard.textEdit"));
  const [timelineHidden, setTimelineHidden] = useState(() => pref("storyboard.timelineCollapsed"));
  const [clipToolsOpen, setClipToolsOpen] = useState(() =>
    pref("storyboard.textEdit.clipSettingsOpen"),
  );
  const [clockAt, setClockAt] = useState<number | null>(null);
  const [seek, setSeek] = useState<PlayerRequest | null>(null);
  const [playFrom, setPlayFrom] = useState<PlayerRequest | null>(null);
  const [jumpTo, setJumpTo] = useState<PlayerRequest | null>(null);
  const [zoomPick, setZoomPick] = useState<string | null>(null);
  // After an operation the keyboard follows the scene it changed (once the list shows it).
  const [focusAsk, setFocusAsk] = useState<{ id: string; selector?: string; n: number } | null>(
    null,
  );
  const askFocus = (id: string, selector?: string) =>
    setFocusAsk((old) => ({ id, ...(selector ? { selector } : {}), n: (old?.n ?? 0) + 1 }));
  useEffect(() => {
    if (focusAsk) focusScene(document, focusAsk.id, focusAsk.selector);
  }, [focusAsk]);
  const counter = useRef(0);
  const request = (t: number): PlayerRequest => ({ n: ++counter.current, t });
  const layout = useLayout();
  return {
    ratio,
    setRatio,
    selected,
    setSelected,
    mode,
    setMode,
    wordView,
    setWordView,
    timelineHidden,
    setTimelineHidden,
    clipToolsOpen,
    setClipToolsOpen,
    layout,
    clockAt,
    setClockAt,
    seek,
    setSeek,
    playFrom,
    setPlayFrom,
    jumpTo,
    setJumpTo,
    zoomPick,
    setZoomPick,
    askFocus,
    request,
  };
}
