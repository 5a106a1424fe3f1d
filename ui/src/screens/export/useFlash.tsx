// The export step's flash line: a command's outcome shown for a few seconds, drawn in the tone
// of that outcome. Every caller names the tone, so a failure's text is never drawn as a success.
import { useEffect, useState } from "react";
import type { ToastTone } from "../../ui/toasts";

const FLASH_MS = 4000;

export type FlashTone = ToastTone;
export interface Flash {
  text: string;
  tone: FlashTone;
}
export type SayFlash = (text: string, tone: FlashTone) => void;

export function useFlash(): [Flash | null, SayFlash] {
  const [flash, setFlash] = useState<Flash | null>(null);
  useEffect(() => {
    if (flash === null) return;
    const timer = setTimeout(() => setFlash(null), FLASH_MS);
    return () => clearTimeout(timer);
  }, [flash]);
  return [flash, (text, tone) => setFlash({ text, tone })];
}

/** The flash line: an alert in the error colours for a failure, a status line otherwise. */
export function FlashLine({ flash }: { flash: Flash | null }) {
  if (!flash) return null;
  return (
    <p
      className="export-step__flash"
      data-tone={flash.tone}
      role={flash.tone === "error" ? "alert" : "status"}
    >
      {flash.text}
    </p>
  );
}
