// Choosing the voice-over voice: the provider's voices with gender filters, tags and a preview
// each, deletion of the user's cloned voices, and "โคลนเสียงของคุณ" (ElevenLabs with the user's
// own key), whose dialog loads when it is first opened.
import clsx from "clsx";
import { Trash2 } from "lucide-react";
import { Suspense, useCallback, useEffect, useId, useRef, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useNavigate } from "react-router";
import { aiStatus, type Voice, voiceDelete, voiceList, type VoiceProvider } from "../../bridge";
import { AI_SETTINGS_LINK } from "../../lib/ai/badge";
import { previewPlayer, voiceErrorText } from "../../lib/dub/voices";
import { thVoice } from "../../i18n/thVoice";
import { Button, Pill } from "../../ui";
import { usePreviewState, VoicePreviewButton } from "./VoicePreviewButton";
import "./voice.css";

const T = thVoice.picker;

const CloneVoiceDialog = lazyChunk(() =>
  import("./CloneVoiceDialog").then((module) => ({ default: module.CloneVoiceDialog })),
);

export interface VoicePickerProps {
  /** The chosen voice's id. */
  value?: string | null;
  /**
   * The voice in use, when a choice waits for its own confirm (the radio marks the choice, the
   * "in use" tag stays on the voice in use until it is confirmed); the chosen one otherwise.
   */
  inUse?: string | null;
  onChange: (voiceId: string, voice: Voice) => void;
  previewText?: string;
  modelId?: string | null;
  provider?: VoiceProvider;
  style?: string | null;
  language?: string | null;
  allowClone?: boolean;
}

type Filter = "all" | "female" | "male";
const FILTERS: readonly Filter[] = ["all", "female", "male"];

/** The user's own voices: cloned, or professional clones made on ElevenLabs. */
export function isOwnVoice(voice: Voice): boolean {
  return voice.category === "cloned" || voice.category === "professional";
}

const isThai = (language: string | null | undefined) =>
  !language || /^(th([-_].*)?|thai|ไทย)$/i.test(language.trim());

/** The tags of a voice's row, in order. */
export function voiceTags(
  voice: Voice,
  provider: VoiceProvider,
  language?: string | null,
): string[] {
  const tags: string[] = [];
  const gender = voice.gender?.trim();
  if (gender) tags.push(T.genders[gender.toLowerCase()] ?? gender);
  const age = voice.age?.trim();
  if (age) tags.push(age.replaceAll("_", " "));
  if (voice.accent?.trim()) tags.push(voice.accent.trim());
  if (voice.description?.trim()) tags.push(voice.description.trim());
  if (voice.thaiVerified && isThai(language)) {
    tags.push(provider === "gemini" ? T.thaiRecommended : T.thaiSupported);
  }
  if (isOwnVoice(voice)) tags.push(T.own);
  return tags;
}

type ListState =
  | { status: "loading" }
  | { status: "failed"; error: string }
  | { status: "ready"; voices: Voice[] };

export function VoicePicker({
  value,
  inUse,
  onChange,
  previewText,
  modelId,
  provider = "elevenlabs",
  style,
  language,
  allowClone = true,
}: VoicePickerProps) {
  const navigate = useNavigate();
  const group = useId();
  const [list, setList] = useState<ListState>({ status: "loading" });
  const [filter, setFilter] = useState<Filter>("all");
  const [aiMode, setAiMode] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [listError, setListError] = useState<string | null>(null);
  const [cloneOpen, setCloneOpen] = useState(false);
  const [cloneLoaded, setCloneLoaded] = useState(false);
  const preview = usePreviewState();
  const loadToken = useRef(0);

  const load = useCallback(
    async (refresh: boolean) => {
      const token = ++loadToken.current;
      setList({ status: "loading" });
      try {
        const voices = await voiceList(refresh, provider);
        if (token === loadToken.current) setList({ status: "ready", voices });
      } catch (error) {
        if (token === loadToken.current)
          setList({ status: "failed", error: voiceErrorText(error) });
      }
    },
    [provider],
  );

  useEffect(() => {
    void load(false);
  }, [load]);

  // Read once: whether the AI runs through Rorov, which keeps cloning out of reach.
  useEffect(() => {
    let live = true;
    aiStatus().then(
      (status) => live && setAiMode(status.mode),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  // Leaving the picker stops any preview.
  useEffect(() => () => previewPlayer().stop(), []);

  const cloneOffered = allowClone && provider === "elevenlabs" && aiMode !== "rorov";

  const openClone = async () => {
    try {
      const status = await aiStatus();
      const eleven = status.providers.find((p) => p.id === "elevenlabs");
      if (!eleven?.hasKey) {
        navigate(AI_SETTINGS_LINK);
        return;
      }
    } catch {
      // The status could not be read: the dialog opens, and the back end says what is missing.
    }
    setCloneLoaded(true);
    setCloneOpen(true);
  };

  const addClone = (voice: Voice) => {
    setList((current) =>
      current.status === "ready"
        ? { status: "ready", voices: [voice, ...current.voices.filter((v) => v.id !== voice.id)] }
        : { status: "ready", voices: [voice] },
    );
  };

  const remove = async (voice: Voice) => {
    setDeleting(voice.id);
    setListError(null);
    try {
      await voiceDelete(voice.id);
      setList((current) =>
        current.status === "ready"
          ? { status: "ready", voices: current.voices.filter((v) => v.id !== voice.id) }
          : current,
      );
      setConfirming(null);
    } catch (error) {
      setListError(voiceErrorText(error));
    } finally {
      setDeleting(null);
    }
  };

  const voices = list.status === "ready" ? list.voices : [];
  const shown =
    filter === "all" ? voices : voices.filter((v) => v.gender?.trim().toLowerCase() === filter);

  return (
    <div className="vp-picker">
      <div className="vp-bar">
        <div className="chips" role="group" aria-label={T.filterGroup}>
          {FILTERS.map((f) => (
            <button
              key={f}
              type="button"
              className={clsx("btn btn-sm", filter === f ? "btn-primary" : "btn-secondary")}
              aria-pressed={filter === f}
              onClick={() => setFilter(f)}
            >
              {T.filters[f]}
            </button>
          ))}
        </div>
        {cloneOffered ? (
          <Button size="sm" onClick={() => void openClone()}>
            {T.clone}
          </Button>
        ) : null}
      </div>

      {preview.error ? (
        <p role="alert" className="form-error">
          {preview.error}
        </p>
      ) : null}
      {listError ? (
        <p role="alert" className="form-error">
          {listError}
        </p>
      ) : null}

      {list.status === "loading" ? (
        <p role="status">{T.loading}</p>
      ) : list.status === "failed" ? (
        <div className="vp-failed">
          <p role="alert" className="form-error">
            {list.error}
          </p>
          <Button size="sm" onClick={() => void load(true)}>
            {T.retry}
          </Button>
        </div>
      ) : shown.length === 0 ? (
        <p className="vp-empty">{T.empty}</p>
      ) : (
        <div className="vp-list" role="radiogroup" aria-label={T.group}>
          {shown.map((voice) => {
            const chosen = voice.id === value;
            return (
              <div key={voice.id} className={clsx("vp-row", chosen && "is-chosen")}>
                <div className="vp-row__body">
                  <label className="vp-row__name">
                    <input
                      type="radio"
                      name={group}
                      checked={chosen}
                      onChange={() => onChange(voice.id, voice)}
                    />{" "}
                    {voice.name}
                  </label>
                  {voice.id === (inUse === undefined ? value : inUse) ? (
                    <Pill tone="green">{T.inUse}</Pill>
                  ) : null}
                  <div className="vp-tags">
                    {voiceTags(voice, provider, language).map((tag) => (
                      <Pill key={tag}>{tag}</Pill>
                    ))}
                  </div>
                </div>
                <div className="vp-row__actions">
                  <VoicePreviewButton
                    voiceId={voice.id}
                    text={previewText}
                    modelId={modelId}
                    label={voice.name}
                    provider={provider}
                    style={style}
                    language={language}
                  />
                  {voice.category === "cloned" ? (
                    confirming === voice.id ? (
                      <>
                        <Button
                          size="sm"
                          variant="danger"
                          disabled={deleting === voice.id}
                          onClick={() => void remove(voice)}
                        >
                          {T.confirmDelete}
                        </Button>
                        <Button
                          size="sm"
                          disabled={deleting === voice.id}
                          onClick={() => setConfirming(null)}
                        >
                          {T.cancelDelete}
                        </Button>
                      </>
                    ) : (
                      <button
                        type="button"
                        className="btn btn-ghost btn-sm"
                        title={T.deleteTitle}
                        aria-label={T.deleteTitle}
                        onClick={() => setConfirming(voice.id)}
                      >
                        <Trash2 size={16} aria-hidden="true" />
                      </button>
                    )
                  ) : null}
                </div>
              </div>
            );
          })}
        </div>
      )}

      {cloneLoaded ? (
        <Suspense fallback={null}>
          <CloneVoiceDialog
            open={cloneOpen}
            onClose={() => setCloneOpen(false)}
            onCloned={addClone}
            onUse={(voice) => onChange(voice.id, voice)}
          />
        </Suspense>
      ) : null}
    </div>
  );
}
