// A page that holds the scene player over a media file the test serves, for browser tests of
// playback on real media elements, and the storyboard's word editor (./words.tsx).
// `window.players.mount(ranges)` draws a player over blob URLs of `clip.webm` (so seeking needs
// no range requests); the test presses play and reads the player's swap counter and reported
// time. `window.players.mountVoiceover(montage)` draws the voice-over player the same way, every
// segment's file being that clip.
// The interface faces, as the page declares them from the start.
import "virtual:shipped-fonts/interface.css";
import { createRoot } from "react-dom/client";
import type { Montage } from "../../../src/lib/preview/clipPreview";
import { ScenePlayer } from "../../../src/screens/preview/ScenePlayer";
import { VoiceoverPlayer } from "../../../src/screens/preview/VoiceoverPlayer";
import { mountWords } from "./words";

const root = createRoot(document.getElementById("root")!);
let url: string | null = null;

async function clipUrl(): Promise<string> {
  if (!url) {
    const bytes = await (await fetch("/clip.webm")).blob();
    url = URL.createObjectURL(new Blob([bytes], { type: "video/webm" }));
  }
  return url;
}

async function mount(ranges: { start: number; end: number }[]) {
  const src = await clipUrl();
  root.render(
    <ScenePlayer ranges={ranges.map((r) => ({ ...r, url: src }))} ratio="16:9" wholeClip />,
  );
}

async function mountVoiceover(montage: Montage) {
  const src = await clipUrl();
  root.render(<VoiceoverPlayer montage={montage} ratio="16:9" resolve={() => src} />);
}

(window as unknown as { players: unknown }).players = {
  mount,
  mountVoiceover,
  mountWords: async (sentences: string[][]) => {
    await mountWords(root, sentences);
  },
};
document.body.dataset.ready = "true";
