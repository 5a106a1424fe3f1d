// The state of a scene's sound section: the AI's run and its suggestions waiting to be checked,
// the hand-added sound's dialog, the preview player, and the edits of the clip's placed sounds
// (each one written through the board's clip edits).
import { useState } from "react";
import { errorText } from "../../bridge/errors";
import { thBoard } from "../../i18n/thBoard";
import { channelContext } from "../../lib/ai/context";
import type { SuggestScene } from "../../lib/board/sfxPlace";
import { aiSoundLibrary, suggestSounds } from "../../lib/board/sfxTask";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import type { Channel, Clip, DisplayScene, Project } from "../../lib/project/types";
import { isBuiltinSound, soundCatalogue, type SoundRef } from "../../lib/sound/catalogue";
import {
  clipPlacements,
  DENSITIES,
  placementTime,
  type Placement,
  type PlanSpan,
} from "../../lib/sound/pacing";
import { newPlacementId, withPlacements } from "../../flow/boardEdits";
import { useChannelEdits } from "../shared/useChannelEdits";
import type { AddedSound } from "../pickers/AddSoundDialog";
import { soundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import { asChannelSound, librarySounds, sharedSoundLibrary } from "../pickers/soundSources";
import { clipDensity, type Draft } from "./sceneSoundsRules";

const T = thBoard.sfx;

export interface SceneSoundsInput {
  project: Project;
  channel: Channel;
  clip: Clip;
  scene: DisplayScene;
  sceneStart: number;
  plan: PlanSpan | undefined;
  aiScenes: () => SuggestScene[];
  onSeek(t: number): void;
  onClip(change: (c: Clip) => Clip): void;
}

/** The AI's suggestions as drafts, each with the sound it will place (unknown ones left out). */
function draftsOf(
  placed: Awaited<ReturnType<typeof suggestSounds>>,
  refs: ReadonlyMap<string, SoundRef>,
): Draft[] {
  return placed.flatMap((d): Draft[] => {
    const soundRef: SoundRef | undefined = d.builtin
      ? isBuiltinSound(d.ref)
        ? { kind: "builtin", sound: d.ref }
        : undefined
      : refs.get(d.ref);
    return soundRef ? [{ ...d, on: true, soundRef }] : [];
  });
}

export function useSceneSounds(props: SceneSoundsInput) {
  const { clip, scene } = props;
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [drafts, setDrafts] = useState<Draft[] | null>(null);
  const [adding, setAdding] = useState(false);
  const channelEdits = useChannelEdits();
  const player = soundPlayer();
  const playing = useSoundPlayer(player);
  const audio = channelAudio(props.channel);
  const level = clipDensity(clip, props.channel);
  const all = clipPlacements(clip.sfx);
  const mine = all.filter((p) => p.sceneId === scene.id);
  const timeOf = (p: Placement) =>
    Math.max(0, (placementTime(p, props.plan)?.t ?? props.sceneStart) - props.sceneStart);
  const lost = (p: Placement) => placementTime(p, props.plan)?.lost === true;
  // The preview starts a little before a sound, never before the scene.
  const seekBefore = (at: number) =>
    props.onSeek(Math.max(props.sceneStart, props.sceneStart + at - 0.6));

  const setPlacements = (next: readonly Placement[]) =>
    props.onClip((c) => withPlacements(c, next));

  const ask = async () => {
    setRunning(true);
    setError(null);
    setMessage(null);
    try {
      const store = sharedSoundLibrary();
      await store.load();
      const library = store.state;
      const entries = soundCatalogue(librarySounds(audio).map(asChannelSound), {
        bundled: library.bundled,
        scan: library.scan,
        settings: library.settings,
      });
      const offered = aiSoundLibrary(
        entries,
        audio.sfxFavorites ?? [],
        library.settings.aiVoice === true,
      );
      const placed = await suggestSounds({
        context: channelContext(props.channel, props.project, clip),
        scenes: props.aiScenes(),
        library: offered.sounds,
        channelWhoosh: audio.sfxWhoosh,
        channelPop: audio.sfxPop,
        density: level,
      });
      const drafted = draftsOf(placed, offered.refs);
      if (drafted.length === 0) setMessage(T.nothing(T.densities[level]!));
      else setDrafts(drafted);
    } catch (failure) {
      setError(errorText(failure, T.failed));
    } finally {
      setRunning(false);
    }
  };

  const onAudio = (change: Partial<ChannelAudio>) =>
    channelEdits.setAudio(props.channel.id, change);

  const addByHand = (sound: AddedSound) => {
    const added: Placement = {
      id: newPlacementId(),
      sceneId: scene.id,
      anchor: sound.anchor,
      ref: sound.ref,
      volume: sound.volume,
    };
    setPlacements([...all, added]);
    seekBefore(timeOf(added));
  };

  const closeDrafts = () => {
    player.stop();
    setDrafts(null);
  };

  const place = () => {
    const chosen = (drafts ?? []).filter((d) => d.on);
    const volume = DENSITIES[level].volume;
    const added: Placement[] = chosen.map((d) => ({
      id: newPlacementId(),
      sceneId: d.sceneId,
      anchor: d.anchor,
      ref: d.soundRef,
      volume,
      ai: true,
    }));
    setPlacements([...all, ...added]);
    closeDrafts();
    setMessage(T.added(added.length));
  };

  return {
    running,
    error,
    message,
    drafts,
    setDrafts,
    adding,
    setAdding,
    player,
    playing,
    audio,
    level,
    all,
    mine,
    timeOf,
    lost,
    seekBefore,
    setPlacements,
    ask,
    onAudio,
    addByHand,
    closeDrafts,
    place,
  };
}

export type SceneSoundsState = ReturnType<typeof useSceneSounds>;
