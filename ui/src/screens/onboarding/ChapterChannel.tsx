// Chapter 2: the first channel in four pages (what it is about, the clips' shape, the words on
// screen, the brand), each saved to the channel as the creator moves on, beside a live preview of
// what the answers make.
import clsx from "clsx";
import { type ReactNode, Suspense, useEffect, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { aiStatus, errorText, type AiStatus } from "../../bridge";
import { thOnboarding } from "../../i18n/thOnboarding";
import {
  BRAND_SWATCHES,
  defaultForm,
  formFromChannel,
  HOOK_CHOICES,
  missingFields,
  missingText,
  MUSIC_CHOICES,
  NAME_MAX,
  targetChannel,
  type ChannelForm,
  type FormField,
  type PopupChoice,
} from "../../lib/onboarding/channelForm";
import { EMOJI_IN_TEXT_FAMILY } from "../../lib/fonts/shipped";
import { hasProviderKey } from "../../lib/onboarding/aiChoice";
import { type OnboardingFlow } from "../../lib/onboarding/state";
import { goToChapter, updateFlow } from "../../lib/onboarding/flow";
import type { Ratio } from "../../lib/project/types";
import { STYLE_THEMES } from "../../lib/style/themes";
import { useStore } from "../../store";
import { Button, ToggleChip } from "../../ui";
import { AI_SETUP_EVENT } from "../shared/aiFacts";
import { SUGGESTED_TONES } from "../channel/profile/rules";
import { chooseChannelLogo } from "../style/LogoControl";
import { useChannelEdits } from "../shared/useChannelEdits";
import { ChapterFrame } from "./ChapterFrame";
import { ChannelPreview } from "./ChannelPreview";
import { limitField } from "../../lib/thai/graphemes";

const VoicePicker = lazyChunk(() => import("../voice").then((m) => ({ default: m.VoicePicker })));

const C = thOnboarding.channel;
const F = thOnboarding.frame;
const LAST_PAGE = 3;
const PLATFORMS: readonly { ratio: Ratio; shape: [number, number] }[] = [
  { ratio: "9:16", shape: [18, 30] },
  { ratio: "4:5", shape: [24, 30] },
  { ratio: "16:9", shape: [38, 22] },
];
const LENGTHS = [30, 60, 90] as const;
const POPUPS: readonly PopupChoice[] = ["pop", "pop-emoji", "off"];

export function ChapterChannel({ flow }: { flow: OnboardingFlow }) {
  const store = useStore();
  const channelEdits = useChannelEdits();
  const { channels, activeChannelId } = store.state;
  const [opened] = useState(() => {
    const target = targetChannel(channels, activeChannelId, flow);
    return {
      existing: target !== undefined && target.id !== flow.channelId,
      form: target ? formFromChannel(target, flow.speaker) : defaultForm(flow.speaker),
    };
  });
  const [form, setForm] = useState<ChannelForm>(opened.form);
  const [marked, setMarked] = useState<FormField[]>([]);
  const [problem, setProblem] = useState<string | null>(null);
  const target = targetChannel(channels, activeChannelId, flow);
  const page = flow.page;

  const change = (patch: Partial<ChannelForm>) => {
    setForm((current) => ({ ...current, ...patch }));
    const cleared = Object.keys(patch);
    setMarked((current) => current.filter((field) => !cleared.includes(field)));
  };

  const save = (): boolean => {
    const missing = missingFields(form);
    if (missing.length > 0) {
      setMarked(missing);
      setProblem(missingText(missing));
      return false;
    }
    try {
      let id = target?.id;
      if (id) store.renameChannel(id, form.name);
      else id = store.addChannel({ name: form.name });
      const channelId = id;
      channelEdits.applyForm(channelId, form);
      store.setActiveChannel(channelId);
      updateFlow((current) => ({ ...current, channelId, speaker: form.speaker }));
    } catch (failure) {
      setProblem(errorText(failure, C.saveFailed));
      return false;
    }
    setProblem(null);
    return true;
  };

  const next = () => {
    if (!save()) return;
    if (page < LAST_PAGE) goToChapter(2, undefined, page + 1);
    else goToChapter(3, { chapter: 2, as: "done" });
  };

  const nextLabel =
    page === LAST_PAGE && opened.existing ? C.saveExisting : (C.pages[page]?.next ?? F.next);
  return (
    <ChapterFrame
      flow={flow}
      title={C.pages[page]?.title}
      sub={C.pages[page]?.sub}
      media={<ChannelPreview form={form} page={page} />}
      footerLeft={
        <>
          {page > 0 ? (
            <Button variant="ghost" onClick={() => goToChapter(2, undefined, page - 1)}>
              {F.back}
            </Button>
          ) : null}
          <Button
            variant="ghost"
            onClick={() => goToChapter(3, { chapter: 2, as: target ? "done" : "skipped" })}
          >
            {F.skip}
          </Button>
        </>
      }
      footerRight={
        <Button variant="primary" onClick={next}>
          {nextLabel}
        </Button>
      }
    >
      {page === 0 ? (
        <AboutPage form={form} marked={marked} change={change} />
      ) : page === 1 ? (
        <ShapePage form={form} change={change} channelId={target?.id} />
      ) : page === 2 ? (
        <WordsPage form={form} change={change} />
      ) : (
        <BrandPage form={form} change={change} onError={setProblem} channelId={target?.id} />
      )}
      {/* The line is kept while empty: a refused "next" says why without the page growing. */}
      <p className={clsx("onb-alert onb-alert--kept", !problem && "is-empty")} role="alert">
        {problem}
      </p>
    </ChapterFrame>
  );
}

interface PageProps {
  form: ChannelForm;
  change: (patch: Partial<ChannelForm>) => void;
}

/** One question of a page: its number on the preview, its title and an optional hint. */
function Question(props: { n?: number; title: string; hint?: string; children: ReactNode }) {
  return (
    <fieldset className="onb-question">
      <legend>
        {props.n !== undefined ? <span className="onb-question__n">{props.n}</span> : null}
        {props.title}
        {props.hint ? <span className="onb-question__hint"> · {props.hint}</span> : null}
      </legend>
      {props.children}
    </fieldset>
  );
}

const toggled = (list: readonly string[], item: string) =>
  list.includes(item) ? list.filter((v) => v !== item) : [...list, item];

function AboutPage({ form, change, marked }: PageProps & { marked: FormField[] }) {
  const [typing, setTyping] = useState(false);
  const [typed, setTyped] = useState("");
  const audiences = [...new Set([...C.audiences, ...form.audience])];
  const tones = [...new Set([...SUGGESTED_TONES, ...form.tone])];
  return (
    <div className="onb-form">
      <label className="field">
        <span className="field__label">{C.name}</span>
        <input
          className="field__input"
          value={form.name}
          placeholder={C.namePlaceholder}
          aria-invalid={marked.includes("name") || undefined}
          onChange={(e) => change({ name: limitField(form.name, e.target, NAME_MAX) })}
        />
      </label>
      <label className="field">
        <span className="field__label">{C.about}</span>
        <textarea
          className="field__input"
          rows={2}
          value={form.about}
          placeholder={C.aboutPlaceholder}
          aria-invalid={marked.includes("about") || undefined}
          onChange={(e) => change({ about: e.target.value })}
        />
      </label>
      <Question title={C.audience}>
        <div className="chips">
          {audiences.map((who) => (
            <ToggleChip
              key={who}
              pressed={form.audience.includes(who)}
              onClick={() => change({ audience: toggled(form.audience, who) })}
            >
              {who}
            </ToggleChip>
          ))}
          {typing ? (
            <input
              className="field__input onb-own"
              autoFocus
              value={typed}
              placeholder={C.ownAudiencePlaceholder}
              aria-label={C.ownAudiencePlaceholder}
              onChange={(e) => setTyped(e.target.value)}
              onBlur={() => {
                setTyping(false);
                setTyped("");
              }}
              onKeyDown={(e) => {
                if (e.key !== "Enter" || e.nativeEvent.isComposing) return;
                e.preventDefault();
                const entry = typed.trim();
                if (entry && !form.audience.includes(entry)) {
                  change({ audience: [...form.audience, entry] });
                }
                setTyped("");
              }}
            />
          ) : (
            <button type="button" className="toggle-chip" onClick={() => setTyping(true)}>
              {C.ownAudience}
            </button>
          )}
        </div>
      </Question>
      <Question title={C.tone}>
        <div className="chips">
          {tones.map((tone) => (
            <ToggleChip
              key={tone}
              pressed={form.tone.includes(tone)}
              onClick={() => change({ tone: toggled(form.tone, tone) })}
            >
              {tone}
            </ToggleChip>
          ))}
        </div>
      </Question>
      <label className="field">
        <span className="field__label">{C.words}</span>
        <input
          className="field__input"
          value={form.words}
          placeholder={C.wordsPlaceholder}
          onChange={(e) => change({ words: e.target.value })}
        />
      </label>
    </div>
  );
}

/** The AI status for the voice question: read as the page shows and after every setup change. */
function useVoiceKey(): boolean | undefined {
  const [status, setStatus] = useState<AiStatus | undefined>();
  useEffect(() => {
    let live = true;
    const load = () =>
      void aiStatus().then(
        (next) => live && setStatus(next),
        () => undefined,
      );
    load();
    window.addEventListener(AI_SETUP_EVENT, load);
    return () => {
      live = false;
      window.removeEventListener(AI_SETUP_EVENT, load);
    };
  }, []);
  return status ? hasProviderKey(status, "elevenlabs") : undefined;
}

function ShapePage({ form, change, channelId }: PageProps & { channelId?: string }) {
  const store = useStore();
  const channelEdits = useChannelEdits();
  const hasKey = useVoiceKey();
  const channel = channelId ? store.channelById(channelId) : undefined;
  const aiNote = hasKey === undefined ? C.checking : hasKey ? C.aiNoteVoices : C.aiNoteNeedsKey;
  const shownRatio = form.ratio === "1:1" ? "4:5" : form.ratio;
  return (
    <div className="onb-form">
      <Question n={1} title={C.speaker}>
        <div className="onb-tiles is-two" role="radiogroup" aria-label={C.speaker}>
          <Choice on={form.speaker === "self"} onClick={() => change({ speaker: "self" })}>
            <span className="onb-tile__title">{C.self}</span>
            <span className="onb-tile__note">{C.selfNote}</span>
          </Choice>
          <Choice on={form.speaker === "ai"} onClick={() => change({ speaker: "ai" })}>
            <span className="onb-tile__title">{C.ai}</span>
            <span className="onb-tile__note">{aiNote}</span>
          </Choice>
        </div>
        {form.speaker === "ai" && channel && hasKey ? (
          <Suspense fallback={null}>
            <VoicePicker
              value={channel.voice.provider === "elevenlabs" ? channel.voice.voiceId : null}
              provider="elevenlabs"
              onChange={(voiceId, voice) => channelEdits.setVoice(channel.id, voiceId, voice.name)}
            />
          </Suspense>
        ) : null}
      </Question>
      <Question n={2} title={C.platform} hint={C.platformHint}>
        <div className="onb-tiles is-three" role="radiogroup" aria-label={C.platform}>
          {PLATFORMS.map(({ ratio, shape }) => (
            <Choice key={ratio} on={shownRatio === ratio} onClick={() => change({ ratio })}>
              <span
                className="onb-shape"
                aria-hidden="true"
                style={{ width: shape[0], height: shape[1] }}
              />
              <span className="onb-tile__title">{C.platforms[ratio as "9:16"]}</span>
              <span className="onb-tile__note">{ratio}</span>
            </Choice>
          ))}
        </div>
      </Question>
      <Question n={3} title={C.length}>
        <div className="chips" role="radiogroup" aria-label={C.length}>
          {LENGTHS.map((sec) => (
            <Choice
              key={sec}
              chip
              on={form.lengthSec === sec}
              onClick={() => change({ lengthSec: sec })}
            >
              {C.lengths[sec]}
            </Choice>
          ))}
        </div>
      </Question>
    </div>
  );
}

function WordsPage({ form, change }: PageProps) {
  return (
    <div className="onb-form">
      <Question n={4} title={C.subtitle} hint={C.subtitleHint}>
        <div className="onb-themes" role="radiogroup" aria-label={C.subtitle}>
          {STYLE_THEMES.map((theme) => (
            <Choice
              key={theme.id}
              on={form.theme === theme.id}
              onClick={() => change({ theme: theme.id })}
            >
              <span
                className="onb-theme"
                style={{
                  background: theme.background,
                  color: theme.subtitle.color,
                  fontFamily: `"${theme.subtitle.font}", "${EMOJI_IN_TEXT_FAMILY}", sans-serif`,
                  fontWeight: theme.subtitle.weight,
                }}
              >
                {theme.name}
              </span>
            </Choice>
          ))}
        </div>
      </Question>
      <Question n={5} title={C.popup} hint={C.popupHint}>
        <div className="chips" role="radiogroup" aria-label={C.popup}>
          {POPUPS.map((popup) => (
            <Choice key={popup} chip on={form.popup === popup} onClick={() => change({ popup })}>
              {C.popups[popup]}
            </Choice>
          ))}
        </div>
      </Question>
      <Question n={6} title={C.hook} hint={C.hookHint}>
        <div className="chips" role="radiogroup" aria-label={C.hook}>
          {HOOK_CHOICES.map((hook) => (
            <Choice key={hook} chip on={form.hook === hook} onClick={() => change({ hook })}>
              {C.hooks[hook]}
            </Choice>
          ))}
        </div>
      </Question>
    </div>
  );
}

function BrandPage({
  form,
  change,
  onError,
  channelId,
}: PageProps & { onError: (text: string) => void; channelId: string | undefined }) {
  const [busy, setBusy] = useState(false);
  const hasLogo = Boolean(form.logo?.path || form.logo?.src);
  const chooseLogo = async () => {
    setBusy(true);
    try {
      const logo = await chooseChannelLogo(channelId, form.logo);
      if (logo) change({ logo });
    } catch (failure) {
      onError(errorText(failure, C.logoFailed));
    } finally {
      setBusy(false);
    }
  };
  const colour = form.brandColor.toUpperCase();
  return (
    <div className="onb-form">
      <Question n={7} title={C.brand} hint={C.brandHint}>
        <div className="onb-brand">
          <Button size="sm" disabled={busy} onClick={() => void chooseLogo()}>
            {hasLogo ? C.changeLogo : C.pickLogo}
          </Button>
          <div className="onb-swatches" role="radiogroup" aria-label={C.brand}>
            {BRAND_SWATCHES.map((hex) => (
              <button
                key={hex}
                type="button"
                role="radio"
                aria-checked={colour === hex}
                aria-label={C.colour(hex)}
                className={`onb-swatch${colour === hex ? " is-on" : ""}`}
                style={{ background: hex }}
                onClick={() => change({ brandColor: hex })}
              />
            ))}
          </div>
        </div>
      </Question>
      <Question n={8} title={C.music} hint={C.musicHint}>
        <div className="chips" role="radiogroup" aria-label={C.music}>
          {MUSIC_CHOICES.map((music) => (
            <Choice key={music} chip on={form.music === music} onClick={() => change({ music })}>
              {C.musics[music]}
            </Choice>
          ))}
        </div>
      </Question>
      <Question n={9} title={C.matte} hint={C.matteHint}>
        <div className="onb-tiles is-two" role="radiogroup" aria-label={C.matte}>
          <Choice on={!form.matte} onClick={() => change({ matte: false })}>
            <span className="onb-tile__title">{C.matteOff}</span>
            <span className="onb-tile__note">{C.matteOffNote}</span>
          </Choice>
          <Choice on={form.matte} onClick={() => change({ matte: true })}>
            <span className="onb-tile__title">{C.matteOn}</span>
            <span className="onb-tile__note">{C.matteOnNote}</span>
          </Choice>
        </div>
      </Question>
    </div>
  );
}

/** One choice of a radio group, as a tile or a chip. */
function Choice(props: { on: boolean; chip?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={props.on}
      className={`${props.chip ? "toggle-chip" : "onb-tile"}${props.on ? " is-on" : ""}`}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}
