// The result of a reference clip's analysis: cutting rhythm, burned-in captions, picture colours
// and sound, each with its confidence, the word count on request, and the selection of the
// suggested style values that the channel takes on "use".
import { useMemo, useState } from "react";
import { thReference as T } from "../../i18n/thReference";
import type { Channel } from "../../lib/project/types";
import { Button, Pill } from "../../ui";
import {
  captionColour,
  type Confidence,
  entryPath,
  type ReferenceEntry,
  shotText,
  type StoredAnalysis,
  type Suggestion,
  suggestionsFor,
} from "./referenceRules";

const R = T.result;
const L = T.labels;
const TONES = { high: "green", medium: "blue", low: "amber" } as const;

export function ConfidenceTag({ level }: { level: Confidence }) {
  return <Pill tone={TONES[level]}>{L.confidence[level]}</Pill>;
}

function Row(props: { label: string; tip?: string; value: string; confidence?: Confidence }) {
  return (
    <div className="ref-row">
      <dt title={props.tip}>{props.label}</dt>
      <dd>
        {props.value} {props.confidence ? <ConfidenceTag level={props.confidence} /> : null}
      </dd>
    </div>
  );
}

function Swatch({ colour }: { colour: string }) {
  return <span className="swatch ref-swatch" style={{ background: colour }} title={colour} />;
}

export interface ReferenceResultProps {
  entry: ReferenceEntry;
  analysis: StoredAnalysis;
  channel: Channel;
  /** The entry runs a step: the word count waits. */
  busy: boolean;
  countingWords: boolean;
  onCountWords: () => void;
  onApply: (chosen: Suggestion[]) => void;
}

export function ReferenceResult(props: ReferenceResultProps) {
  const { analysis: a, channel } = props;
  const suggestions = useMemo(() => suggestionsFor(a, channel), [a, channel]);
  const [choosing, setChoosing] = useState<Set<number> | null>(null);
  const c = a.caption;
  const audio = a.audio;
  const partial = a.durationSec - a.analyzedSec > 0.5;
  const zoom = a.zoom;
  const grade = L.grade[a.look.grade] ?? a.look.grade;
  const canCount = Boolean(audio) && entryPath(props.entry) !== null && !a.speech;

  return (
    <section className="ref-result" aria-label={R.title(a.fileName)}>
      <h3>{R.title(a.fileName)}</h3>
      <p className="muted">
        {R.local}
        {partial ? R.partial(Math.round(a.analyzedSec)) : ""} · {R.size(a.width, a.height)}
      </p>

      <h4>{R.rhythm}</h4>
      <dl>
        <Row
          label={R.cuts}
          tip={R.cutsTip}
          value={R.cutsValue(
            a.cuts.cuts,
            a.cuts.cutsPerMin.toFixed(1),
            shotText(a.cuts.avgShotSec),
          )}
          confidence={a.cuts.confidence}
        />
        <Row
          label={R.broll}
          value={
            a.broll.present
              ? R.brollYes(Math.round(a.broll.otherShare * 100), a.broll.looks)
              : R.brollNo
          }
          confidence={a.broll.confidence}
        />
        <Row
          label={R.zoom}
          tip={R.zoomTip}
          value={
            zoom.present
              ? R.zoomFound(zoom.events)
              : zoom.events > 0
                ? R.zoomMaybe(zoom.events)
                : R.zoomNone
          }
          confidence={zoom.confidence}
        />
      </dl>

      <h4>{R.captions}</h4>
      {c.found ? (
        <dl>
          <Row
            label={R.position}
            value={L.position[c.position] ?? c.position}
            confidence={c.confidence}
          />
          <Row label={R.size2} value={R.sizeValue(Math.round(c.size))} />
          <div className="ref-row">
            <dt>{R.colour}</dt>
            <dd>
              <Swatch colour={captionColour(c.textColor)} /> {captionColour(c.textColor)}
              {c.boxColor ? <Swatch colour={c.boxColor} /> : null}
              {c.outlineColor ? <Swatch colour={c.outlineColor} /> : null}
            </dd>
          </div>
          <Row
            label={R.outline}
            value={c.outline === "unknown" ? R.outlineUnknown : (L.outline[c.outline] ?? c.outline)}
          />
        </dl>
      ) : (
        <p className="muted">{R.noCaptions}</p>
      )}
      <dl>
        <Row label={R.font} value={R.fontValue} />
      </dl>

      <h4>{R.picture}</h4>
      <div className="ref-palette">
        {a.palette.map((p) => (
          <span key={p.hex} className="ref-palette__item">
            <Swatch colour={p.hex} /> {Math.round(p.share * 100)}%
          </span>
        ))}
      </div>
      <dl>
        <Row
          label={R.tone}
          value={R.toneValue(
            grade,
            Math.round(a.look.saturation * 100),
            Math.round((a.look.brightness / 255) * 100),
          )}
          confidence={a.look.confidence}
        />
      </dl>

      <h4>{R.sound}</h4>
      {audio ? (
        <dl>
          <Row
            label={R.pauses}
            value={R.pausesValue(
              audio.pausesPerMin.toFixed(1),
              audio.avgPauseSec.toFixed(2),
              audio.longestPauseSec.toFixed(2),
            )}
          />
          <Row
            label={R.pace}
            value={
              a.speech
                ? R.paceWords(Math.round(a.speech.wordsPerMin), a.speech.words)
                : R.paceSyllables(Math.round(audio.syllablesPerMin))
            }
            confidence={a.speech ? undefined : audio.paceConfidence}
          />
          <Row
            label={R.music}
            value={
              audio.musicLikely
                ? R.musicYes(Math.round(Math.abs(audio.musicRelDb ?? 0)))
                : audio.bedPresent
                  ? R.musicBed
                  : R.musicNo
            }
            confidence={audio.musicConfidence}
          />
        </dl>
      ) : (
        <p className="muted">{R.noAudio}</p>
      )}
      {canCount ? (
        <Button size="sm" title={T.words.tip} disabled={props.busy} onClick={props.onCountWords}>
          {props.countingWords ? T.words.running : T.words.button}
        </Button>
      ) : null}

      {choosing === null ? (
        <div className="ref-apply">
          <Button
            variant="primary"
            disabled={suggestions.length === 0}
            onClick={() =>
              setChoosing(new Set(suggestions.flatMap((s, i) => (s.suggested ? [i] : []))))
            }
          >
            {R.apply}
          </Button>
          {suggestions.length === 0 ? <span className="muted">{R.nothing}</span> : null}
        </div>
      ) : (
        <fieldset className="ref-choose">
          <legend>{R.choose}</legend>
          <ul>
            {suggestions.map((s, i) => (
              <li key={s.key}>
                <label>
                  <input
                    type="checkbox"
                    checked={choosing.has(i)}
                    onChange={() => {
                      const next = new Set(choosing);
                      if (next.has(i)) next.delete(i);
                      else next.add(i);
                      setChoosing(next);
                    }}
                  />{" "}
                  <strong>{s.label}</strong> {s.from} → {s.to}
                  {typeof s.value === "string" && s.value.startsWith("#") ? (
                    <Swatch colour={s.value} />
                  ) : null}{" "}
                  <ConfidenceTag level={s.confidence} />
                </label>
                <div className="muted">{s.why}</div>
              </li>
            ))}
          </ul>
          <div className="ref-apply">
            <Button onClick={() => setChoosing(null)}>{R.cancel}</Button>
            <Button
              variant="primary"
              disabled={choosing.size === 0}
              onClick={() => {
                props.onApply(suggestions.filter((_, i) => choosing.has(i)));
                setChoosing(null);
              }}
            >
              {R.confirm(choosing.size)}
            </Button>
          </div>
        </fieldset>
      )}
    </section>
  );
}
