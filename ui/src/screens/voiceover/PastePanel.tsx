// The paste panel of pasted-script projects: the script (typed or opened from a file), its scenes
// checked word for word against it, the clip's title, size and voice, and the two ways on: the
// whole video in one go, or the scenes first.
import { useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { normalizeError, type PageError } from "../../bridge/errors";
import type { VoiceConfig } from "../../flow/voiceover";
import { readsLikeCard } from "../../flow/voiceoverRules";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { estimateSpeech } from "../../lib/edl/voiceover";
import { importErrorMessage, readScriptFile } from "../../lib/docimport";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { ErrorBox } from "../shared/StatusWidgets";
import { clock, pasteCheck } from "./boardRules";

const RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];
const PROVIDERS: Record<string, string> = { elevenlabs: "ElevenLabs", gemini: "Gemini" };

export function PastePanel(props: {
  project: Project;
  channel: Channel;
  clip: Clip | undefined;
  voice: { config: VoiceConfig | null; error: PageError | null; loading: boolean };
  busy: boolean;
}) {
  const { project, clip, voice, busy } = props;
  const flow = useFlow();
  const navigate = useNavigate();
  const [text, setText] = useState(project.pastedScript ?? "");
  const otherVo = project.clips.some((c) => c.voiceover && c.id !== clip?.id);
  const initialTitle =
    clip && !/^คลิปเสียงพากย์ \d+$/u.test(clip.title)
      ? clip.title
      : otherVo || project.title === "โปรเจกต์ใหม่"
        ? ""
        : project.title;
  const [title, setTitle] = useState(initialTitle);
  const [ratio, setRatio] = useState<Ratio>(clip?.ratios[0] ?? project.brief.ratio);
  const [making, setMaking] = useState(false);
  const [failure, setFailure] = useState<PageError | null>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const check = useMemo(() => pasteCheck(text), [text]);
  const seconds = check.pieces.reduce(
    (sum, p) => sum + estimateSpeech(p, voice.config?.speed ?? 1),
    0,
  );

  const blocks = [
    !text.trim() ? T.paste.noText : "",
    check.mismatchAt !== null ? T.paste.notExact : "",
    busy || making ? T.paste.busy : "",
    voice.loading ? T.paste.loadingVoice : voice.error ? voice.error.message : "",
  ].filter(Boolean);

  const open = async (file: File) => {
    try {
      const read = await readScriptFile(file);
      setText(read);
      if (!title.trim()) setTitle(file.name.replace(/\.[^.]+$/u, ""));
    } catch (error) {
      setFailure({ ...normalizeError(error), message: importErrorMessage(error) });
    }
  };

  return (
    <section className="card vo-paste" aria-label={T.paste.title}>
      <h3>{T.paste.title}</h3>
      <textarea
        aria-label={T.paste.title}
        value={text}
        onChange={(e) => setText(e.target.value)}
        rows={8}
      />
      <input
        ref={fileRef}
        type="file"
        hidden
        accept=".txt,.md,.markdown,.docx,.doc"
        onChange={(e) => {
          const file = e.target.files?.[0];
          if (file) void open(file);
          e.target.value = "";
        }}
      />
      <Button size="sm" onClick={() => fileRef.current?.click()}>
        {T.paste.open}
      </Button>
      {text.trim() && (
        <p className="vo-paste__check" role="status">
          {check.mismatchAt !== null
            ? T.paste.mismatch(check.mismatchAt)
            : `${T.paste.scenes(check.pieces.length)} · ${T.paste.exact}${T.paste.about(clock(seconds))}`}
        </p>
      )}
      {check.pieces.length > 0 && (
        <ol className="vo-paste__lines">
          {check.pieces.map((piece, i) => (
            <li key={i}>
              {piece}{" "}
              <span className="muted">{readsLikeCard(piece) ? T.paste.card : T.paste.video}</span>
            </li>
          ))}
        </ol>
      )}
      <label>
        {T.paste.titleField}
        <input
          value={title}
          placeholder={T.paste.titlePlaceholder}
          onChange={(e) => setTitle(e.target.value)}
        />
      </label>
      <label>
        {T.paste.ratio}
        <select value={ratio} onChange={(e) => setRatio(e.target.value as Ratio)}>
          {RATIOS.map((r) => (
            <option key={r} value={r}>
              {r}
            </option>
          ))}
        </select>
      </label>
      {voice.config && (
        <p title={T.paste.voiceTip}>
          {T.paste.voice(
            PROVIDERS[voice.config.provider] ?? voice.config.provider,
            voice.config.voiceId,
          )}
        </p>
      )}
      {blocks.length > 0 && (
        <p className="vo-paste__blocked">{T.paste.blocked + blocks.join(" · ")}</p>
      )}
      <div className="vo-paste__actions">
        <Button
          variant="primary"
          disabled={blocks.length > 0}
          onClick={() => {
            setMaking(true);
            setFailure(null);
            flow.voiceover
              .quickVideo(project.id, text, {
                ...(title.trim() ? { title } : {}),
                ratio,
                ...(clip ? { clipId: clip.id } : {}),
              })
              .then(
                (result) => {
                  if (!result.stoppedAt) {
                    navigate(
                      projectStepPath(
                        project.id,
                        "render",
                        `?clip=${encodeURIComponent(result.clipId)}`,
                      ),
                    );
                  }
                },
                (error) => setFailure(normalizeError(error)),
              )
              .finally(() => setMaking(false));
          }}
        >
          {making ? T.paste.making : T.paste.makeNow}
        </Button>
        <Button
          disabled={!text.trim() || check.mismatchAt !== null || busy || making}
          onClick={() => {
            setFailure(null);
            flow.voiceover.planFromPaste(project.id, text, clip ? { clipId: clip.id } : {}).then(
              (id) =>
                navigate(
                  projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(id)}`),
                ),
              (error) => setFailure(normalizeError(error)),
            );
          }}
        >
          {T.paste.planFirst}
        </Button>
      </div>
      {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
    </section>
  );
}
