// The head of the voice-over board: the clip tabs, the line that sums the clip up (its scenes,
// length, voice and what voicing the rest would cost), the frame of its screen recordings, its
// montage, the banner of a voice that cannot be used and the footage's own sound.
import { Link } from "react-router";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import type { VoiceConfig } from "../../flow/voiceover";
import { thEdit } from "../../i18n/thEdit";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { PageError } from "../../bridge/errors";
import { geminiCostBaht } from "../../lib/dub/voices";
import { frameChoice, FRAME_CHOICES } from "../../lib/finish/devices";
import type { Channel, Clip, Open, Project } from "../../lib/project/types";
import { paceLabel } from "../../lib/story/montage";
import { Button } from "../../ui";
import { clock } from "./boardRules";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

const PROVIDERS: Record<string, string> = { elevenlabs: "ElevenLabs", gemini: "Gemini" };

/** The project's voice-over clips, the shown one marked; none drawn without any. */
export function ClipTabs({ project, clip }: { project: Project; clip: Clip | undefined }) {
  const voClips = project.clips.filter((c) => c.voiceover && !c.voiceover.beatCut && !c.board);
  if (voClips.length === 0) return null;
  return (
    <nav className="vo-board__tabs" aria-label={T.clipTabs}>
      {voClips.map((c) => (
        <Link
          key={c.id}
          className={`vo-board__tab${c.id === clip?.id ? " vo-board__tab--on" : ""}`}
          aria-current={c.id === clip?.id ? "page" : undefined}
          to={projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(c.id)}`)}
        >
          {c.title}
        </Link>
      ))}
    </nav>
  );
}

export function BoardSummary(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  scenes: readonly Open[];
  total: number;
  voice: VoiceConfig | null;
  estimate: { lines: number; chars: number; sec: number };
}) {
  const { project, channel, clip, voice, estimate } = props;
  const flow = useFlow();
  const vo = clip.voiceover!;
  const hasScreen = props.scenes.some(
    (s) => isJsonRecord(s.visual) && s.visual.source === "screen",
  );
  const ownFrame = typeof vo.screenFrame === "string";
  const frame = frameChoice(
    ownFrame ? vo.screenFrame : (channel.rules as JsonRecord | undefined)?.screenFrame,
  );
  const montage = isJsonRecord(vo.montage) ? vo.montage : undefined;
  const voiceName =
    typeof channel.voice.voiceName === "string" && channel.voice.voiceName
      ? channel.voice.voiceName
      : voice?.voiceId;
  return (
    <>
      <p className="vo-board__summary">
        {T.summary(props.scenes.length, clock(props.total))}
        {voice && voiceName ? T.voiceName(voiceName) : ""}
      </p>
      {voice && estimate.lines > 0 && (
        <p className="vo-board__estimate">
          {T.estimate(
            PROVIDERS[voice.provider] ?? voice.provider,
            estimate.lines,
            estimate.sec.toFixed(1),
            estimate.chars,
          )}
          {voice.provider === "gemini"
            ? T.geminiCost(geminiCostBaht(estimate.chars).toFixed(2))
            : T.elevenCredit}
        </p>
      )}
      {hasScreen && (
        <label className="vo-board__frame">
          {T.screen.summaryFrame}{" "}
          <select
            className="field__input"
            aria-label={T.screen.summaryFrame}
            value={frame}
            title={thEdit.finish.frames[frame].hint}
            onChange={(e) =>
              void flow.voiceover.setScreenFrame(project.id, clip.id, frameChoice(e.target.value))
            }
          >
            {FRAME_CHOICES.map((f) => (
              <option key={f} value={f} title={thEdit.finish.frames[f].hint}>
                {thEdit.finish.frames[f].label}
              </option>
            ))}
          </select>
          {!ownFrame && <span className="muted"> {T.screen.byChannel}</span>}
        </label>
      )}
      {montage && (
        <p className="vo-board__montage">
          {T.montage.line} ·{" "}
          {montage.role === "directions" ? T.montage.directions : T.montage.narration}
          {T.montage.pace(paceLabel(typeof montage.pace === "number" ? montage.pace : "auto"))}
        </p>
      )}
    </>
  );
}

/** A voice the clip cannot be voiced with: what went wrong, and where to choose another. */
export function VoiceBanner(props: { error: PageError; channel: Channel; onChoose(): void }) {
  return (
    <div role="alert" className="vo-board__voice-error">
      <strong>{props.error.message}</strong>
      <p>{T.voiceBanner}</p>
      <div className="vo-board__actions">
        <Button size="sm" variant="primary" onClick={props.onChoose}>
          {T.chooseVoice}
        </Button>
        <Link to={`/channel/${props.channel.id}/style?section=sound&card=voice`}>
          {T.voiceSettings}
        </Link>
      </div>
    </div>
  );
}

/** The sound of the creator's footage under the narration, for clips cut from their footage. */
export function AmbienceToggle({ project, clip }: { project: Project; clip: Clip }) {
  const flow = useFlow();
  const vo = clip.voiceover!;
  const montage = isJsonRecord(vo.montage) ? vo.montage : undefined;
  if (!vo.fromFootage || vo.beatCut || montage?.role === "directions") return null;
  return (
    <label className="vo-board__ambience">
      <input
        type="checkbox"
        checked={(vo.ambience ?? 0) > 0}
        onChange={(e) =>
          void flow.voiceover.setAmbience(project.id, clip.id, e.target.checked ? 0.15 : 0)
        }
      />
      {T.ambience}
    </label>
  );
}

/** The board's title with its clip-wide buttons: a new clip, the whole clip played, the next step. */
export function BoardTitle(props: {
  header: string;
  busy: boolean;
  onNewClip(): void;
  onPlayAll(): void;
  onNext(): void;
}) {
  return (
    <div className="vo-board__head">
      <h2>{props.header}</h2>
      <div className="vo-board__actions">
        <Button onClick={props.onNewClip}>{T.newClip}</Button>
        <Button onClick={props.onPlayAll}>{T.playAll}</Button>
        <Button variant="primary" disabled={props.busy} onClick={props.onNext}>
          {T.next}
        </Button>
      </div>
    </div>
  );
}
