// The sound effects of a storyboard scene: where each placed sound plays, its level, the clip's
// density of AI sounds, a sound added by hand from the library, and "ให้ AI ใส่เสียงให้", whose
// suggestions the creator checks before they are placed.
import { Suspense } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { thBoard } from "../../i18n/thBoard";
import { thEdit } from "../../i18n/thEdit";
import type { SuggestScene } from "../../lib/board/sfxPlace";
import type { Channel, Clip, DisplayScene, Project } from "../../lib/project/types";
import { density, type PlanSpan } from "../../lib/sound/pacing";
import { Button } from "../../ui";
import { withSfxDensity } from "../../flow/boardEdits";
import { PlacedSoundList, SoundStrip } from "./PlacedSounds";
import { SuggestedSounds } from "./SuggestedSounds";
import { useSceneSounds } from "./useSceneSounds";

export { clipDensity, timelineSounds } from "./sceneSoundsRules";

// The library and its dialog load when the creator first adds a sound by hand.
const AddSoundDialog = lazyChunk(() =>
  import("../pickers/AddSoundDialog").then((m) => ({ default: m.AddSoundDialog })),
);
const ADD_SOUND = "เพิ่มเสียงประกอบ";

const T = thBoard.sfx;

export function SceneSounds(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  scene: DisplayScene;
  sceneNumber: number;
  sceneStart: number;
  sceneLength: number;
  plan: PlanSpan | undefined;
  /** The board's scenes for the AI: ids, beats, times, texts and words. */
  aiScenes: () => SuggestScene[];
  onSeek(t: number): void;
  onClip(change: (c: Clip) => Clip): void;
}) {
  const { clip, scene } = props;
  const state = useSceneSounds(props);
  const { level, playing } = state;

  if (!clip.board) {
    return (
      <section>
        <h4>{T.heading}</h4>
        <p className="muted">{T.needsBoard}</p>
      </section>
    );
  }

  return (
    <section className="sb-sfx">
      <h4>{T.heading}</h4>
      <SoundStrip state={state} sceneLength={props.sceneLength} />
      <PlacedSoundList state={state} />
      <label className="field">
        <span className="field__label">{T.density}</span>
        <select
          className="field__input"
          aria-label={T.densityAria}
          value={level}
          onChange={(e) => {
            const chosen = density(e.target.value);
            props.onClip((c) => withSfxDensity(c, chosen));
          }}
        >
          {(["low", "normal", "full"] as const).map((d) => (
            <option key={d} value={d}>
              {T.densities[d]}
            </option>
          ))}
        </select>
        <span className="muted">{thEdit.sound.densities[level].hint}</span>
      </label>
      <Button size="sm" onClick={() => state.setAdding(true)}>
        {ADD_SOUND}
      </Button>{" "}
      <Button size="sm" disabled={state.running} onClick={() => void state.ask()}>
        {state.running ? T.aiRunning : T.ai}
      </Button>
      {playing.error?.key.startsWith("placed:") && (
        <p role="alert" className="form-error">
          {playing.error.text}
        </p>
      )}
      {state.adding && (
        <Suspense fallback={null}>
          <AddSoundDialog
            open
            onClose={() => state.setAdding(false)}
            audio={state.audio}
            onAudio={state.onAudio}
            words={props.aiScenes().find((s) => s.id === scene.id)?.words ?? []}
            sceneLength={props.sceneLength}
            onAdd={state.addByHand}
          />
        </Suspense>
      )}
      {state.message && <p role="status">{state.message}</p>}
      {state.error && (
        <p role="alert" className="form-error">
          {state.error}
        </p>
      )}
      <SuggestedSounds state={state} clip={clip} />
    </section>
  );
}
