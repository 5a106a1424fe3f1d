// The music-cut screen: the creator's footage cut to the beats of the clip's song, with the
// clip's music panel (the finish step's own), the tempo line, the shots in order and the re-cut
// when the song changed.
import { useState } from "react";
import { useNavigate } from "react-router";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { normalizeError, type PageError } from "../../bridge/errors";
import { beatLine } from "../../flow/voiceoverRules";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { musicStatus } from "../../lib/music/choice";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { Button } from "../../ui";
import { MusicPanel } from "../finish/MusicPanel";
import { ErrorBox } from "../shared/StatusWidgets";
import { clock } from "./boardRules";
import { JobList } from "./JobList";
import "./voiceover.css";
import { isJsonRecord } from "../../lib/json/record";

export interface ShotRow {
  label: string;
  start: number | null;
  sec: number;
}

/** Each scene's shots, or its picture held for its hold time. */
export function shotRows(clip: Clip): ShotRow[] {
  const rows: ShotRow[] = [];
  for (const scene of (clip.voiceover?.scenes ?? []).filter(isJsonRecord)) {
    const shots = Array.isArray(scene.shots) ? scene.shots.filter(isJsonRecord) : [];
    const list =
      shots.length > 0
        ? shots
        : isJsonRecord(scene.visual)
          ? [{ visual: scene.visual, sec: scene.holdSec }]
          : [];
    for (const shot of list) {
      const v = isJsonRecord(shot.visual) ? shot.visual : {};
      rows.push({
        label: String(v.label ?? ""),
        start: v.kind === "image" ? null : typeof v.startSec === "number" ? v.startSec : 0,
        sec: typeof shot.sec === "number" ? shot.sec : 0,
      });
    }
  }
  return rows;
}

/** The clip's chosen song is not the one it was cut to. */
export function songChanged(channel: Channel, clip: Clip): boolean {
  const cut = clip.voiceover?.beatCut;
  if (!cut) return false;
  const track = musicStatus(channel, clip).track;
  const file = track?.path ?? track?.file ?? null;
  const cutFile = isJsonRecord(cut.track) ? (cut.track.path ?? null) : null;
  return file !== cutFile;
}

export function MusicCut(props: { project: Project; channel: Channel; clipId: string | null }) {
  const { project, channel } = props;
  const clip =
    project.clips.find((c) => c.id === props.clipId && c.voiceover?.beatCut) ??
    project.clips.find((c) => c.voiceover?.beatCut) ??
    project.clips.find((c) => c.id === "clip-beat");
  const flow = useFlow();
  const navigate = useNavigate();
  const [failure, setFailure] = useState<PageError | null>(null);
  const [flash, setFlash] = useState<string | null>(null);
  const jobs = Object.values(flow.jobs).filter(
    (j) =>
      j.projectId === project.id &&
      (!clip || j.target === clip.id || j.target?.startsWith(`${clip.id}:`)),
  );
  const cutting = jobs.some((j) => j.kind === "storyboard" && j.status === "running");
  const cut = () => {
    setFailure(null);
    flow.voiceover
      .fromBeats(project.id, clip?.id)
      .catch((error) => setFailure(normalizeError(error)));
  };
  const beat = clip?.voiceover?.beatCut;
  const rows = clip ? shotRows(clip) : [];
  const changed = clip ? songChanged(channel, clip) : false;
  const hasFootage = project.footage.some((f) => f.media?.path);

  return (
    <div className="screen screen--wide vo-board music-cut">
      <div className="vo-board__head">
        <h2>
          {clip && clip.title !== T.music.header
            ? `${T.music.header} · ${clip.title}`
            : T.music.header}
        </h2>
        <Button
          variant="primary"
          title={T.music.nextTitle}
          disabled={cutting || rows.length === 0}
          onClick={() =>
            clip &&
            navigate(projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`))
          }
        >
          {T.next}
        </Button>
      </div>
      {clip && (
        <MusicPanel
          project={project}
          channel={channel}
          clip={clip}
          ratio={clip.ratios[0] ?? project.brief.ratio}
          flash={setFlash}
        />
      )}
      {flash && (
        <p role="status" className="vo-board__notice">
          {flash}
        </p>
      )}
      {beat ? (
        <>
          <p className="vo-board__summary">{beatLine(beat.bpm, beat.beatsPerShot)}</p>
          <p>{T.music.shots(rows.length, clock(beat.totalSec))}</p>
          <Button variant={changed ? "primary" : "secondary"} disabled={cutting} onClick={cut}>
            {T.music.recut}
          </Button>
          {changed && <p className="vo-board__warning">{T.music.changed}</p>}
          {(clip?.voiceover?.warnings ?? []).map((w) => (
            <p key={w} className="vo-board__warning">
              {w}
            </p>
          ))}
          <ol className="music-cut__shots">
            {rows.map((row, i) => (
              <li key={i}>
                {i + 1}. {row.label} ·{" "}
                {row.start === null
                  ? T.music.picture
                  : `${Math.floor(row.start / 60)}:${(row.start % 60).toFixed(1).padStart(4, "0")}`}
                {T.music.seconds(row.sec.toFixed(1))}
              </li>
            ))}
          </ol>
          <p className="muted">{T.music.note}</p>
        </>
      ) : (
        <div className="card vo-board__empty">
          <p>{T.music.none}</p>
          <Button variant="primary" disabled={cutting || !hasFootage} onClick={cut}>
            {T.music.cut}
          </Button>
        </div>
      )}
      <JobList jobs={jobs} onCancel={flow.cancel} onDismiss={flow.dismiss} />
      {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
    </div>
  );
}
