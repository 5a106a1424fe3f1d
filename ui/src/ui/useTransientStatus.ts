// A status line that clears itself ("บันทึกแล้ว", "คัดลอกแล้ว"): shown for 2.2 s after it is
// set; setting it again restarts the time.
import { useCallback, useEffect, useRef, useState } from "react";

export const TRANSIENT_STATUS_MS = 2200;

export function useTransientStatus(
  durationMs: number = TRANSIENT_STATUS_MS,
): [string | null, (text: string | null) => void] {
  const [text, setText] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const show = useCallback(
    (next: string | null) => {
      clearTimeout(timer.current);
      setText(next);
      if (next !== null) timer.current = setTimeout(() => setText(null), durationMs);
    },
    [durationMs],
  );

  useEffect(() => () => clearTimeout(timer.current), []);
  return [text, show];
}
