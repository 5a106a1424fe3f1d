// A chapter's looping intro video: muted, inline, playing by itself unless the user prefers
// reduced motion (followed while it shows); the sound button unmutes it from the start.
import { Volume2, VolumeX } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { thOnboarding } from "../../i18n/thOnboarding";
import poster1 from "./media/intro-1.jpg";
import video1 from "./media/intro-1.mp4";
import poster3 from "./media/intro-3.jpg";
import video3 from "./media/intro-3.mp4";
import poster4 from "./media/intro-4.jpg";
import video4 from "./media/intro-4.mp4";
import poster5 from "./media/intro-5.jpg";
import video5 from "./media/intro-5.mp4";

const F = thOnboarding.frame;

const INTROS = {
  1: { video: video1, poster: poster1 },
  3: { video: video3, poster: poster3 },
  4: { video: video4, poster: poster4 },
  5: { video: video5, poster: poster5 },
} as const;

const REDUCED = "(prefers-reduced-motion: reduce)";

function useReducedMotion(): boolean {
  const [reduced, setReduced] = useState(() => window.matchMedia?.(REDUCED).matches === true);
  useEffect(() => {
    const query = window.matchMedia?.(REDUCED);
    if (!query) return;
    const change = () => setReduced(query.matches);
    query.addEventListener("change", change);
    return () => query.removeEventListener("change", change);
  }, []);
  return reduced;
}

export function ChapterVideo({ chapter }: { chapter: keyof typeof INTROS }) {
  const intro = INTROS[chapter];
  const ref = useRef<HTMLVideoElement>(null);
  const reduced = useReducedMotion();
  const [muted, setMuted] = useState(true);

  useEffect(() => {
    const video = ref.current;
    if (!video) return;
    if (reduced) video.pause();
    else void video.play()?.catch(() => undefined);
  }, [reduced, intro]);

  const toggleSound = () => {
    const video = ref.current;
    if (!video) return;
    if (muted) {
      video.muted = false;
      video.currentTime = 0;
      void video.play()?.catch(() => undefined);
    } else {
      video.muted = true;
    }
    setMuted(!muted);
  };

  return (
    <figure className="onb-video">
      <video
        ref={ref}
        src={intro.video}
        poster={intro.poster}
        muted={muted}
        loop
        playsInline
        preload="metadata"
        autoPlay={!reduced}
      />
      <figcaption>
        <span>{F.videoCaption(chapter)}</span>
        <button type="button" className="btn btn-ghost btn-sm" onClick={toggleSound}>
          {muted ? (
            <Volume2 size={14} aria-hidden="true" />
          ) : (
            <VolumeX size={14} aria-hidden="true" />
          )}
          {muted ? F.soundOn : F.soundOff}
        </button>
      </figcaption>
    </figure>
  );
}
