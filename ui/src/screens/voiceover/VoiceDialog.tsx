// "เลือกเสียงพากย์ของช่องนี้": the channel's narration voice chosen from the voice list, once for
// every clip of the channel. The voice list loads with the dialog.
import { Suspense, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { Link } from "react-router";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import type { Channel } from "../../lib/project/types";
import { useChannelEdits } from "../shared/useChannelEdits";
import { Button, OverlayPanel } from "../../ui";

const VoicePicker = lazyChunk(() => import("../voice").then((m) => ({ default: m.VoicePicker })));

const D = T.voiceDialog;

export function VoiceDialog(props: {
  channel: Channel;
  /** The voice configuration's failure: a missing Gemini key shows its own row. */
  errorCode: string | null;
  onClose(): void;
}) {
  const { channel } = props;
  const channelEdits = useChannelEdits();
  const current =
    typeof channel.voice.voiceName === "string" && channel.voice.voiceName
      ? channel.voice.voiceName
      : channel.voice.voiceId;
  const [picked, setPicked] = useState<{ id: string; name: string } | null>(null);
  // A voice picked here is in use only once "ใช้เสียงนี้" stores it on the channel.
  const inUse = channel.voice.provider === "elevenlabs" ? channel.voice.voiceId : null;
  const settings = `/channel/${channel.id}/style?section=sound&card=voice`;
  return (
    <OverlayPanel
      open
      variant="modal"
      width={640}
      title={D.title}
      onClose={props.onClose}
      footer={
        <div className="vo-voice-dialog__footer">
          <Link to={settings} onClick={props.onClose}>
            {D.more}
          </Link>
          {picked ? (
            <Button
              variant="primary"
              onClick={() => {
                channelEdits.setVoice(channel.id, picked.id, picked.name);
                props.onClose();
              }}
            >
              {D.use}
            </Button>
          ) : (
            <Button onClick={props.onClose}>{D.close}</Button>
          )}
        </div>
      }
    >
      <ol className="vo-voice-dialog__steps">
        {D.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      {props.errorCode === "no_key" && (
        <p className="vo-voice-dialog__key">
          <Link to="/settings?section=ai" onClick={props.onClose}>
            {D.geminiKey}
          </Link>
        </p>
      )}
      <p>
        <strong>{D.chosen(picked?.name ?? (current || D.none))}</strong>
      </p>
      <Suspense fallback={null}>
        <VoicePicker
          value={picked?.id ?? inUse}
          inUse={inUse}
          provider="elevenlabs"
          onChange={(voiceId, voice) => setPicked({ id: voiceId, name: voice.name })}
        />
      </Suspense>
    </OverlayPanel>
  );
}
