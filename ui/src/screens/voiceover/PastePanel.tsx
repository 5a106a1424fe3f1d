// The paste panel of pasted-script projects: the script (typed or opened from a file), only its
// spoken words when it is a structured script, its scenes checked word for word against it, an
// optional light polish by the AI shown as what it changed, the clip's title, size and pace, the
// voice and what the video will cost, and the ways on: the whole video in one go, the scenes
// first, or the creator's own footage.
import { useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useFlow } from "../../app/flow";
import { projectStepPath } from "../../app/paths";
import { normalizeError, type PageError } from "../../bridge/errors";
import type { VoiceConfig } from "../../flow/voiceover";
import { readsLikeCard, wordDiff, type DiffRun } from "../../flow/voiceoverRules";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { thVoiceover } from "../../i18n/thVoiceover";
import { channelContext } from "../../lib/ai/context";
import { effectiveSettings } from "../../lib/ai/effective";
import { importErrorMessage, readScriptFile } from "../../lib/docimport";
import { geminiCostBaht } from "../../lib/dub/voices";
import { estimateSpeech } from "../../lib/edl/voiceover";
import { NEW_PROJECT_TITLE } from "../../lib/project/defaults";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { stepModelRequest } from "../../lib/writing/common";
import { parseScriptText, scriptPartsToBeats } from "../../lib/writing/scriptParse";
import { annotateVoiceoverStep, polishVoiceover } from "../../lib/writing/voiceover";
import { Button } from "../../ui";
import { requestEstimate, useAiCost } from "../shared/cost";
import { CostLine, ErrorBox } from "../shared/StatusWidgets";
import { clock, pasteCheck } from "./boardRules";
import { useChannelEdits } from "../shared/useChannelEdits";
import { PasteSettings, PasteVoices, PolishedDiff } from "./PasteParts";
import { usePasteEdits } from "./usePasteEdits";

/** A title the flow numbered itself ("คลิปเสียงพากย์ 2"), not the creator's own. */
function numberedClipTitle(title: string): boolean {
  const n = /\d+$/u.exec(title)?.[0];
  return n !== undefined && title === thVoiceover.clipTitle(Number(n));
}

const PROVIDERS: Record<string, string> = { elevenlabs: "ElevenLabs", gemini: "Gemini" };

/** The words an AI voice reads of a paste: a structured script's spoken parts only. */
export function spokenText(text: string): { text: string; structured: boolean } {
  const parsed = parseScriptText(text);
  if (!parsed.structured) return { text, structured: false };
  const said = parsed.parts.map((part) => part.say.trim()).filter(Boolean);
  return said.length > 0
    ? { text: said.join("\n\n"), structured: true }
    : { text, structured: false };
}

const letters = (text: string) => [...text.replace(/\s+/gu, "")].length;

export function PastePanel(props: {
  project: Project;
  channel: Channel;
  clip: Clip | undefined;
  voice: { config: VoiceConfig | null; error: PageError | null; loading: boolean };
  busy: boolean;
}) {
  const { project, channel, clip, voice, busy } = props;
  const flow = useFlow();
  const navigate = useNavigate();
  const channelEdits = useChannelEdits();
  const edits = usePasteEdits(project.id);
  const [text, setText] = useState(project.pastedScript ?? "");
  const otherVo = project.clips.some((c) => c.voiceover && c.id !== clip?.id);
  const initialTitle =
    clip && !numberedClipTitle(clip.title)
      ? clip.title
      : otherVo || project.title === NEW_PROJECT_TITLE
        ? ""
        : project.title;
  const [title, setTitle] = useState(initialTitle);
  const [ratio, setRatio] = useState<Ratio>(clip?.ratios[0] ?? project.brief.ratio);
  const [making, setMaking] = useState(false);
  const [failure, setFailure] = useState<PageError | null>(null);
  const [polishOn, setPolishOn] = useState(false);
  const [polishing, setPolishing] = useState<AbortController | null>(null);
  const [polished, setPolished] = useState<{ from: string; text: string; diff: DiffRun[] } | null>(
    null,
  );
  const [voices, setVoices] = useState(false);
  const fileRef = useRef<HTMLInputElement>(null);
  const spoken = useMemo(() => spokenText(text), [text]);
  const check = useMemo(() => pasteCheck(spoken.text), [spoken.text]);
  const settings = effectiveSettings(channel, project, clip);
  const pace = settings.voiceSpeed.value;
  const seconds = check.pieces.reduce(
    (sum, p) => sum + estimateSpeech(p, voice.config?.speed ?? 1),
    0,
  );
  const context = useMemo(
    () => channelContext(channel, project, clip, { brief: true, brand: true }),
    [channel, project, clip],
  );
  const pictureCost = useAiCost(
    check.pieces.length > 0 ? JSON.stringify([check.pieces, context]) : null,
    (models) =>
      requestEstimate(
        models,
        stepModelRequest(
          annotateVoiceoverStep({ context, lines: check.pieces, visualSources: ["stock", "card"] }),
        ),
        "voiceover-annotate",
        40 * check.pieces.length,
      ),
  );

  const blocks = [
    !text.trim() ? T.paste.noText : "",
    check.mismatchAt !== null ? T.paste.notExact : "",
    polished ? T.paste.polishPending : "",
    busy || making ? T.paste.busy : "",
    voice.loading ? T.paste.loadingVoice : voice.error ? voice.error.message : "",
  ].filter(Boolean);

  const open = async (file: File) => {
    try {
      const read = await readScriptFile(file);
      setText(read);
      setPolished(null);
      if (!title.trim()) setTitle(file.name.replace(/\.[^.]+$/u, ""));
    } catch (error) {
      setFailure({ ...normalizeError(error), message: importErrorMessage(error) });
    }
  };

  const polish = async () => {
    const abort = new AbortController();
    setPolishing(abort);
    setFailure(null);
    const from = spoken.text;
    try {
      const banned = settings.bannedWords.value
        .split(/[,\n]/u)
        .map((w) => w.trim())
        .filter(Boolean);
      const answer = await polishVoiceover(
        { context, text: from, bannedTerms: banned },
        { signal: abort.signal },
      );
      setPolished({ from, text: answer.text, diff: wordDiff(from, answer.text) });
    } catch (error) {
      if (!abort.signal.aborted) setFailure(normalizeError(error));
    } finally {
      setPolishing(null);
    }
  };

  const useFootage = () => {
    const parsed = parseScriptText(text);
    const made = scriptPartsToBeats(parsed.parts, text);
    edits.takeOverFootage(made);
    navigate(projectStepPath(project.id, "footage"));
  };

  const cost = voice.config
    ? voice.config.provider === "gemini"
      ? T.paste.geminiCost(geminiCostBaht(letters(spoken.text)).toFixed(2), letters(spoken.text))
      : T.paste.elevenCost(letters(spoken.text))
    : null;

  return (
    <section className="card vo-paste" aria-label={T.paste.title}>
      <h3>{T.paste.title}</h3>
      <textarea
        aria-label={T.paste.title}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setPolished(null);
        }}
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
      {spoken.structured && <p className="muted">{T.paste.structured}</p>}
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
      <PasteSettings
        title={title}
        onTitle={setTitle}
        ratio={ratio}
        onRatio={setRatio}
        pace={pace}
        onPace={edits.setPace}
      />
      {voice.config && (
        <p title={T.paste.voiceTip}>
          {T.paste.voice(
            PROVIDERS[voice.config.provider] ?? voice.config.provider,
            typeof channel.voice.voiceName === "string" && channel.voice.voiceName
              ? channel.voice.voiceName
              : voice.config.voiceId,
          )}
        </p>
      )}
      <label title={T.paste.polishTip}>
        <input
          type="checkbox"
          checked={polishOn}
          onChange={(e) => {
            setPolishOn(e.target.checked);
            if (!e.target.checked) setPolished(null);
          }}
        />
        {T.paste.polishSwitch}
      </label>
      {polishOn && !polished && (
        <Button
          size="sm"
          disabled={!spoken.text.trim() || !!polishing}
          onClick={() => void polish()}
        >
          {polishing ? T.paste.polishing : T.paste.polish}
        </Button>
      )}
      {polished && (
        <PolishedDiff
          diff={polished.diff}
          onUse={() => {
            setText(polished.text);
            setPolished(null);
          }}
          onKeep={() => setPolished(null)}
        />
      )}
      {cost && check.pieces.length > 0 && (
        <p className="vo-paste__cost">
          {T.paste.cost}
          {cost}
          {pictureCost.text ? T.paste.aiPictures(pictureCost.text) : ""}
          <CostLine stub={pictureCost.stub} />
        </p>
      )}
      {blocks.length > 0 && (
        <p className="vo-paste__blocked">{T.paste.blocked + blocks.join(" · ")}</p>
      )}
      {voice.error && (
        <PasteVoices
          channel={channel}
          open={voices}
          onOpen={setVoices}
          onVoice={(voiceId, name) => channelEdits.setVoice(channel.id, voiceId, name)}
        />
      )}
      <div className="vo-paste__actions">
        <Button
          variant="primary"
          disabled={blocks.length > 0}
          onClick={() => {
            setMaking(true);
            setFailure(null);
            flow.voiceover
              .quickVideo(project.id, spoken.text, {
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
          disabled={!text.trim() || check.mismatchAt !== null || !!polished || busy || making}
          onClick={() => {
            setFailure(null);
            flow.voiceover
              .planFromPaste(project.id, spoken.text, clip ? { clipId: clip.id } : {})
              .then(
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
        <Button disabled={!text.trim() || busy || making} onClick={useFootage}>
          {T.paste.useFootage}
        </Button>
      </div>
      {failure && <ErrorBox error={failure} onDismiss={() => setFailure(null)} />}
    </section>
  );
}
