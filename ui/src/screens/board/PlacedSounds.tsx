// The sounds placed in a scene: their dots along the scene (a press previews from just before
// one) and their list with each sound's play button, anchor, licence, level and removal.
import { thBoard } from "../../i18n/thBoard";
import { anchorLabel, placementGain } from "../../lib/sound/pacing";
import { Button } from "../../ui";
import { placementVolume } from "../../flow/boardEdits";
import { LicenceTag, PlayButton } from "../pickers/parts";
import { soundUrl } from "../pickers/soundSources";
import { licenceOf, soundName } from "./sceneSoundsRules";
import type { SceneSoundsState } from "./useSceneSounds";

const T = thBoard.sfx;

export function SoundStrip(props: { state: SceneSoundsState; sceneLength: number }) {
  const { state } = props;
  return (
    <div className="sb-sfx__strip" aria-label={T.inScene}>
      {state.mine.map((p) => {
        const at = state.timeOf(p);
        const left = Math.min(98, Math.max(2, (at / Math.max(0.001, props.sceneLength)) * 100));
        return (
          <button
            key={p.id}
            type="button"
            className={`sb-sfx__dot${p.ai ? " is-ai" : ""}`}
            style={{ left: `${left}%` }}
            title={T.dot(soundName(p), at)}
            aria-label={T.dot(soundName(p), at)}
            onClick={() => state.seekBefore(at)}
          />
        );
      })}
    </div>
  );
}

export function PlacedSoundList({ state }: { state: SceneSoundsState }) {
  const { player, playing, all, setPlacements } = state;
  return (
    <ul className="sb-sfx__list">
      {state.mine.map((p) => {
        const licence = licenceOf(p, state.audio);
        return (
          <li key={p.id}>
            <PlayButton
              state={playing}
              playKey={`placed:${p.id}`}
              name={soundName(p)}
              onPress={() =>
                void player.toggle(`placed:${p.id}`, () => soundUrl(p.ref), placementGain(p))
              }
            />{" "}
            <span>
              {soundName(p)}
              {p.ai ? T.aiTag : ""}
            </span>{" "}
            <span className="muted">
              {anchorLabel(p.anchor)}
              {T.at(state.timeOf(p))}
            </span>{" "}
            {licence && <LicenceTag {...licence} />}
            {state.lost(p) && <span className="muted"> {T.lost}</span>}
            <label>
              {T.volume}{" "}
              <input
                type="range"
                min={0}
                max={100}
                step={5}
                value={p.volume}
                onChange={(e) => setPlacements(placementVolume(all, p.id, Number(e.target.value)))}
              />{" "}
              {p.volume}%
            </label>
            <Button
              size="sm"
              variant="ghost"
              aria-label={T.remove}
              onClick={() => setPlacements(all.filter((x) => x.id !== p.id))}
            >
              ×
            </Button>
          </li>
        );
      })}
    </ul>
  );
}
