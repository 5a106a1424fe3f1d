// A hit's thumbnail in the picker; a video hit plays its preview while pointed at or focused.
import { useEffect, useRef, useState } from "react";
import { brollPreview, type BrollResult } from "../../bridge/broll";
import { thPicker as T } from "../../i18n/thPicker";

const THUMB_RETRIES_MS = [800, 1600];

/** The hit's thumbnail; a failed one is asked again after 0.8 s and 1.6 s, then given up. */
export function PickerThumb({ result }: { result: BrollResult }) {
  const [url, setUrl] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  const [video, setVideo] = useState<string | null>(null);
  const playing = useRef<AbortController | null>(null);
  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A thumbnail scrolled away or closed with the picker is no longer waited for.
    const leaving = new AbortController();
    const attempt = (n: number) => {
      brollPreview(result, "thumb", n > 0, leaving.signal).then(
        (u) => {
          if (!live) return;
          if (u) setUrl(u);
          else setFailed(true);
        },
        () => {
          if (!live) return;
          const wait = THUMB_RETRIES_MS[n];
          if (wait === undefined) setFailed(true);
          else timer = setTimeout(() => attempt(n + 1), wait);
        },
      );
    };
    attempt(0);
    return () => {
      live = false;
      clearTimeout(timer);
      leaving.abort();
      playing.current?.abort();
    };
  }, [result]);
  const play = () => {
    if ((result.kind ?? "video") !== "video" || video || playing.current) return;
    const wanted = new AbortController();
    playing.current = wanted;
    void brollPreview(result, "video", false, wanted.signal).then(
      (u) => {
        if (playing.current === wanted && u) setVideo(u);
      },
      () => undefined,
    );
  };
  // Pointed away before the clip came: it is no longer wanted.
  const leave = () => {
    playing.current?.abort();
    playing.current = null;
    setVideo(null);
  };
  return (
    <div
      className="broll-picker__thumb"
      tabIndex={0}
      onMouseEnter={play}
      onFocus={play}
      onMouseLeave={leave}
      onBlur={leave}
    >
      {video ? (
        <video src={video} muted loop autoPlay playsInline />
      ) : url ? (
        <img src={url} alt={result.title} />
      ) : failed ? (
        <span className="muted">{T.noThumb}</span>
      ) : null}
    </div>
  );
}
