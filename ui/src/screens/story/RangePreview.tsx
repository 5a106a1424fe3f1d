// A highlight's range played from its source.
import { useEffect, useMemo, useRef } from "react";
import { assetUrl } from "../../bridge/assets";

/**
 * One segment of a source: seeks to its start and plays when the range changes, pauses at its
 * end, and keeps its place when only the file changes (a proxy arriving).
 */
export function RangePreview(props: {
  path: string;
  start: number;
  end: number;
  portrait: boolean;
}) {
  const ref = useRef<HTMLVideoElement>(null);
  const url = useMemo(() => assetUrl(props.path), [props.path]);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.currentTime = props.start;
    void el.play().catch(() => {});
  }, [props.start, props.end]);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const stop = () => {
      if (el.currentTime >= props.end) el.pause();
    };
    el.addEventListener("timeupdate", stop);
    return () => el.removeEventListener("timeupdate", stop);
  }, [props.end]);
  const last = useRef(0);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const keep = () => {
      if (last.current > 0) el.currentTime = last.current;
    };
    el.addEventListener("loadedmetadata", keep, { once: true });
    const save = () => (last.current = el.currentTime);
    el.addEventListener("timeupdate", save);
    return () => {
      el.removeEventListener("loadedmetadata", keep);
      el.removeEventListener("timeupdate", save);
    };
  }, [url]);
  return (
    <video
      ref={ref}
      src={url}
      controls
      playsInline
      style={{ maxHeight: props.portrait ? 420 : 300, maxWidth: "100%" }}
    />
  );
}
