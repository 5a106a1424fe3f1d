// The panel's state: the site (address, layout, login), the rehearsal chat and the recording
// job, each in its own hook over a shared error line and a "still mounted" flag.
import { type KeyboardEvent, type RefObject, useEffect, useRef, useState } from "react";
import { errorText, pageError } from "../../bridge/errors";
import { newJobId } from "../../bridge/jobs";
import {
  screenrecCheckUrl,
  screenrecExploreAct,
  screenrecExploreClose,
  screenrecExploreOpen,
  screenrecExploreScreenshot,
  screenrecLoginFinish,
  screenrecLoginOpen,
  screenrecLoginState,
  screenrecProfileClear,
  screenrecRecord,
  screenrecStatus,
  type CheckedUrl,
  type RecordResult,
  type ScreenLayout,
  type ScreenStep,
} from "../../bridge/screenrec";
import { BackendJob } from "../../flow/follow";
import { thScreenrec } from "../../i18n/thScreenrec";
import { isCancelled, type DisplayError } from "../../lib/errors/display";
import { actionLabel, readySteps, tidyStep } from "../../lib/screenrec/steps";
import { explore, type ActOutcome } from "./explore";
import { toRows, type StepRow } from "./StepList";
import { hostConfirmed, shownError, withScheme } from "./screenrecRules";

const T = thScreenrec;

export interface ScreenRecPanelProps {
  /** The channel id: its browser profile keeps the login. */
  profile: string;
  /** Background colour of the recording's frame. */
  brandColor: string;
  getProjectDir: () => Promise<string | null>;
  initialSteps?: readonly ScreenStep[];
  /** Runs before recording (to voice the lines first, say); its messages show as progress. */
  prepareSteps?: (steps: ScreenStep[], message: (text: string) => void) => Promise<ScreenStep[]>;
  initialLayout?: ScreenLayout;
  onRecorded?: (video: string, result: RecordResult) => void;
  onClose?: () => void;
}

export interface ChatMessage {
  who: "me" | "ai";
  text: string;
}

export interface RecordingJob {
  id: string;
  pct: number;
  message: string;
}

/** What the three parts share: the error and notice lines and whether the panel is still open. */
interface Shared {
  mounted: RefObject<boolean>;
  error: DisplayError | null;
  setError: (error: DisplayError | null) => void;
  notice: string;
  setNotice: (notice: string) => void;
  fail: (failure: unknown, fallback: string) => void;
  /** Whether a rehearsal or a recording runs. */
  busy: boolean;
}

function useShared(busy: boolean): Shared {
  const mounted = useRef(true);
  const [error, setError] = useState<DisplayError | null>(null);
  const [notice, setNotice] = useState("");
  const fail = (failure: unknown, fallback: string) => {
    if (mounted.current) setError(shownError(failure, fallback));
  };
  return { mounted, error, setError, notice, setNotice, fail, busy };
}

export type SiteState = ReturnType<typeof useSite>;

/** The address, layout, extra origins and the login kept in the channel's browser profile. */
function useSite(profile: string, initialLayout: ScreenLayout | undefined, shared: Shared) {
  const { mounted, setError, setNotice, fail } = shared;
  const [urlText, setUrlText] = useState("");
  const [host, setHost] = useState<string | null>(null);
  const [layout, setLayout] = useState<ScreenLayout>(initialLayout ?? "desktop");
  const [extraText, setExtraText] = useState("");
  const [loginOpen, setLoginOpen] = useState(false);
  const [hasLogin, setHasLogin] = useState(false);
  const [browser, setBrowser] = useState<boolean | null>(null);

  useEffect(() => {
    let live = true;
    screenrecStatus().then(
      (found) => {
        if (!live) return;
        setBrowser(found.browser !== null);
        if (!found.browser) {
          setError({ code: "no_browser", message: T.noBrowser.message, hint: T.noBrowser.hint });
        }
      },
      (failure: unknown) => live && setError(shownError(failure, T.noBrowser.message)),
    );
    screenrecLoginState(profile).then(
      (state) => {
        if (!live) return;
        setLoginOpen(state.open);
        setHasLogin(state.hasProfile);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
    // The setters of the shared lines are stable for the panel's life.
  }, [profile]);

  /** Checks the address; the checked one replaces the field and becomes the host to confirm. */
  const checkUrl = async (): Promise<CheckedUrl> => {
    const text = withScheme(urlText);
    if (text === "") throw pageError("invalid", T.url.empty);
    let checked: CheckedUrl;
    try {
      checked = await screenrecCheckUrl(text);
    } catch (failure) {
      throw shownError(failure, T.url.bad);
    }
    if (mounted.current) {
      setUrlText(checked.url);
      setHost(checked.host);
    }
    return checked;
  };

  const extraOrigins = () => extraText.split(/\s+/).filter((entry) => entry !== "");

  const login = async () => {
    setError(null);
    try {
      const checked = await checkUrl();
      try {
        await screenrecLoginOpen(profile, checked.url);
      } catch (failure) {
        fail(failure, T.login.openFailed);
        return;
      }
      setLoginOpen(true);
      setNotice(T.login.opened);
    } catch (failure) {
      fail(failure, T.url.bad);
    }
  };

  const finishLogin = async () => {
    setError(null);
    try {
      await screenrecLoginFinish(profile);
      setLoginOpen(false);
      setHasLogin(true);
      setNotice(T.login.kept);
    } catch (failure) {
      fail(failure, T.login.finishFailed);
    }
  };

  const forgetLogin = async () => {
    setError(null);
    try {
      await screenrecProfileClear(profile);
      setHasLogin(false);
      setNotice(T.login.cleared);
    } catch (failure) {
      fail(failure, T.login.clearFailed);
    }
  };

  const editUrl = (text: string) => {
    setUrlText(text);
    setHost(null);
  };

  return {
    urlText,
    editUrl,
    host,
    layout,
    setLayout,
    extraText,
    setExtraText,
    extraOrigins,
    loginOpen,
    hasLogin,
    noBrowser: browser === false,
    checkUrl,
    login,
    finishLogin,
    forgetLogin,
  };
}

export type ExploreState = ReturnType<typeof useExplore>;

/** The chat that tells the AI what to show and the rehearsal that finds the steps. */
function useExplore(
  profile: string,
  initialSteps: readonly ScreenStep[] | undefined,
  site: SiteState,
  shared: Shared,
  setExploring: (on: boolean) => void,
  exploring: boolean,
) {
  const { mounted, setError, setNotice, fail } = shared;
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [chat, setChat] = useState("");
  const [goal, setGoal] = useState("");
  const [rows, setRows] = useState<StepRow[]>(() => toRows(initialSteps ?? []));
  const [status, setStatus] = useState("");
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const cancelExplore = useRef(false);
  const session = useRef<string | null>(null);
  const chatBox = useRef<HTMLTextAreaElement | null>(null);
  const recordButton = useRef<HTMLButtonElement | null>(null);
  /** Where the focus goes once a rehearsal ended and the controls are enabled again. */
  const focusNext = useRef<"record" | "chat" | null>(null);

  useEffect(() => {
    if (exploring || !focusNext.current) return;
    (focusNext.current === "record" ? recordButton.current : chatBox.current)?.focus();
    focusNext.current = null;
  }, [exploring]);

  /** Ends the rehearsal and its browser (the panel closing does). */
  const endSession = () => {
    cancelExplore.current = true;
    const open = session.current;
    session.current = null;
    if (open) void screenrecExploreClose(open).catch(() => undefined);
  };

  const send = async () => {
    const text = chat.trim();
    if (text === "") {
      setError({ code: "invalid", message: T.chat.empty });
      chatBox.current?.focus();
      return;
    }
    setError(null);
    setNotice("");
    // Busy from here, so a second press cannot start a second rehearsal meanwhile.
    setExploring(true);
    let checked: CheckedUrl;
    try {
      checked = await site.checkUrl();
    } catch (failure) {
      fail(failure, T.url.bad);
      if (mounted.current) setExploring(false);
      return;
    }
    const nextGoal = goal && rows.length > 0 ? `${goal}\n${T.chat.revision(text)}` : text;
    setGoal(nextGoal);
    setChat("");
    setMessages((list) => [...list, { who: "me", text }]);
    cancelExplore.current = false;
    setStatus(T.explore.opening);
    setRows([]);
    setScreenshot(null);
    let accepted = 0;
    const found: StepRow[] = [];
    try {
      const opened = await screenrecExploreOpen({
        profile,
        url: checked.url,
        layout: site.layout,
        extraOrigins: site.extraOrigins(),
      });
      session.current = opened.sessionId;
      if (!mounted.current) return;
      const act = async (step: ScreenStep): Promise<ActOutcome> => {
        const id = session.current;
        if (!id) return { ok: false, error: T.explore.cancelled };
        setStatus(T.explore.trying(accepted + 1, actionLabel(step.action)));
        let outcome: ActOutcome;
        try {
          const reply = await screenrecExploreAct(id, tidyStep(step));
          outcome = { ok: reply.ok, error: reply.error, snapshot: reply.snapshot };
        } catch (failure) {
          outcome = { ok: false, error: errorText(failure) };
        }
        const picture = await screenrecExploreScreenshot(id).catch(() => null);
        if (picture && mounted.current) setScreenshot(picture);
        return outcome;
      };
      const explored = await explore({
        goal: nextGoal,
        url: checked.url,
        layout: site.layout,
        snapshot: opened.snapshot,
        isCancelled: () => cancelExplore.current,
        act,
        onEvent: (event) => {
          if (event.kind !== "step" || !mounted.current) return;
          accepted += 1;
          found.push({ key: event.step.id!, step: event.step });
          setRows([...found]);
        },
      });
      if (!mounted.current) return;
      const n = explored.steps.length;
      setMessages((list) => [
        ...list,
        {
          who: "ai",
          text: explored.finished ? T.chat.finished(n) : T.chat.stopped(n, explored.reason),
        },
      ]);
    } catch (failure) {
      if (!mounted.current) return;
      setMessages((list) => [...list, { who: "ai", text: T.chat.failed }]);
      fail(failure, T.chat.failed);
    } finally {
      const open = session.current;
      session.current = null;
      if (open) void screenrecExploreClose(open).catch(() => undefined);
      if (mounted.current) {
        setExploring(false);
        setStatus("");
        focusNext.current = found.length > 0 ? "record" : "chat";
      }
    }
  };

  const onChatKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (!shared.busy && !site.noBrowser) void send();
  };

  const stop = () => {
    cancelExplore.current = true;
  };

  return {
    exploring,
    messages,
    chat,
    setChat,
    rows,
    setRows,
    status,
    screenshot,
    chatBox,
    recordButton,
    send,
    stop,
    onChatKey,
    endSession,
  };
}

export type RecordingState = ReturnType<typeof useRecording>;

/** The recording job: the real-recording switch and its host check, progress and result. */
function useRecording(
  props: ScreenRecPanelProps,
  site: SiteState,
  steps: ScreenStep[],
  shared: Shared,
  job: RecordingJob | null,
  setJob: (update: (current: RecordingJob | null) => RecordingJob | null) => void,
) {
  const { profile, brandColor, getProjectDir, prepareSteps, onRecorded } = props;
  const { mounted, setError, setNotice, fail } = shared;
  const [real, setRealState] = useState(false);
  const [confirm, setConfirm] = useState("");
  const [result, setResult] = useState<RecordResult | null>(null);
  const cancelRecording = useRef(false);
  const followed = useRef<BackendJob | null>(null);

  const record = async () => {
    setError(null);
    setNotice("");
    setResult(null);
    const mode = real ? "real" : "rehearsal";
    // Set once the recording itself starts: a request refused before it keeps the real switch.
    let started = false;
    try {
      const checked = await site.checkUrl();
      const ready = readySteps(steps);
      if (!ready.ok) throw pageError("invalid", ready.message);
      if (mode === "real" && !hostConfirmed(confirm, checked.host)) {
        throw pageError("invalid", T.record.confirm(checked.host));
      }
      const dir = await getProjectDir();
      if (!dir) throw pageError("not_found", T.record.noFolder);
      const jobId = newJobId("screenrec");
      cancelRecording.current = false;
      setJob(() => ({ id: jobId, pct: 0, message: T.record.starting }));
      const following = new BackendJob(jobId, (progress) => {
        if (!mounted.current) return;
        setJob((current) =>
          current && current.id === jobId
            ? { ...current, pct: progress.pct, message: progress.message ?? current.message }
            : current,
        );
      });
      followed.current = following;
      try {
        let toRecord = ready.steps;
        if (prepareSteps) {
          const say = (text: string) =>
            mounted.current &&
            setJob((current) =>
              current && current.id === jobId ? { ...current, message: text } : current,
            );
          toRecord = (await prepareSteps(toRecord, say)).map(tidyStep);
        }
        if (cancelRecording.current) throw pageError("cancelled", T.record.cancelled);
        started = true;
        const recorded = await screenrecRecord(
          dir,
          {
            profile,
            url: checked.url,
            layout: site.layout,
            mode,
            ...(mode === "real" ? { confirmHost: confirm.trim() } : {}),
            steps: toRecord,
            extraOrigins: site.extraOrigins(),
            ...(brandColor.trim() ? { bgFrom: brandColor.trim() } : {}),
          },
          jobId,
        );
        if (mounted.current) setResult(recorded);
        onRecorded?.(recorded.video, recorded);
      } finally {
        following.stop();
        if (followed.current === following) followed.current = null;
      }
    } catch (failure) {
      if (!mounted.current) return;
      if (isCancelled(failure)) setNotice(T.record.cancelled);
      else fail(failure, T.record.failed);
    } finally {
      if (mounted.current) {
        setJob(() => null);
        // A real recording is for one recording only.
        if (started) {
          setRealState(false);
          setConfirm("");
        }
      }
    }
  };

  const cancelJob = () => {
    cancelRecording.current = true;
    followed.current?.cancel();
  };

  /** Turning the real switch either way asks for the host again. */
  const setReal = (on: boolean) => {
    setRealState(on);
    setConfirm("");
  };

  return {
    real,
    setReal,
    confirm,
    setConfirm,
    confirmed: hostConfirmed(confirm, site.host),
    job,
    result,
    record,
    cancelJob,
  };
}

/** The whole panel's state, its three parts wired together. */
export function useScreenRec(props: ScreenRecPanelProps) {
  const [exploring, setExploring] = useState(false);
  const [job, setJob] = useState<RecordingJob | null>(null);
  const shared = useShared(exploring || job !== null);
  const site = useSite(props.profile, props.initialLayout, shared);
  const chat = useExplore(props.profile, props.initialSteps, site, shared, setExploring, exploring);
  const steps = chat.rows.map((row) => row.step);
  const recording = useRecording(props, site, steps, shared, job, setJob);
  const { mounted } = shared;
  const { endSession } = chat;

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      // Closing the panel ends the rehearsal and its browser.
      endSession();
    };
    // Only the profile changing (or the panel closing) ends the session; the helpers are rebuilt
    // each render but act on the same refs.
  }, [props.profile]);

  return { shared, site, chat, recording };
}
