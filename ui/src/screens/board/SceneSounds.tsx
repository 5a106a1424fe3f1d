// The sound effects of a storyboard scene: where each placed sound plays, its level, the clip's
// density of AI sounds, a sound added by hand from the library, and "ให้ AI ใส่เสียงให้", whose
// suggestions the creator checks before they are placed.
import { lazy, Suspense, useState } from "react";
import { errorText } from "../../bridge/errors";
import { thBoard } from "../../i18n/thBoard";
import { thEdit } from "../../i18n/thEdit";
import type { PlacedDraft, SuggestScene } from "../../lib/board/sfxPlace";
import { suggestSounds } from "../../lib/board/sfxTask";
import { channelContext } from "../../lib/ai/context";
import type { Channel, Clip, DisplayScene, Project } from "../../lib/project/types";
import {
  anchorLabel,
  clipPlacements,
  density,
  DENSITIES,
  placementTime,
  type Placement,
  type PlanSpan,
} from "../../lib/sound/pacing";
import { Button } from "../../ui";
import { useStore } from "../../store";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import { placementGain } from "../../lib/sound/pacing";
import { PlayButton } from "../pickers/parts";
import { soundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import { soundUrl } from "../pickers/soundSources";
import type { AddedSound } from "../pickers/AddSoundDialog";

// The library and its dialog load when the creator first adds a sound by hand.
const AddSoundDialog = lazy(() =>
  import("../pickers/AddSoundDialog").then((m) => ({ default: m.AddSoundDialog })),
);
const ADD_SOUND = "เพิ่มเสียงประกอบ";

const T = thBoard.sfx;

function placementId(): string {
  let tail = "";
  while (tail.length < 4) tail += Math.floor(Math.random() * 36).toString(36);
  return `sfx-${Date.now().toString(36)}-${tail}`;
}

function soundName(p: Pick<Placement, "ref">): string {
  const ref = p.ref;
  if (ref.kind === "builtin") return thEdit.sound.builtin[ref.sound] ?? ref.sound;
  return ref.name ?? (ref.kind === "file" ? (ref.path.split(/[\\/]/).pop() ?? "") : ref.id);
}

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
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [drafts, setDrafts] = useState<(PlacedDraft & { on: boolean })[] | null>(null);
  const [adding, setAdding] = useState(false);
  const { updateChannel } = useStore();
  const player = soundPlayer();
  const playing = useSoundPlayer(player);
  const finish = (clip.finish ?? {}) as { sfxDensity?: string };
  const level = density(finish.sfxDensity ?? (props.channel as { sfxDensity?: string }).sfxDensity);
  const all = clipPlacements(clip.sfx);
  const mine = all.filter((p) => p.sceneId === scene.id);
  const timeOf = (p: Placement) =>
    Math.max(0, (placementTime(p, props.plan)?.t ?? props.sceneStart) - props.sceneStart);
  const lost = (p: Placement) => placementTime(p, props.plan)?.lost === true;

  const setPlacements = (next: Placement[]) =>
    props.onClip((c) => ({ ...c, sfx: next as unknown as Clip["sfx"] }));

  if (!clip.board) {
    return (
      <section>
        <h4>{T.heading}</h4>
        <p className="muted">{T.needsBoard}</p>
      </section>
    );
  }

  const ask = async () => {
    setRunning(true);
    setError(null);
    setMessage(null);
    try {
      const placed = await suggestSounds({
        context: channelContext(props.channel, props.project, clip),
        scenes: props.aiScenes(),
        library: [],
        channelWhoosh: false,
        channelPop: false,
        density: level,
      });
      if (placed.length === 0) setMessage(T.nothing(T.densities[level]!));
      else setDrafts(placed.map((d) => ({ ...d, on: true })));
    } catch (failure) {
      setError(errorText(failure, T.failed));
    } finally {
      setRunning(false);
    }
  };

  const onAudio = (change: Partial<ChannelAudio>) =>
    updateChannel(props.channel.id, (c) => ({
      ...c,
      audio: { ...((c.audio as object | undefined) ?? {}), ...change },
    }));

  const addByHand = (sound: AddedSound) => {
    const added: Placement = {
      id: placementId(),
      sceneId: scene.id,
      anchor: sound.anchor,
      ref: sound.ref,
      volume: sound.volume,
    };
    setPlacements([...all, added]);
    // The preview starts a little before the new sound, never before the scene.
    const at = timeOf(added);
    props.onSeek(Math.max(props.sceneStart, props.sceneStart + at - 0.6));
  };

  const place = () => {
    const chosen = (drafts ?? []).filter((d) => d.on);
    const volume = DENSITIES[level].volume;
    const added: Placement[] = chosen.map((d) => ({
      id: placementId(),
      sceneId: d.sceneId,
      anchor: d.anchor,
      ref: d.builtin
        ? { kind: "builtin", sound: d.ref as never }
        : { kind: "file", path: d.ref, name: d.sound },
      volume,
      ai: true,
    }));
    setPlacements([...all, ...added]);
    setDrafts(null);
    setMessage(T.added(added.length));
  };

  return (
    <section className="sb-sfx">
      <h4>{T.heading}</h4>
      <div className="sb-sfx__strip" aria-label={T.inScene}>
        {mine.map((p) => {
          const at = timeOf(p);
          const left = Math.min(98, Math.max(2, (at / Math.max(0.001, props.sceneLength)) * 100));
          return (
            <button
              key={p.id}
              type="button"
              className={`sb-sfx__dot${p.ai ? " is-ai" : ""}`}
              style={{ left: `${left}%` }}
              title={T.dot(soundName(p), at)}
              aria-label={T.dot(soundName(p), at)}
              onClick={() => props.onSeek(Math.max(props.sceneStart, props.sceneStart + at - 0.6))}
            />
          );
        })}
      </div>
      <ul className="sb-sfx__list">
        {mine.map((p) => (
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
              {T.at(timeOf(p))}
              {lost(p) ? ` ${T.lost}` : ""}
            </span>
            <label>
              {T.volume}{" "}
              <input
                type="range"
                min={0}
                max={100}
                step={5}
                value={p.volume}
                onChange={(e) =>
                  setPlacements(
                    all.map((x) => (x.id === p.id ? { ...x, volume: Number(e.target.value) } : x)),
                  )
                }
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
        ))}
      </ul>
      <label className="field">
        <span className="field__label">{T.density}</span>
        <select
          className="field__input"
          aria-label={T.densityAria}
          value={level}
          onChange={(e) =>
            props.onClip((c) => ({
              ...c,
              finish: { ...(c.finish ?? {}), sfxDensity: e.target.value },
            }))
          }
        >
          {(["low", "normal", "full"] as const).map((d) => (
            <option key={d} value={d}>
              {T.densities[d]}
            </option>
          ))}
        </select>
      </label>
      <Button size="sm" onClick={() => setAdding(true)}>
        {ADD_SOUND}
      </Button>{" "}
      <Button size="sm" disabled={running} onClick={() => void ask()}>
        {running ? T.aiRunning : T.ai}
      </Button>
      {playing.error?.key.startsWith("placed:") && (
        <p role="alert" className="form-error">
          {playing.error.text}
        </p>
      )}
      {adding && (
        <Suspense fallback={null}>
          <AddSoundDialog
            open
            onClose={() => setAdding(false)}
            audio={channelAudio(props.channel)}
            onAudio={onAudio}
            words={props.aiScenes().find((s) => s.id === scene.id)?.words ?? []}
            sceneLength={props.sceneLength}
            onAdd={addByHand}
          />
        </Suspense>
      )}
      {message && <p role="status">{message}</p>}
      {error && (
        <p role="alert" className="form-error">
          {error}
        </p>
      )}
      {drafts && (
        <div className="sb-sfx__drafts card" role="dialog" aria-label={T.suggested}>
          <h4>{T.suggested}</h4>
          {[...new Set(drafts.map((d) => d.sceneId))].map((sceneId) => {
            const group = drafts.filter((d) => d.sceneId === sceneId);
            const index = clip.scenes.findIndex((s) => s.id === sceneId);
            const name = T.sceneName(index + 1, clip.scenes[index]?.kind ?? "");
            return (
              <fieldset key={sceneId}>
                <legend>{T.sceneGroup(name, group.length)}</legend>
                {group.map((d, i) => (
                  <label key={i} className="switch">
                    <input
                      type="checkbox"
                      checked={d.on}
                      onChange={() =>
                        setDrafts(drafts.map((x) => (x === d ? { ...x, on: !x.on } : x)))
                      }
                    />{" "}
                    {d.builtin ? (thEdit.sound.builtin[d.sound as never] ?? d.sound) : d.sound} ·{" "}
                    {anchorLabel(d.anchor)} <span className="muted">{d.reason}</span>
                  </label>
                ))}
              </fieldset>
            );
          })}
          <Button size="sm" variant="ghost" onClick={() => setDrafts(null)}>
            {T.none}
          </Button>
          <Button size="sm" variant="primary" onClick={place}>
            {T.add(drafts.filter((d) => d.on).length)}
          </Button>
        </div>
      )}
    </section>
  );
}
