// The parts of the paste panel: the AI's polish of a pasted script shown as a diff to take or
// leave, and the channel's voice chosen when it has none that works.
import { Suspense } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { type DiffRun } from "../../flow/voiceoverRules";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { Channel, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";

const RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];
const PACES = ["slow", "normal", "fast"] as const;
const VoicePicker = lazyChunk(() => import("../voice").then((m) => ({ default: m.VoicePicker })));

export function PolishedDiff(props: { diff: readonly DiffRun[]; onUse(): void; onKeep(): void }) {
  return (
    <div className="vo-paste__diff">
      <p>
        {props.diff.map((run, i) =>
          run.kind === "same" ? (
            <span key={i}>{run.text}</span>
          ) : run.kind === "added" ? (
            <ins key={i}>{run.text}</ins>
          ) : (
            <del key={i}>{run.text}</del>
          ),
        )}
      </p>
      <div className="vo-paste__actions">
        <Button size="sm" variant="primary" onClick={props.onUse}>
          {T.paste.usePolished}
        </Button>
        <Button size="sm" onClick={props.onKeep}>
          {T.paste.useOriginal}
        </Button>
      </div>
    </div>
  );
}

export function PasteVoices(props: {
  channel: Channel;
  open: boolean;
  onOpen(open: boolean): void;
  onVoice(voiceId: string, name: string): void;
}) {
  const { channel } = props;
  return (
    <div className="vo-paste__voices">
      <Button size="sm" onClick={() => props.onOpen(!props.open)}>
        {props.open ? T.paste.hideVoices : T.paste.pickVoice}
      </Button>
      {props.open && (
        <>
          <p>{T.paste.forChannel(channel.name)}</p>
          <Suspense fallback={null}>
            <VoicePicker
              value={channel.voice.provider === "elevenlabs" ? channel.voice.voiceId : null}
              provider="elevenlabs"
              onChange={(voiceId, picked) => props.onVoice(voiceId, picked.name)}
            />
          </Suspense>
        </>
      )}
    </div>
  );
}

/** The clip's title, frame and voice pace, as the paste panel makes it. */
export function PasteSettings(props: {
  title: string;
  onTitle(title: string): void;
  ratio: Ratio;
  onRatio(ratio: Ratio): void;
  pace: unknown;
  onPace(pace: string): void;
}) {
  return (
    <>
      <label>
        {T.paste.titleField}
        <input
          value={props.title}
          placeholder={T.paste.titlePlaceholder}
          onChange={(e) => props.onTitle(e.target.value)}
        />
      </label>
      <label>
        {T.paste.ratio}
        <select value={props.ratio} onChange={(e) => props.onRatio(e.target.value as Ratio)}>
          {RATIOS.map((r) => (
            <option key={r} value={r}>
              {r}
            </option>
          ))}
        </select>
      </label>
      <label>
        {T.paste.pace}
        <select
          value={PACES.includes(props.pace as never) ? String(props.pace) : "normal"}
          onChange={(e) => props.onPace(e.target.value)}
        >
          {PACES.map((p) => (
            <option key={p} value={p}>
              {T.paste.paces[p]}
            </option>
          ))}
        </select>
      </label>
    </>
  );
}
