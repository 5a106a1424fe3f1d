// The export step's flash line: a command's outcome shown for a few seconds.
import { useEffect, useState } from "react";

const FLASH_MS = 4000;

export function useFlash(): [string | null, (text: string) => void] {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    if (text === null) return;
    const timer = setTimeout(() => setText(null), FLASH_MS);
    return () => clearTimeout(timer);
  }, [text]);
  return [text, setText];
}
