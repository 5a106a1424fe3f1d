// The AI's suggested sounds, grouped by scene in the clip's order, to check before they are
// placed: a whole scene on or off, each sound on or off and previewed at the level it will get.
import { thBoard } from "../../i18n/thBoard";
import type { Clip } from "../../lib/project/types";
import { anchorLabel, DENSITIES } from "../../lib/sound/pacing";
import { Button, OverlayPanel } from "../../ui";
import { PlayButton } from "../pickers/parts";
import { soundUrl } from "../pickers/soundSources";
import { draftGroups, soundName, type Draft } from "./sceneSoundsRules";
import type { SceneSoundsState } from "./useSceneSounds";

const T = thBoard.sfx;
const draftName = (d: Draft) => soundName({ ref: d.soundRef });

export function SuggestedSounds({ state, clip }: { state: SceneSoundsState; clip: Clip }) {
  const { drafts, setDrafts, player, playing, level } = state;
  const list = drafts ?? [];
  return (
    <OverlayPanel
      open={drafts !== null}
      variant="modal"
      width={600}
      title={T.suggested}
      onClose={state.closeDrafts}
      footer={
        <>
          <Button variant="ghost" onClick={state.closeDrafts}>
            {T.none}
          </Button>
          <Button variant="primary" onClick={state.place}>
            {T.add(list.filter((d) => d.on).length)}
          </Button>
        </>
      }
    >
      {draftGroups(list, clip.scenes).map(({ sceneId, index }) => {
        const group = list.filter((d) => d.sceneId === sceneId);
        const anyOn = group.some((d) => d.on);
        const name = T.sceneName(index + 1, clip.scenes[index]?.kind ?? "");
        const setGroup = (on: boolean) =>
          setDrafts((ds) => (ds ?? []).map((d) => (d.sceneId === sceneId ? { ...d, on } : d)));
        return (
          <fieldset key={sceneId} className="sb-sfx__group" data-scene-id={sceneId}>
            <legend>
              {T.sceneGroup(name, group.length)}{" "}
              <Button size="sm" variant="ghost" onClick={() => setGroup(!anyOn)}>
                {anyOn ? T.sceneOff : T.sceneOn}
              </Button>
            </legend>
            {group.map((d, i) => {
              const key = `draft:${sceneId}:${i}`;
              return (
                <div key={key} className="sb-sfx__draft">
                  <input
                    type="checkbox"
                    aria-label={draftName(d)}
                    checked={d.on}
                    onChange={() =>
                      setDrafts((ds) => (ds ?? []).map((x) => (x === d ? { ...x, on: !x.on } : x)))
                    }
                  />{" "}
                  <PlayButton
                    state={playing}
                    playKey={key}
                    name={draftName(d)}
                    onPress={() =>
                      void player.toggle(
                        key,
                        () => soundUrl(d.soundRef),
                        (DENSITIES[level].volume / 100) * (d.builtin ? 1 : 0.5),
                      )
                    }
                  />{" "}
                  {draftName(d)} · {anchorLabel(d.anchor)} <span className="muted">{d.reason}</span>
                </div>
              );
            })}
          </fieldset>
        );
      })}
    </OverlayPanel>
  );
}
