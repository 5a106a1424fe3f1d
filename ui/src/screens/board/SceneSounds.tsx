// The sound effects of a storyboard scene: where each placed sound plays, its level, the clip's
// density of AI sounds, a sound added by hand from the library, and "ให้ AI ใส่เสียงให้", whose
// suggestions the creator checks before they are placed.
import { Suspense, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { errorText } from "../../bridge/errors";
import { thBoard } from "../../i18n/thBoard";
import { thEdit } from "../../i18n/thEdit";
import type { PlacedDraft, SuggestScene } from "../../lib/board/sfxPlace";
import { aiSoundLibrary, suggestSounds } from "../../lib/board/sfxTask";
import { channelContext } from "../../lib/ai/context";
import type { Channel, Clip, DisplayScene, Project } from "../../lib/project/types";
import { soundCatalogue, type SoundRef } from "../../lib/sound/catalogue";
import {
  anchorLabel,
  clipPlacements,
  density,
  DENSITIES,
  placementTime,
  type Density,
  type Placement,
  type PlanSpan,
} from "../../lib/sound/pacing";
import { Button, OverlayPanel } from "../../ui";
import { useStore } from "../../store";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import { placementGain } from "../../lib/sound/pacing";
import { LicenceTag, PlayButton } from "../pickers/parts";
import { soundPlayer, useSoundPlayer } from "../pickers/soundPlayer";
import {
  asChannelSound,
  librarySounds,
  sharedSoundLibrary,
  soundUrl,
} from "../pickers/soundSources";
import type { AddedSound } from "../pickers/AddSoundDialog";

// The library and its dialog load when the creator first adds a sound by hand.
const AddSoundDialog = lazyChunk(() =>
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

/** The clip's density of AI sounds: its own, else the channel's, else `low`. */
export function clipDensity(clip: Clip, channel: Channel | undefined): Density {
  const own = (clip.finish as { sfxDensity?: unknown } | undefined)?.sfxDensity;
  return density(own ?? channelAudio(channel).sfxDensity);
}

/** A checked suggestion of the AI, with the sound it will place. */
interface Draft extends PlacedDraft {
  on: boolean;
  soundRef: SoundRef;
}

/** The licence of a placed sound kept in the channel's library, when it has one. */
function licenceOf(p: Placement, audio: ChannelAudio) {
  if (p.ref.kind !== "file") return null;
  const id = p.ref.libraryId;
  const item = id ? librarySounds(audio).find((s) => s.id === id) : undefined;
  const credit = item?.credit;
  return credit?.licenseLabel
    ? {
        label: credit.licenseLabel,
        ...(credit.licenseUrl ? { url: credit.licenseUrl } : {}),
        shareAlike: /\bSA\b|share.?alike/i.test(credit.licenseLabel),
      }
    : null;
}

/** The timeline's sound lane: each scene's placed sounds, seconds into their scene. */
export function timelineSounds(
  clip: Clip,
  plans: readonly PlanSpan[],
): Record<string, { at: number; ai: boolean; title: string }[]> {
  const out: Record<string, { at: number; ai: boolean; title: string }[]> = {};
  for (const p of clipPlacements(clip.sfx)) {
    const plan = plans.find((x) => x.sceneId === p.sceneId);
    const placed = placementTime(p, plan);
    if (!plan || !placed) continue;
    const at = Math.max(0, placed.t - plan.outStart);
    (out[p.sceneId] ??= []).push({ at, ai: p.ai === true, title: T.dot(soundName(p), at) });
  }
  return out;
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
  const [drafts, setDrafts] = useState<Draft[] | null>(null);
  const [adding, setAdding] = useState(false);
  const { updateChannel } = useStore();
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
      const drafted = placed.flatMap((d): Draft[] => {
        const soundRef: SoundRef | undefined = d.builtin
          ? { kind: "builtin", sound: d.ref as never }
          : offered.refs.get(d.ref);
        return soundRef ? [{ ...d, on: true, soundRef }] : [];
      });
      if (drafted.length === 0) setMessage(T.nothing(T.densities[level]!));
      else setDrafts(drafted);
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
      id: placementId(),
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

  // The suggestions grouped by scene, in the clip's scene order.
  const groups = (drafts ?? [])
    .map((d) => d.sceneId)
    .filter((id, i, ids) => ids.indexOf(id) === i)
    .map((sceneId) => ({ sceneId, index: clip.scenes.findIndex((s) => s.id === sceneId) }))
    .sort((a, b) => a.index - b.index);
  const draftName = (d: Draft) => soundName({ ref: d.soundRef });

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
              onClick={() => seekBefore(at)}
            />
          );
        })}
      </div>
      <ul className="sb-sfx__list">
        {mine.map((p) => {
          const licence = licenceOf(p, audio);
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
                {T.at(timeOf(p))}
              </span>{" "}
              {licence && <LicenceTag {...licence} />}
              {lost(p) && <span className="muted"> {T.lost}</span>}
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
                      all.map((x) =>
                        x.id === p.id ? { ...x, volume: Number(e.target.value) } : x,
                      ),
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
          );
        })}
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
        <span className="muted">{thEdit.sound.densities[level].hint}</span>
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
            audio={audio}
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
      <OverlayPanel
        open={drafts !== null}
        variant="modal"
        width={600}
        title={T.suggested}
        onClose={closeDrafts}
        footer={
          <>
            <Button variant="ghost" onClick={closeDrafts}>
              {T.none}
            </Button>
            <Button variant="primary" onClick={place}>
              {T.add((drafts ?? []).filter((d) => d.on).length)}
            </Button>
          </>
        }
      >
        {groups.map(({ sceneId, index }) => {
          const group = (drafts ?? []).filter((d) => d.sceneId === sceneId);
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
                        setDrafts((ds) =>
                          (ds ?? []).map((x) => (x === d ? { ...x, on: !x.on } : x)),
                        )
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
                    {draftName(d)} · {anchorLabel(d.anchor)}{" "}
                    <span className="muted">{d.reason}</span>
                  </div>
                );
              })}
            </fieldset>
          );
        })}
      </OverlayPanel>
    </section>
  );
}
