// The dub versions panel of the export step: a clip translated into another language, its lines
// edited within the time each slot allows, voiced and rendered as a size of its own, then saved
// or handed to an editor like the clip itself.
import { useEffect, useState } from "react";
import { assetUrl } from "../../bridge/assets";
import { isInShell } from "../../bridge";
import { useFlow } from "../../app/flow";
import { dubRenderTarget } from "../../flow/dub";
import { renderLength } from "../../lib/output";
import {
  type DubCaptionMode,
  dubLanguage,
  type DubLanguage,
  type DubSegment,
  textUnits,
  tooLong,
} from "../../lib/dub";
import { toDisplayError } from "../../lib/errors/display";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { useAiFacts } from "../shared/aiFacts";
import { ErrorBox } from "../shared/StatusWidgets";
import { VoicePicker } from "../voice";
import { latestJobOf } from "../../flow/tracker";
import { DUB_ORIGINAL_LEVELS, NLE_FORMATS, thExport } from "../../i18n/thExport";
import type { ExportKind, ExportResult } from "./editorExport";
import { failureText } from "./editorExport";
import { useExportEdits } from "./useExportEdits";
import type { SayFlash } from "./useFlash";
import {
  dubOf,
  dubRendered,
  dubsOf,
  fallbackVoice,
  offeredLanguages,
  originalLevel,
  spanTime,
  translatedForBoard,
  voiceChosen,
  voicedCharacters,
} from "./dubPanel";
import type { NleFormat } from "../../bridge/editorExport";

const T = thExport.dub;

/** The editor exports of the step, run for a dub's language. */
export interface DubExports {
  busy: ExportKind | null;
  toCapcut(lang: string): void;
  toNle(format: NleFormat, lang: string): void;
  /** The last export's result when it was for this language. */
  result(lang: string): ExportResult | null;
}

/** Whether ElevenLabs can speak for the user: an own key, or the maker's service. */
function useElevenlabs(): boolean | undefined {
  const facts = useAiFacts();
  if (!facts) return undefined;
  const { status } = facts;
  if (!status) return false;
  return status.providers.some((p) => p.id === "elevenlabs" && p.hasKey) || status.mode === "rorov";
}

export function DubPanel(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  flash: SayFlash;
  exports: DubExports;
}) {
  const { project, channel, clip, ratio, flash } = props;
  const [chosen, setChosen] = useState<string | null>(() => dubsOf(clip)[0]?.lang ?? null);
  const languages = offeredLanguages(channel);
  const language = chosen ? dubLanguage(chosen) : undefined;
  return (
    <section className="card export-step__dub" aria-label={T.heading}>
      <h2>{T.heading}</h2>
      <div className="export-step__row" role="group" aria-label={T.languages}>
        {languages.map((l) => (
          <Button
            key={l.code}
            size="sm"
            variant={l.code === chosen ? "primary" : "ghost"}
            aria-pressed={l.code === chosen}
            onClick={() => setChosen(l.code)}
          >
            {l.thaiName}
            {dubRendered(dubOf(clip, l.code)) ? T.rendered : ""}
          </Button>
        ))}
      </div>
      {language ? (
        <DubLanguagePanel
          key={language.code}
          project={project}
          clip={clip}
          ratio={ratio}
          language={language}
          flash={flash}
          exports={props.exports}
        />
      ) : null}
    </section>
  );
}

function DubLanguagePanel(props: {
  project: Project;
  clip: Clip;
  ratio: Ratio;
  language: DubLanguage;
  flash: SayFlash;
  exports: DubExports;
}) {
  const { project, clip, ratio, language, flash, exports } = props;
  const lang = language.code;
  const flow = useFlow();
  const edits = useExportEdits(project.id, clip.id);
  const elevenlabs = useElevenlabs();
  const dub = dubOf(clip, lang);
  const segments = dub?.segments ?? [];
  const current = translatedForBoard(clip, dub);
  const boardChanged = Boolean(segments.length) && !current;

  // A dub without a usable voice takes the fallback once it is known what ElevenLabs can do.
  const voice = dub?.voice;
  useEffect(() => {
    if (!dub || elevenlabs === undefined) return;
    const next = fallbackVoice(voice, elevenlabs);
    if (!next) return;
    edits.fallBackVoice(lang, next);
    // The reset looks only at the voice; other edits of the dub do not start it again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [Boolean(dub), elevenlabs, voice?.provider, voice?.voiceId, voice?.voiceName]);

  const translateJob = latestJobOf(flow.jobs, project.id, "dub", `${clip.id}:${lang}`);
  const translating = translateJob?.status === "running";
  const renderJob = latestJobOf(
    flow.jobs,
    project.id,
    "render",
    dubRenderTarget(clip.id, ratio, lang),
  );
  const rendering = renderJob?.status === "running";
  const render = dub?.renders?.[ratio];

  const translate = () =>
    void flow
      .translateDub(project.id, clip.id, lang)
      .catch((e: unknown) => flash(failureText(e), "error"));
  const renderDub = () =>
    void flow
      .renderClip(project.id, clip.id, ratio, lang)
      .catch((e: unknown) => flash(failureText(e), "error"));
  const save = async (kind: "mp4" | "srt") => {
    try {
      const path =
        kind === "mp4"
          ? await flow.saveRender(project.id, clip.id, ratio, lang)
          : await flow.saveSrt(project.id, clip.id, ratio, lang);
      if (path) flash(kind === "mp4" ? thExport.saved(path) : thExport.savedSrt(path), "success");
    } catch (error) {
      flash(failureText(error), "error");
    }
  };

  const result = exports.result(lang);
  return (
    <div className="export-step__dub-language">
      <div className="export-step__row">
        {translating ? (
          <>
            <span role="status">{T.translating}</span>
            <Button variant="ghost" onClick={() => flow.cancel(translateJob!.id)}>
              {T.cancel}
            </Button>
          </>
        ) : (
          <Button onClick={translate}>
            {segments.length ? T.retranslate : T.translate(language.thaiName)}
          </Button>
        )}
        {current ? <span className="pill">{T.translated(segments.length)}</span> : null}
        {boardChanged ? <span className="pill export-step__warn">{T.boardChanged}</span> : null}
      </div>
      {translateJob?.status === "error" && translateJob.error ? (
        <ErrorBox
          error={toDisplayError(translateJob.error)}
          onRetry={translate}
          onDismiss={() => flow.dismiss(translateJob.id)}
        />
      ) : translateJob?.status === "done" && translateJob.message ? (
        <p className="muted" role="status">
          {translateJob.message}
        </p>
      ) : null}

      {segments.length ? (
        <details className="export-step__dub-lines">
          <summary>{T.editor(segments.length)}</summary>
          {dub?.hookText !== undefined ? (
            <label className="field">
              <span>{T.hook}</span>
              <input
                className="field__input"
                value={dub.hookText}
                onChange={(e) => edits.setDubHook(lang, e.target.value)}
              />
            </label>
          ) : null}
          {segments.map((segment, i) => (
            <SegmentLine
              key={segment.id}
              n={i + 1}
              segment={segment}
              language={language}
              onText={(text) => edits.setDubLine(lang, segment.id, text)}
            />
          ))}
          {dub?.warnings?.length ? (
            <ul className="export-step__warn" aria-label={T.warnings}>
              {dub.warnings.map((warning) => (
                <li key={warning}>{warning}</li>
              ))}
            </ul>
          ) : null}
        </details>
      ) : null}

      {dub ? (
        <>
          <details className="export-step__voice" open={!voiceChosen(dub.voice)}>
            <summary>
              <strong>{T.voice}: </strong>
              {dub.voice?.voiceName && voiceChosen(dub.voice)
                ? T.voiceChosen(dub.voice.voiceName)
                : T.noVoice}
            </summary>
            <VoicePicker
              value={dub.voice?.provider === "elevenlabs" ? dub.voice.voiceId : null}
              provider="elevenlabs"
              language={lang}
              previewText={language.sample}
              onChange={(voiceId, picked) =>
                edits.chooseDubVoice(lang, {
                  provider: "elevenlabs",
                  voiceId,
                  voiceName: picked.name,
                })
              }
            />
          </details>
          <div className="export-step__row" role="group" aria-label={T.captions}>
            <strong>{T.captions}</strong>
            {(
              [
                ["translated", language.label],
                ["dual", T.dual(language.short)],
                ["off", T.captionsOff],
              ] as [DubCaptionMode, string][]
            ).map(([mode, label]) => (
              <Button
                key={mode}
                size="sm"
                variant={(dub.captions ?? "translated") === mode ? "primary" : "ghost"}
                aria-pressed={(dub.captions ?? "translated") === mode}
                onClick={() => edits.setDubCaptions(lang, mode)}
              >
                {label}
              </Button>
            ))}
          </div>
          <div className="export-step__row" role="group" aria-label={T.original}>
            <strong>{T.original}</strong>
            {DUB_ORIGINAL_LEVELS.map((level) => (
              <Button
                key={level.value}
                size="sm"
                variant={originalLevel(dub.originalGain) === level.value ? "primary" : "ghost"}
                aria-pressed={originalLevel(dub.originalGain) === level.value}
                onClick={() => edits.setDubOriginalGain(lang, level.gain)}
              >
                {level.label}
              </Button>
            ))}
          </div>
          {segments.length ? (
            <p className="muted">{T.characters(voicedCharacters(segments, language))}</p>
          ) : null}
        </>
      ) : null}

      <div className="export-step__row">
        {rendering ? (
          <>
            <span role="status">{T.running(Math.round(renderJob!.pct))}</span>
            <Button variant="ghost" onClick={() => flow.cancel(renderJob!.id)}>
              {T.cancel}
            </Button>
            {renderJob!.message ? <span className="muted">{renderJob!.message}</span> : null}
          </>
        ) : (
          <Button
            disabled={translating || boardChanged || !current || !voiceChosen(dub?.voice)}
            onClick={renderDub}
          >
            {render ? T.rerender(ratio) : T.render(ratio)}
          </Button>
        )}
      </div>
      {renderJob?.status === "error" && renderJob.error ? (
        <ErrorBox
          error={toDisplayError(renderJob.error)}
          onRetry={renderDub}
          onDismiss={() => flow.dismiss(renderJob.id)}
        />
      ) : null}

      {render && !rendering ? (
        <div className="export-step__dub-render">
          {isInShell() ? (
            <video
              src={assetUrl(render.outPath)}
              controls
              playsInline
              aria-label={T.player(language.thaiName)}
            />
          ) : null}
          <p className="muted">
            {T.facts(renderLength(render.durationSec ?? 0), render.width ?? 0, render.height ?? 0) +
              (render.savedTo ? thExport.rowSavedTo(render.savedTo) : "")}
          </p>
          <div className="export-step__row">
            <Button onClick={() => void save("mp4")}>{thExport.saveMp4}</Button>
            <Button variant="ghost" onClick={() => void save("srt")}>
              {thExport.srt}
            </Button>
            <Button
              variant="ghost"
              disabled={exports.busy !== null}
              onClick={() => exports.toCapcut(lang)}
            >
              {exports.busy === "capcut" ? thExport.capcutBusy : "CapCut"}
            </Button>
            {(Object.keys(NLE_FORMATS) as NleFormat[]).map((format) => (
              <Button
                key={format}
                variant="ghost"
                disabled={exports.busy !== null}
                title={NLE_FORMATS[format].editors}
                onClick={() => exports.toNle(format, lang)}
              >
                {exports.busy === format ? thExport.nleBusy : format === "fcp7" ? "XML" : "FCPXML"}
              </Button>
            ))}
          </div>
          {result ? (
            <div role="status">
              <p>{result.message}</p>
              {result.notes.length ? (
                <ul>
                  {result.notes.map((note) => (
                    <li key={note}>{note}</li>
                  ))}
                </ul>
              ) : null}
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

function SegmentLine(props: {
  n: number;
  segment: DubSegment;
  language: DubLanguage;
  onText: (text: string) => void;
}) {
  const { segment, language } = props;
  const long = tooLong(segment.text ?? "", segment.budget, language);
  return (
    <div className={`export-step__dub-line${long ? " export-step__dub-line--long" : ""}`}>
      <span className="muted">
        {spanTime(segment.start)} – {spanTime(segment.end)}
      </span>
      <span className="export-step__dub-source">{segment.source}</span>
      <input
        className="field__input"
        aria-label={thExport.dub.line(props.n)}
        value={segment.text ?? ""}
        title={long ? thExport.dub.tooLong : undefined}
        onChange={(event) => props.onText(event.target.value)}
      />
      <span className={long ? "export-step__warn" : "muted"}>
        {textUnits(segment.text ?? "", language)}/{segment.budget}
      </span>
    </div>
  );
}
