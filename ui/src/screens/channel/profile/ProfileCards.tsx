// The cards of a channel's AI profile: who the channel talks to, its hook style, master prompt,
// cutting rules, transcription, vocabulary, music, voice, structure templates and the rules the
// AI learned. Every change goes straight into the channel through the profile's edits
// (`useProfileEdits`); the screens lay the cards out as they like (`useProfileCards`).
import { type ReactNode, Suspense, useEffect, useState } from "react";
import { lazyChunk } from "../../../ui/lazyChunk";
import { thEdit } from "../../../i18n/thEdit";
import { thProfile } from "../../../i18n/thProfile";
import { DUB_LANGUAGES } from "../../../lib/dub/languages";
import { channelAudio, type ChannelAudio } from "../../../lib/finish";
import { frameChoice, FRAME_CHOICES } from "../../../lib/finish/devices";
import type { Channel, StructureTemplate } from "../../../lib/project/types";
import { pairToCorrection, recognitionPrompt } from "../../../lib/review/vocabulary";
import { postingOn } from "../../../lib/social/posting";
import { Button, Pill, ToggleChip } from "../../../ui";
import { ChannelMusicCard } from "../../pickers/ChannelMusicCard";
import { CardHead, Switch } from "../Card";
import { VoicePicker } from "../../voice";
import { Tip } from "../Tip";
import { BeatBar } from "./BeatBar";
import { ChipPicker } from "./ChipPicker";
import { CutLevelControl } from "./CutLevelControl";
import { HookStylePicker } from "./HookStylePicker";
import {
  channelCutLevel,
  duplicateTemplate,
  newTemplate,
  silenceOf,
  spellingPreview,
  storedTweaks,
  SUGGESTED_AUDIENCES,
  SUGGESTED_TONES,
  templateSummary,
  translitOf,
  translitText,
  vocabularyOf,
} from "./rules";
import { TemplateEditor } from "./TemplateEditor";
import { type ProfileEdits, useProfileEdits } from "./useProfileEdits";
import { VoiceReadinessNotice } from "../../settings/ai/VoiceReadiness";

// The posting accounts load with the screen only where posting is offered.
const ChannelPostingPanel = lazyChunk(() => import("../../publish/ChannelPostingPanel"));

export const PROFILE_CARDS = [
  "profile",
  "hookType",
  "master",
  "cut",
  "stt",
  "vocab",
  "music",
  "voice",
  "templates",
  "learned",
] as const;
export type ProfileCardId = (typeof PROFILE_CARDS)[number];

interface CardProps {
  channel: Channel;
  edits: ProfileEdits;
  notice: (text: string) => void;
}

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
const text = (value: unknown): string => (typeof value === "string" ? value : "");

/** The profile's fields as the cards show them (older or hand-edited documents may lack some). */
function profileOf(channel: Channel): Channel["profile"] {
  const p = channel.profile ?? ({} as Channel["profile"]);
  return {
    ...p,
    about: text(p.about),
    audience: textList(p.audience),
    tone: textList(p.tone),
    bannedWords: text(p.bannedWords),
    masterPrompt: text(p.masterPrompt),
  };
}

/** A text field that shows the stored text and writes on every change. */
function TextField(props: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  rows?: number;
  placeholder?: string;
  tip?: ReactNode;
  mono?: boolean;
}) {
  return (
    <label className="ch-field">
      <span className="field__label">
        {props.label} {props.tip ? <Tip>{props.tip}</Tip> : null}
      </span>
      {props.rows ? (
        <textarea
          className={`field__input${props.mono ? " ch-mono" : ""}`}
          rows={props.rows}
          placeholder={props.placeholder}
          value={props.value}
          onChange={(event) => props.onChange(event.target.value)}
        />
      ) : (
        <input
          className="field__input"
          placeholder={props.placeholder}
          value={props.value}
          onChange={(event) => props.onChange(event.target.value)}
        />
      )}
    </label>
  );
}

/** A field whose text is kept while it is edited and read back into the channel when left. */
function BlurField(props: {
  label: string;
  shown: string;
  onCommit: (text: string) => void;
  rows?: number;
  placeholder?: string;
  tip?: ReactNode;
  mono?: boolean;
}) {
  const [text, setText] = useState<string | null>(null);
  const common = {
    className: `field__input${props.mono ? " ch-mono" : ""}`,
    placeholder: props.placeholder,
    value: text ?? props.shown,
    onFocus: () => setText(props.shown),
    onBlur: () => {
      if (text !== null && text !== props.shown) props.onCommit(text);
      setText(null);
    },
  };
  return (
    <label className="ch-field">
      <span className="field__label">
        {props.label} {props.tip ? <Tip>{props.tip}</Tip> : null}
      </span>
      {props.rows ? (
        <textarea {...common} rows={props.rows} onChange={(e) => setText(e.target.value)} />
      ) : (
        <input {...common} onChange={(e) => setText(e.target.value)} />
      )}
    </label>
  );
}

// ---------------------------------------------------------------------------------------------

function ProfileCard({ channel, edits }: CardProps) {
  const P = thProfile.profile;
  const profile = profileOf(channel);
  const setProfile = edits.setProfile;
  const preview = spellingPreview(profile.bannedWords);
  return (
    <>
      <CardHead title={P.title} />
      <TextField
        label={P.about}
        rows={3}
        value={profile.about}
        onChange={(about) => setProfile({ about })}
      />
      <ChipPicker
        label={P.audience}
        suggestions={SUGGESTED_AUDIENCES}
        value={profile.audience}
        onChange={(audience) => setProfile({ audience })}
      />
      <ChipPicker
        label={P.tone}
        suggestions={SUGGESTED_TONES}
        value={profile.tone}
        onChange={(tone) => setProfile({ tone })}
      />
      <TextField
        label={P.banned}
        placeholder={P.bannedPlaceholder}
        tip={P.bannedTip}
        value={profile.bannedWords}
        onChange={(bannedWords) => setProfile({ bannedWords })}
      />
      <div className="ch-spelling" aria-live="polite">
        {preview.corrections.length === 0 && preview.pairs.length === 0 ? (
          <p className="muted">{P.spellingHint}</p>
        ) : null}
        {preview.corrections.length > 0 ? (
          <p className="muted">
            {P.spellingFixes}
            {preview.corrections.map((c) => `${c.spoken} → ${c.written}`).join(" · ")}
          </p>
        ) : null}
        {preview.pairs.map((pair) => (
          <p key={pair.entry} className="tone-amber">
            {P.undecided(pair.a, pair.b)}{" "}
            {[pair.a, pair.b].map((word) => (
              <Button
                key={word}
                size="sm"
                onClick={() =>
                  setProfile({ bannedWords: pairToCorrection(profile.bannedWords, pair, word) })
                }
              >
                {word}
              </Button>
            ))}
          </p>
        ))}
      </div>
    </>
  );
}

function HookTypeCard({ channel, edits }: CardProps) {
  const H = thProfile.hookType;
  return (
    <>
      <CardHead title={H.title} tip={H.tip} />
      <HookStylePicker
        label={H.label}
        value={channel.profile.hookType}
        onChange={edits.setHookType}
      />
    </>
  );
}

function MasterCard({ channel, edits, notice }: CardProps) {
  const M = thProfile.master;
  return (
    <>
      <CardHead title={M.title} tag={M.tag} tip={M.tip} />
      <textarea
        className="field__input ch-mono"
        rows={7}
        aria-label={M.title}
        value={profileOf(channel).masterPrompt}
        onChange={(event) => edits.setProfile({ masterPrompt: event.target.value })}
      />
      <div className="ch-actions">
        <Button size="sm" onClick={() => notice(M.aiWriteNotice)}>
          {M.aiWrite}
        </Button>
        <Button size="sm" variant="ghost" onClick={() => notice(M.showAllNotice)}>
          {M.showAll}
        </Button>
      </div>
    </>
  );
}

function CutCard({ channel, edits }: CardProps) {
  const C = thProfile.cut;
  const rules = channel.rules;
  const level = channelCutLevel(rules);
  const tweaks = storedTweaks(rules.cutTweaks);
  const setRule = edits.setRules;
  const stabilize =
    rules.stabilize === "auto" || rules.stabilize === "on" ? rules.stabilize : "off";
  const frame = frameChoice(rules.screenFrame);
  const frames = thEdit.finish.frames;
  return (
    <>
      <CardHead title={C.title} tip={C.tip} />
      <CutLevelControl
        label={C.level}
        level={level}
        tweaks={tweaks}
        onLevel={edits.setCutLevel}
        onTweaks={edits.setCutTweaks}
      />
      <Switch
        label={C.fillers}
        tip={textList(rules.fillerWords).join(" · ")}
        checked={rules.removeFillers !== false}
        onChange={(removeFillers) => setRule({ removeFillers })}
      />
      <Switch
        label={C.silence(silenceOf(level, tweaks))}
        checked={rules.removeSilence !== false}
        onChange={(removeSilence) => setRule({ removeSilence })}
      />
      <Switch
        label={C.bestTake}
        checked={rules.bestTake === true}
        onChange={(bestTake) => setRule({ bestTake })}
      />
      <Switch
        label={C.coldOpen}
        tip={C.coldOpenTip}
        checked={rules.coldOpen !== false}
        onChange={(coldOpen) => setRule({ coldOpen })}
      />
      <Switch
        label={C.laughter}
        checked={rules.keepLaughter === true}
        onChange={(keepLaughter) => setRule({ keepLaughter })}
      />
      <label className="ch-field">
        <span className="field__label">
          {C.stabilize} <Tip>{C.stabilizeTip}</Tip>
        </span>
        <select value={stabilize} onChange={(event) => edits.setStabilize(event.target.value)}>
          {(["off", "auto", "on"] as const).map((v) => (
            <option key={v} value={v}>
              {C.stabilizeOptions[v]}
            </option>
          ))}
        </select>
      </label>
      <label className="ch-field">
        <span className="field__label">
          {C.screenFrame} <Tip>{frames[frame].hint}</Tip>
        </span>
        <select value={frame} onChange={(event) => setRule({ screenFrame: event.target.value })}>
          {FRAME_CHOICES.map((f) => (
            <option key={f} value={f} title={frames[f].hint}>
              {frames[f].label}
            </option>
          ))}
        </select>
      </label>
    </>
  );
}

const STT_ENGINES = ["auto", "elevenlabs", "whisper"] as const;

function SttCard({ channel, edits }: CardProps) {
  const S = thProfile.stt;
  const value =
    channel.sttEngine === "elevenlabs" || channel.sttEngine === "whisper"
      ? channel.sttEngine
      : "auto";
  return (
    <>
      <CardHead title={S.title} tip={S.tip} />
      <label className="ch-field">
        <span className="field__label">
          {S.label} <Tip>{S.options[value].note}</Tip>
        </span>
        <select
          value={value}
          title={S.options[value].note}
          onChange={(event) => edits.setSttEngine(event.target.value)}
        >
          {STT_ENGINES.map((engine) => (
            <option key={engine} value={engine}>
              {S.options[engine].label}
            </option>
          ))}
        </select>
      </label>
    </>
  );
}

function VocabCard({ channel, edits }: CardProps) {
  const V = thProfile.vocab;
  const sentence = recognitionPrompt(channel);
  return (
    <>
      <CardHead title={V.title} tip={V.tip} />
      <BlurField
        label={V.words}
        tip={V.wordsTip}
        placeholder={V.wordsPlaceholder}
        shown={vocabularyOf(channel.rules).join(", ")}
        onCommit={edits.setVocabulary}
      />
      <BlurField
        label={V.translit}
        tip={V.translitTip}
        rows={4}
        mono
        shown={translitText(translitOf(channel.rules))}
        onCommit={edits.setTranslit}
      />
      <Switch
        label={V.whisper}
        tip={sentence === null ? V.whisperOff : V.whisperOn(sentence)}
        checked={channel.rules.whisperPrompt !== false}
        onChange={(whisperPrompt) => edits.setRules({ whisperPrompt })}
      />
    </>
  );
}

function MusicCard({ channel, edits, notice }: CardProps) {
  return (
    <ChannelMusicCard
      value={channelAudio(channel)}
      onError={notice}
      onChange={(change: Partial<ChannelAudio>) => edits.setAudio(change)}
    />
  );
}

// The voices a channel may still name from before real voices were listed.
const SAMPLE_VOICES: Readonly<Record<string, string>> = {
  "el-somchai": "Somchai",
  "el-malee": "Malee",
  "el-narrator": "Narrator",
};

const SPEEDS = ["slow", "normal", "fast"] as const;

function VoiceCard({ channel, edits }: CardProps) {
  const V = thProfile.voice;
  const voice = channel.voice;
  const setVoice = edits.setVoice;
  const name = typeof voice.voiceName === "string" && voice.voiceName ? voice.voiceName : undefined;
  const sample = !name && voice.voiceId ? SAMPLE_VOICES[voice.voiceId] : undefined;
  const dubs = Array.isArray(voice.dubLanguages) ? voice.dubLanguages : [];
  return (
    <>
      <CardHead title={V.title} tip={V.tip} />
      <VoiceReadinessNotice provider="elevenlabs" />
      <p>
        {V.current}
        {name ?? (sample ? <span title={V.sampleTip}>{sample}</span> : V.none)}
      </p>
      <VoicePicker
        value={voice.voiceId || null}
        provider="elevenlabs"
        onChange={(voiceId, chosen) =>
          setVoice({ voiceId, voiceName: chosen.name, provider: "elevenlabs" })
        }
      />
      <div className="ch-field">
        <span className="field__label">{V.speed}</span>
        <div className="chips" role="radiogroup" aria-label={V.speed}>
          {SPEEDS.map((speed) => (
            <button
              key={speed}
              type="button"
              role="radio"
              aria-checked={voice.speed === speed}
              className={`toggle-chip${voice.speed === speed ? " is-on" : ""}`}
              onClick={() => setVoice({ speed })}
            >
              {V.speeds[speed]}
            </button>
          ))}
        </div>
      </div>
      <div className="ch-field">
        <span className="field__label">
          {V.dub} <Tip>{V.dubTip}</Tip>
        </span>
        <div className="chips" role="group" aria-label={V.dub}>
          {DUB_LANGUAGES.filter((l) => l.elevenlabs).map((l) => (
            <ToggleChip
              key={l.code}
              pressed={dubs.includes(l.code)}
              onClick={() =>
                setVoice({
                  dubLanguages: dubs.includes(l.code)
                    ? dubs.filter((d) => d !== l.code)
                    : [...dubs, l.code],
                })
              }
            >
              {l.thaiName}
            </ToggleChip>
          ))}
        </div>
      </div>
    </>
  );
}

interface Editing {
  template: StructureTemplate;
  isNew: boolean;
}

function TemplatesCard({ channel, onOpen }: CardProps & { onOpen: (editing: Editing) => void }) {
  const M = thProfile.templates;
  return (
    <>
      <CardHead title={M.title} tip={M.tip} />
      <Button
        size="sm"
        onClick={() => onOpen({ template: newTemplate(channel.structureTemplates), isNew: true })}
      >
        {M.create}
      </Button>
      <ul className="ch-templates">
        {channel.structureTemplates.map((t) => (
          <li key={t.id}>
            <button
              type="button"
              className="ch-template"
              onClick={() => onOpen({ template: t, isNew: false })}
            >
              <span className="ch-template__head">
                <strong>{t.name}</strong>
                {t.id === channel.defaultTemplateId ? <Pill tone="blue">{M.isDefault}</Pill> : null}
                {t.learned ? (
                  <span title={M.learnedTitle}>
                    <Pill tone="purple">{M.learned}</Pill>
                  </span>
                ) : null}
                <span className="muted">{M.approx(t.approxSec)}</span>
              </span>
              <BeatBar beats={t.beats} />
              <span className="muted ch-template__summary">{templateSummary(t)}</span>
            </button>
          </li>
        ))}
      </ul>
    </>
  );
}

function LearnedCard({ channel, edits }: CardProps) {
  const R = thProfile.learned;
  const rules = channel.learnedRules;
  const enabled = rules.filter((r) => r.enabled).length;
  return (
    <>
      <CardHead title={R.title} tip={R.tip} tag={R.count(rules.length)} />
      {rules.length === 0 ? <p className="muted">{R.empty}</p> : null}
      {rules.slice(0, 3).map((rule) => (
        <div key={rule.id} className="ch-learned">
          <Switch
            label={R.use(rule.text)}
            checked={rule.enabled}
            onChange={(on) => edits.setLearnedRuleOn(rule.id, on)}
          />
          {rule.detail ? <p className="muted">{rule.detail}</p> : null}
        </div>
      ))}
      {rules.length > 3 ? <p className="muted">{R.enabled(enabled, rules.length)}</p> : null}
    </>
  );
}

// ---------------------------------------------------------------------------------------------

export interface ProfileCards {
  cards: Record<ProfileCardId, ReactNode>;
  /** What follows the `learned` card: the posting accounts, while posting is on. */
  afterLearned: ReactNode;
  /** The template editor, while one is open. */
  dialog: ReactNode;
}

/** The cards of the channel's AI profile and the template editor while it is open. */
export function useProfileCards(channel: Channel, notice: (text: string) => void): ProfileCards {
  const edits = useProfileEdits(channel.id);
  const [editing, setEditing] = useState<Editing | null>(null);
  // A template removed elsewhere (an undo, another window) closes its editor.
  useEffect(() => {
    if (
      editing &&
      !editing.isNew &&
      !channel.structureTemplates.some((t) => t.id === editing.template.id)
    ) {
      setEditing(null);
    }
  }, [channel.structureTemplates, editing]);
  const props: CardProps = { channel, edits, notice };
  const M = thProfile.templates;

  const dialog = editing ? (
    <TemplateEditor
      key={editing.template.id}
      template={editing.template}
      isNew={editing.isNew}
      isDefault={channel.defaultTemplateId === editing.template.id}
      lastOne={channel.structureTemplates.length <= 1}
      onClose={() => setEditing(null)}
      onSave={(draft, makeDefault) => {
        edits.saveTemplate(draft, makeDefault);
        notice(editing.isNew ? M.created(draft.name.trim()) : M.saved(draft.name.trim()));
        setEditing(null);
      }}
      onDuplicate={() => {
        const copy = duplicateTemplate(editing.template, channel.structureTemplates);
        edits.addTemplate(copy);
        notice(M.duplicated(copy.name));
        setEditing({ template: copy, isNew: false });
      }}
      onDelete={() => {
        const name = editing.template.name;
        edits.removeTemplate(editing.template.id);
        notice(M.removed(name));
        setEditing(null);
      }}
    />
  ) : null;

  return {
    cards: {
      profile: <ProfileCard {...props} />,
      hookType: <HookTypeCard {...props} />,
      master: <MasterCard {...props} />,
      cut: <CutCard {...props} />,
      stt: <SttCard {...props} />,
      vocab: <VocabCard {...props} />,
      music: <MusicCard {...props} />,
      voice: <VoiceCard {...props} />,
      templates: <TemplatesCard {...props} onOpen={setEditing} />,
      learned: <LearnedCard {...props} />,
    },
    afterLearned: postingOn() ? (
      <Suspense fallback={null}>
        <ChannelPostingPanel channel={channel} />
      </Suspense>
    ) : null,
    dialog,
  };
}
