// The voice-over board's scenes as cards, in order, with the button that adds one at the end.
// The card under the pointer is kept in `hovered`, where a screenshot pasted anywhere goes.
import type { RefObject } from "react";
import { sceneAnimations } from "../../app/sceneAnimations";
import type { VoSceneRecord } from "../../flow/voiceover";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { SceneTiming } from "../../lib/edl/voiceover";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { animationKey } from "./animations";
import { SceneCard, type SceneHandlers } from "./SceneCard";

export function SceneList(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  scenes: readonly VoSceneRecord[];
  timings: readonly SceneTiming[];
  ratio: Ratio;
  folder: string | null;
  busy: boolean;
  voiceReady: boolean;
  keyOf: ((text: string) => string) | null;
  chosen: ReadonlySet<string>;
  mixed: boolean;
  playing: string | null;
  hovered: RefObject<string | null>;
  handlers: SceneHandlers;
  onAdd(): void;
}) {
  const { scenes, hovered } = props;
  return (
    <>
      <ol
        className="vo-board__scenes"
        aria-label={T.scenes}
        onPointerOver={(e) => {
          const card = (e.target as HTMLElement).closest?.("[data-scene]");
          hovered.current = card?.getAttribute("data-scene") ?? null;
        }}
        onPointerLeave={() => (hovered.current = null)}
      >
        {scenes.map((scene, i) => (
          <SceneCard
            key={String(scene.id)}
            scene={scene}
            index={i}
            count={scenes.length}
            timing={props.timings[i]}
            clip={props.clip}
            channel={props.channel}
            ratio={props.ratio}
            folder={props.folder}
            busy={props.busy}
            voiceReady={props.voiceReady}
            keyOf={props.keyOf}
            chosen={props.chosen.has(String(scene.id))}
            mixed={props.mixed}
            playing={props.playing === scene.id}
            animation={sceneAnimations.get(
              animationKey(props.project.id, props.clip.id, String(scene.id)),
            )}
            handlers={props.handlers}
          />
        ))}
      </ol>
      <Button disabled={props.busy} onClick={props.onAdd}>
        {T.addScene}
      </Button>
    </>
  );
}
