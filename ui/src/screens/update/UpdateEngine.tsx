// The update service of the page (a chunk of its own, mounted by the shell): it checks for a
// newer version 8 s after the start and then every 30 minutes (inside the app only), opens the
// update notice by itself when a version the user has not closed yet is found (at once, and
// unclosable, when the update is forced), downloads and installs on request and restarts the
// program. The navigation's version label, the settings' update card and the two dialogs read it
// through `useUpdate`.
import {
  type ReactNode,
  Suspense,
  useCallback,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
} from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { errorText } from "../../bridge/errors";
import { isInShell } from "../../bridge";
import { appVersion } from "../../bridge/app";
import type { AvailableUpdate, DownloadProgress } from "../../bridge/updater";
import { compareVersions } from "../../bridge/versions";
import { readPref, writePref } from "../../lib/analytics/prefs";
import { publishUpdate, type UpdateService } from "../../lib/update/current";
import { INITIAL_UPDATE_STATE, installing, updateReducer } from "../../lib/update/state";

/** The shell's updater as the service uses it (tests hand in their own). */
export interface UpdateClient {
  version(): Promise<string | null>;
  check(running: string): Promise<AvailableUpdate | null>;
  downloadAndInstall(
    update: AvailableUpdate,
    onProgress: (progress: DownloadProgress) => void,
  ): Promise<void>;
  relaunch(): Promise<void>;
  close(update: AvailableUpdate): Promise<void>;
}

// The updater's client loads with the first check, not with the page's start.
const shellUpdater = () => import("../../bridge/updater");
const SHELL_CLIENT: UpdateClient = {
  version: appVersion,
  check: (running) => shellUpdater().then((u) => u.checkForUpdate(running)),
  downloadAndInstall: (update, onProgress) =>
    shellUpdater().then((u) => u.downloadAndInstall(update, onProgress)),
  relaunch: () => shellUpdater().then((u) => u.relaunch()),
  close: (update) => shellUpdater().then((u) => u.closeUpdate(update)),
};

/** The preference holding the last version whose notice the user closed. */
export const DISMISSED_PREF = "update.dismissed";
export const FIRST_CHECK_DELAY_MS = 8000;
export const CHECK_INTERVAL_MS = 1_800_000;

/** Whether the found version is one the user has not closed the notice of. */
export function newerThanDismissed(version: string, dismissed: string | null): boolean {
  if (!dismissed) return true;
  const order = compareVersions(version, dismissed);
  return order === null ? version !== dismissed : order > 0;
}

export interface UpdateEngineProps {
  /** Default 8000 ms. */
  firstCheckDelayMs?: number;
  /** Default 30 minutes. */
  intervalMs?: number;
  /** Whether the provider draws the notice and history dialogs (default true). */
  drawDialogs?: boolean;
  /** Runs before a download starts (the pending saves are written first). */
  beforeInstall?: () => Promise<void>;
  /** Holds back the automatic notice while the app is busy. */
  busy?: boolean;
  /** Default: the shell's updater inside the app, none outside. */
  client?: UpdateClient;
  /** Default: whether the page runs inside the app. */
  enabled?: boolean;
}

const UpdateDialogs = lazyChunk(() => import("./UpdateDialogs"));

/** Runs the service and publishes it to `useUpdate`; draws the dialogs while one is open. */
export function UpdateEngine({
  firstCheckDelayMs = FIRST_CHECK_DELAY_MS,
  intervalMs = CHECK_INTERVAL_MS,
  drawDialogs = true,
  beforeInstall,
  busy = false,
  client = SHELL_CLIENT,
  enabled = isInShell(),
}: UpdateEngineProps) {
  const [state, dispatch] = useReducer(updateReducer, INITIAL_UPDATE_STATE);
  const [noticeAsked, setNoticeAsked] = useState(false);
  const [historyOpen, setHistoryOpen] = useState(false);
  const live = useRef({ state, client, beforeInstall, checking: false });
  live.current.state = state;
  live.current.client = client;
  live.current.beforeInstall = beforeInstall;
  const handle = useRef<AvailableUpdate | null>(null);

  const keepHandle = (next: AvailableUpdate | null) => {
    const previous = handle.current;
    handle.current = next;
    if (previous && previous.rid !== next?.rid) void client.close(previous).catch(() => undefined);
  };

  const runCheck = useCallback(
    async (manual: boolean) => {
      const now = live.current;
      if (!enabled || now.checking || installing(now.state)) return;
      now.checking = true;
      dispatch({ type: "checkStart", manual });
      try {
        const running =
          now.state.current ?? (await now.client.version().catch(() => null)) ?? "0.0.0";
        const found = await now.client.check(running);
        keepHandle(found);
        dispatch({ type: "checkOk", found, at: Date.now() });
      } catch (failure) {
        dispatch({ type: "checkFail", message: errorText(failure), manual });
      } finally {
        now.checking = false;
      }
    },
    // The client is read through `live`: a check started by an old draw sees the new one.
    [enabled],
  );

  useEffect(() => {
    dispatch({ type: "init", enabled, current: null });
    if (!enabled) return;
    let alive = true;
    void live.current.client
      .version()
      .catch(() => null)
      .then((current) => alive && dispatch({ type: "init", enabled, current }));
    const first = setTimeout(() => void runCheck(false), firstCheckDelayMs);
    const every = setInterval(() => void runCheck(false), intervalMs);
    return () => {
      alive = false;
      clearTimeout(first);
      clearInterval(every);
    };
  }, [enabled, firstCheckDelayMs, intervalMs, runCheck]);

  const install = useCallback(async () => {
    if (!handle.current) await runCheck(true);
    const update = handle.current;
    if (!update) return;
    try {
      await live.current.beforeInstall?.();
      dispatch({ type: "installStart" });
      await live.current.client.downloadAndInstall(update, (progress) =>
        dispatch({ type: "progress", downloaded: progress.downloaded, total: progress.total }),
      );
      dispatch({ type: "installDone" });
    } catch (failure) {
      handle.current = null;
      dispatch({ type: "installFail", message: errorText(failure) });
    }
  }, [runCheck]);

  const restart = useCallback(async () => {
    try {
      await live.current.client.relaunch();
    } catch (failure) {
      dispatch({ type: "installFail", message: errorText(failure) });
    }
  }, []);

  const forced = state.forced !== null && state.enabled;
  const noticeOpen = noticeAsked || forced;

  // A version found that the user has not closed yet brings the notice up by itself.
  const found = state.status.kind === "available" ? state.status.version : null;
  useEffect(() => {
    if (!found || busy || noticeAsked || historyOpen) return;
    if (newerThanDismissed(found, readPref(DISMISSED_PREF))) setNoticeAsked(true);
    // Only a newly found version, or the app falling idle, asks again.
  }, [found, busy]);

  const service = useMemo<UpdateService>(
    () => ({
      state,
      language: "th",
      checkNow: () => runCheck(true),
      install,
      restart,
      notice: {
        open: noticeOpen,
        show: () => setNoticeAsked(true),
        close: () => {
          const now = live.current.state;
          if (now.forced !== null && now.enabled) return;
          if (now.latest) writePref(DISMISSED_PREF, now.latest.version);
          setNoticeAsked(false);
        },
      },
      history: {
        open: historyOpen,
        show: () => setHistoryOpen(true),
        close: () => setHistoryOpen(false),
      },
    }),
    [state, runCheck, install, restart, noticeOpen, historyOpen],
  );

  useEffect(() => publishUpdate(service), [service]);
  useEffect(() => () => publishUpdate(null), []);

  return drawDialogs && (noticeOpen || historyOpen) ? (
    <Suspense fallback={null}>
      <UpdateDialogs />
    </Suspense>
  ) : null;
}

/** The engine beside its children (tests and hosts that draw both together). */
export function UpdateProvider({
  children,
  ...options
}: UpdateEngineProps & { children?: ReactNode }) {
  return (
    <>
      {children}
      <UpdateEngine {...options} />
    </>
  );
}

export { useUpdate, type UpdateService } from "../../lib/update/current";
