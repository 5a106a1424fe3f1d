// The local agent's setup as the wizard watches it: the machine's status through the back end,
// the agent's quick test (kept per status, so a status seen before is not tested again), a poll
// while the agent is missing or signed out, a look again when the window comes back, and the
// clock of an installer opened here.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  aiLocalSetupStatus,
  aiLocalTest,
  errorText,
  type LocalSetupStatus,
  type LocalTestResult,
} from "../../../bridge";
import { type LocalTool } from "../../../bridge/shapes/aiCatalog";
import {
  cachedTest,
  rememberTest,
  setupStatusKey,
  setupView,
  type SetupKind,
  type SetupTest,
} from "../../../lib/ai/localSetup";

export function useSetupWatch(options: {
  tool: LocalTool;
  onError: (text: string) => void;
  onState?: (tool: LocalTool, kind: SetupKind) => void;
  pollMs: number;
}) {
  const { tool, onError, onState, pollMs } = options;
  const [status, setStatus] = useState<LocalSetupStatus | null>(null);
  const [test, setTest] = useState<SetupTest>(null);
  const [busy, setBusy] = useState(false);
  const [installOpenedAt, setInstallOpenedAt] = useState<number | null>(null);
  const [loginOpenedAt, setLoginOpenedAt] = useState<number | null>(null);
  const [now, setNow] = useState(() => Date.now());

  const alive = useRef(true);
  const refreshing = useRef(false);
  const lastKey = useRef<string | null>(null);
  const errorRef = useRef(onError);
  errorRef.current = onError;

  const refresh = useCallback(
    async ({ force = false, retest = false }: { force?: boolean; retest?: boolean } = {}) => {
      if (refreshing.current) return;
      refreshing.current = true;
      if (force) setBusy(true);
      try {
        const next = await aiLocalSetupStatus(tool);
        if (!alive.current) return;
        setStatus(next);
        setNow(Date.now());
        const key = setupStatusKey(next);
        if (!key) {
          lastKey.current = null;
          setTest(null);
          return;
        }
        if (!force && !retest && key === lastKey.current) return;
        lastKey.current = key;
        const kept = force || retest ? null : cachedTest(tool, key, Date.now());
        if (kept) {
          setTest(kept);
          return;
        }
        setTest("running");
        let result: LocalTestResult;
        try {
          result = await aiLocalTest(tool, "fast");
        } catch (failure) {
          result = { ok: false, code: "internal", message: errorText(failure), ms: 0 };
        }
        rememberTest(tool, key, Date.now(), result);
        if (alive.current) setTest(result);
      } catch (failure) {
        if (force && alive.current) errorRef.current(errorText(failure));
      } finally {
        refreshing.current = false;
        if (alive.current) setBusy(false);
      }
    },
    [tool],
  );

  useEffect(() => {
    alive.current = true;
    void refresh();
    return () => {
      alive.current = false;
    };
  }, [refresh]);

  const view = setupView({ tool, status, test, installOpenedAt, loginOpenedAt, now });
  const install = view.steps[0];

  useEffect(() => {
    onState?.(tool, view.kind);
  }, [onState, tool, view.kind]);

  // Poll while the machine reports the agent missing or signed out.
  const watching = status !== null && (!status.status.installed || !status.status.loggedIn);
  useEffect(() => {
    if (!watching) return;
    const timer = setInterval(() => {
      if (typeof document !== "undefined" && document.hidden) return;
      void refresh();
    }, pollMs);
    return () => clearInterval(timer);
  }, [watching, pollMs, refresh]);

  // Coming back to the window: look again, and after a sign-in opened here ask the agent anew.
  const focusRef = useRef({ ready: view.ready, focus: view.focus, loginOpenedAt });
  focusRef.current = { ready: view.ready, focus: view.focus, loginOpenedAt };
  useEffect(() => {
    const onFocus = () => {
      const { ready, focus, loginOpenedAt: opened } = focusRef.current;
      if (ready) return;
      void refresh({ retest: focus === "login" && opened !== null });
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [refresh]);

  // The elapsed time of an installer opened here.
  const clockOn = install.state === "waiting" && installOpenedAt !== null;
  useEffect(() => {
    if (!clockOn) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [clockOn]);

  return {
    status,
    test,
    busy,
    refresh,
    view,
    installOpenedAt,
    setInstallOpenedAt,
    loginOpenedAt,
    setLoginOpenedAt,
    now,
    alive,
  };
}
