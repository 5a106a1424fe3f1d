// The clip's keyword pop-ups: big words that pop up when they are said. The section sets the
// clip's own pop-up settings over the channel's, lists every timed keyword with its look, emoji
// and sound, adds keywords by hand and lets the AI pick them.
import { useMemo, useState } from "react";
import { resolveFont } from "../../lib/fonts";
import { errorText } from "../../bridge/errors";
import { channelContext } from "../../lib/ai";
import {
  FREQUENCIES,
  addKeyword,
  lookText,
  popupSettings,
  removeKeyword,
  updateKeyword,
  type PopupFrequency,
  type PopupKeyword,
  type PopupLook,
  type PopupPlace,
} from "../../lib/popups";
import { readSoundRef, type SoundRef } from "../../lib/sound";
import { channelStyleLink } from "../../app/channelStyleIndex";
import { Button, Pill, ToggleChip } from "../../ui";
import type { FinishPanelProps } from "./panelProps";
import { AddKeywordDialog, EmojiDialog } from "./panels/KeywordDialogs";
import { KeywordSample } from "./panels/KeywordSample";
import { editableKeywords, setPopupOverride, shownEmoji, withKeywords } from "./panels/keywords";
import { suggestKeywords } from "./panels/popupAi";
import { ListenButton, SoundSwapDialog, listen, soundName } from "./panels/sounds";
import { channelAudio, clockText, useClipFinish, useClipUpdate } from "./panels/useClipFinish";
import "./panels/panels.css";

const readSoundRefOrNull = (value: unknown): SoundRef | null => readSoundRef(value) ?? null;

const LOOKS: readonly PopupLook[] = ["label", "big", "sticker"];
const PLACES: readonly { id: PopupPlace; label: string; hint: string }[] = [
  { id: "auto", label: "อัตโนมัติ", hint: "เลือกที่ว่างให้เองตามตำแหน่งซับ" },
  { id: "top", label: "บน", hint: "ขึ้นช่วงบนของจอ" },
  { id: "middle", label: "กลาง", hint: "ขึ้นกลางจอ" },
  { id: "bottom", label: "ล่าง", hint: "ขึ้นช่วงล่างของจอ เหนือซับ" },
];
const FREQUENCY_LABELS: Record<PopupFrequency, string> = { low: "น้อย", normal: "ปกติ", high: "บ่อย" };
const frequencyHint = (f: PopupFrequency) =>
  `ประมาณ 1 คำทุก ${FREQUENCIES[f].perSec} วิ (${FREQUENCIES[f].min}–${FREQUENCIES[f].max} คำ) ห่างกันอย่างน้อย ${FREQUENCIES[f].gap} วิ`;

type Dialog =
  | { kind: "add" }
  | { kind: "emoji"; id: string }
  | { kind: "sound"; id: string | null }
  | { kind: "sample"; id: string };

export function KeywordsPanel({ project, channel, clip, ratio, flash }: FinishPanelProps) {
  const view = useClipFinish(project, channel, clip, ratio);
  const update = useClipUpdate(project, clip);
  const audio = channelAudio(channel);
  const finish = (clip.finish ?? {}) as Record<string, unknown>;
  const settings = popupSettings(channel.style.keywordPopup, finish.keywordPopup);
  const own =
    typeof finish.keywordPopup === "object" &&
    finish.keywordPopup !== null &&
    Object.keys(finish.keywordPopup).length > 0;
  const automatic = !Array.isArray(clip.keywords);
  const hits = view.plan.popups;
  const sfxOff = finish.sfxOff === true;
  const gain = Math.min(1, (Math.min(100, Math.max(0, audio.sfxVolume)) / 100) * 1.4);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [busy, setBusy] = useState(false);

  const set = <K extends "enabled" | "look" | "place" | "frequency" | "emoji" | "sound">(
    field: K,
    value: Parameters<typeof setPopupOverride<K>>[3],
  ) => update((c) => setPopupOverride(c, channel, field, value), "คำเด่น");

  const edit = (change: (list: PopupKeyword[]) => PopupKeyword[] | undefined, label: string) =>
    update((c) => {
      const next = change(editableKeywords(c, hits, view.scenes));
      return next ? withKeywords(c, next) : c;
    }, label);

  const status = !settings.enabled
    ? "ปิดอยู่"
    : hits.length
      ? `${hits.length} คำ${automatic ? " · เลือกอัตโนมัติ" : ""}`
      : "ยังไม่มีคำเด่น";

  const askAi = async () => {
    setBusy(true);
    try {
      const picked = await suggestKeywords({
        context: channelContext(channel, project, clip),
        scenes: view.scenes.map((s) => ({
          id: s.sceneId,
          beat: s.beat,
          start: s.outStart,
          end: s.outEnd,
        })),
        words: view.words,
        totalSec: view.totalSec,
        hookEndSec: view.plan.hook?.durationSec ?? 0,
        frequency: settings.frequency,
      });
      update((c) => withKeywords(c, picked), "AI เลือกคำเด่น");
      flash(
        picked.length ? `AI เลือกคำเด่นให้ ${picked.length} คำ` : "AI ไม่เจอคำที่เหมาะจะขึ้นจอ ลองเพิ่มเองได้",
      );
    } catch (error) {
      flash(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const keywordOf = (id: string) =>
    editableKeywords(clip, hits, view.scenes).find((k) => k.id === id);
  const defaultSound = readSoundRefOrNull(settings.sound);
  const paint = useMemo(
    () => ({
      accent: view.plan.hook?.accent ?? channel.style.brand?.color ?? "#FDE047",
      font: resolveFont(channel.style.hook?.font ?? "Kanit", undefined, 800).font,
      subtitlePosition: channel.style.subtitle?.position,
      place: settings.place,
      emoji: settings.emoji,
    }),
    [view.plan.hook, channel.style, settings.place, settings.emoji],
  );
  const sampleHit = dialog?.kind === "sample" ? hits.find((h) => h.id === dialog.id) : undefined;

  return (
    <section className="finish-panel" aria-label="คำเด่น">
      <header className="finish-panel-head">
        <h3>คำเด่น</h3>
        <Pill tone={own ? "amber" : "plain"}>{own ? "เฉพาะคลิปนี้" : "ตามช่อง"}</Pill>
      </header>
      <p className="finish-tip">
        Keyword pop-up · คำสำคัญตัวใหญ่เด้งขึ้นกลางจอตอนพูดถึง พร้อมเสียงของตัวเอง (แยกจากเสียงตอนเปลี่ยนฉาก) ·
        ไม่ขึ้นตอนข้อความเปิดคลิปยังอยู่ · ค่าเริ่มต้นตั้งที่ สไตล์ของช่อง → ภาพ & ตัวหนังสือ
      </p>
      <label className="finish-row">
        <input
          type="checkbox"
          checked={settings.enabled}
          onChange={(e) => set("enabled", e.currentTarget.checked)}
        />
        ใส่ในคลิปนี้
      </label>
      <p className="finish-tip" role="status">
        {status}
        {sfxOff ? " · ไม่มีเสียง (ปิดเสียงประกอบทั้งคลิป)" : ""}
      </p>
      {settings.enabled && (
        <>
          <div className="finish-row" role="group" aria-label="แบบ">
            <span className="finish-label">แบบ</span>
            {LOOKS.map((l) => (
              <ToggleChip
                key={l}
                pressed={settings.look === l}
                title={lookText(l).hint}
                onClick={() => set("look", l)}
              >
                {lookText(l).label}
              </ToggleChip>
            ))}
          </div>
          <div className="finish-row" role="group" aria-label="ตำแหน่ง">
            <span className="finish-label">ตำแหน่ง</span>
            {PLACES.map((p) => (
              <ToggleChip
                key={p.id}
                pressed={settings.place === p.id}
                title={`${p.hint} · เลี่ยงไม่ให้บังหน้าคนพูด`}
                onClick={() => set("place", p.id)}
              >
                {p.label}
              </ToggleChip>
            ))}
          </div>
          <div className="finish-row" role="group" aria-label="ความถี่">
            <span className="finish-label">ความถี่</span>
            {(Object.keys(FREQUENCY_LABELS) as PopupFrequency[]).map((f) => (
              <ToggleChip
                key={f}
                pressed={settings.frequency === f}
                title={`${frequencyHint(f)} · ใช้ตอนเลือกอัตโนมัติ / ให้ AI เลือก`}
                onClick={() => set("frequency", f)}
              >
                {FREQUENCY_LABELS[f]}
              </ToggleChip>
            ))}
          </div>
          <div className="finish-row" role="group" aria-label="อีโมจิ">
            <span className="finish-label">อีโมจิ</span>
            <ToggleChip pressed={settings.emoji === "off"} onClick={() => set("emoji", "off")}>
              ไม่ใส่
            </ToggleChip>
            <ToggleChip pressed={settings.emoji === "auto"} onClick={() => set("emoji", "auto")}>
              ให้ AI เลือก
            </ToggleChip>
          </div>
          <div className="finish-row">
            <span className="finish-label">เสียง</span>
            <span>{defaultSound ? soundName(defaultSound) : "ไม่มีเสียง"}</span>
            <ListenButton sound={defaultSound ?? undefined} gain={gain} />
            <Button
              size="sm"
              variant="ghost"
              onClick={() => setDialog({ kind: "sound", id: null })}
            >
              เปลี่ยนเสียง
            </Button>
            {(finish.keywordPopup as Record<string, unknown> | undefined)?.sound !== undefined && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() =>
                  set("sound", popupSettings(channel.style.keywordPopup, undefined).sound)
                }
              >
                ใช้ของช่อง
              </Button>
            )}
          </div>
          <ul className="finish-list" aria-label="คำเด่นในคลิป">
            {hits.map((hit) => {
              const emoji = shownEmoji(hit, settings.emoji);
              const sound =
                hit.sound === null ? null : (readSoundRefOrNull(hit.sound) ?? defaultSound);
              return (
                <li key={hit.id}>
                  <span className="finish-time">{clockText(hit.t)}</span>
                  <strong>{[...hit.text].slice(0, 24).join("")}</strong>
                  <select
                    aria-label={`แบบของคำ ${hit.text}`}
                    value={keywordOf(hit.id)?.look ?? ""}
                    onChange={(e) => {
                      const value = e.currentTarget.value as PopupLook | "";
                      edit(
                        (list) =>
                          list.map((k) => {
                            if (k.id !== hit.id) return k;
                            const next = { ...k };
                            if (value) next.look = value;
                            else delete next.look;
                            return next;
                          }),
                        "แบบคำเด่น",
                      );
                    }}
                  >
                    <option value="">ตามคลิป</option>
                    {LOOKS.map((l) => (
                      <option key={l} value={l}>
                        {lookText(l).label}
                      </option>
                    ))}
                  </select>
                  <Button
                    size="sm"
                    variant="ghost"
                    title={`${hit.emojiAt === "after" ? "หลังคำ" : "ก่อนคำ"}${
                      emoji && hit.emoji === undefined && hit.aiEmoji ? " · AI เลือก" : ""
                    }`}
                    onClick={() => setDialog({ kind: "emoji", id: hit.id })}
                  >
                    {emoji ?? "+ อีโมจิ"}
                  </Button>
                  <ListenButton sound={sound ?? undefined} gain={gain} />
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => setDialog({ kind: "sound", id: hit.id })}
                  >
                    {sound ? soundName(sound) : "ไม่มีเสียง"}
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => {
                      setDialog({ kind: "sample", id: hit.id });
                      if (!sfxOff && sound) listen(sound, gain).catch(() => undefined);
                    }}
                  >
                    ดูตัวอย่าง
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => edit((list) => removeKeyword(list, hit.id), "เอาคำเด่นออก")}
                  >
                    เอาออก
                  </Button>
                  <span className="finish-tip">
                    {view.sceneName(hit.sceneId)}
                    {hit.ai ? " · AI เลือก" : ""}
                    {hit.overHook ? " · ขึ้นตอนข้อความเปิดคลิปยังอยู่" : ""}
                    {hit.lost ? " · ไม่ได้ยินคำนี้ในฉากแล้ว ใช้เวลาเดิม" : ""}
                  </span>
                </li>
              );
            })}
          </ul>
          <div className="finish-row">
            <Button size="sm" onClick={() => setDialog({ kind: "add" })}>
              เพิ่มคำเด่น
            </Button>
            <Button size="sm" disabled={busy || view.words.length === 0} onClick={askAi}>
              ให้ AI เลือกคำเด่น
            </Button>
            {!automatic && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() => update((c) => withKeywords(c, undefined), "เลือกคำเด่นอัตโนมัติ")}
              >
                กลับไปเลือกอัตโนมัติ
              </Button>
            )}
            <Button
              size="sm"
              variant="ghost"
              to={channelStyleLink(channel.id, { section: "text", card: "keywordPopup" })}
            >
              ค่าของช่อง
            </Button>
          </div>
        </>
      )}
      {sampleHit && (
        <KeywordSample
          hit={sampleHit}
          paint={paint}
          ratio={ratio}
          emoji={shownEmoji(sampleHit, settings.emoji)}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.kind === "add" && (
        <AddKeywordDialog
          words={view.words}
          totalSec={view.totalSec}
          onClose={() => setDialog(null)}
          onAdd={({ text, word, t }) => {
            const scene =
              view.scenes.find((s) => t >= s.outStart && t < s.outEnd) ?? view.scenes.at(-1);
            const list = editableKeywords(clip, hits, view.scenes);
            const next = scene
              ? addKeyword(list, {
                  sceneId: scene.sceneId,
                  offsetSec: Math.round((t - scene.outStart) * 1000) / 1000,
                  text,
                  word,
                })
              : undefined;
            if (!next) {
              flash("พิมพ์คำที่จะขึ้นจอ (ไม่เกิน 24 ตัวอักษร)");
              return false;
            }
            update((c) => withKeywords(c, next), "เพิ่มคำเด่น");
            flash(`เพิ่มคำ “${next.at(-1)!.text}” แล้ว`);
            return true;
          }}
        />
      )}
      {dialog?.kind === "emoji" && keywordOf(dialog.id) && (
        <EmojiDialog
          word={keywordOf(dialog.id)!.text}
          current={keywordOf(dialog.id)!.emoji}
          after={keywordOf(dialog.id)!.emojiAt === "after"}
          canUseAi={settings.emoji === "auto" && typeof keywordOf(dialog.id)!.emoji === "string"}
          onClose={() => setDialog(null)}
          onApply={({ emoji, after }) => {
            const id = dialog.id;
            edit(
              (list) =>
                list.map((k) => {
                  if (k.id !== id) return k;
                  const next = { ...k };
                  if (emoji === undefined) delete next.emoji;
                  else next.emoji = emoji;
                  if (after) next.emojiAt = "after";
                  else delete next.emojiAt;
                  return next;
                }),
              "อีโมจิคำเด่น",
            );
          }}
        />
      )}
      {dialog?.kind === "sound" && (
        <SoundSwapDialog
          open
          title={
            dialog.id
              ? `เสียงของคำ “${keywordOf(dialog.id)?.text ?? ""}”`
              : "เสียงเริ่มต้นของคำเด่น (คลิปนี้)"
          }
          description=""
          audio={audio}
          onClose={() => setDialog(null)}
          onApply={(ref) => {
            const id = dialog.id;
            if (id) edit((list) => updateKeyword(list, id, { sound: ref }), "เสียงคำเด่น");
            else set("sound", ref);
          }}
          extra={
            <>
              {dialog.id && (
                <Button
                  variant="ghost"
                  onClick={() => {
                    const id = dialog.id!;
                    edit(
                      (list) =>
                        list.map((k) => {
                          if (k.id !== id) return k;
                          const next = { ...k };
                          delete next.sound;
                          return next;
                        }),
                      "เสียงคำเด่น",
                    );
                    setDialog(null);
                  }}
                >
                  ใช้เสียงเริ่มต้น
                </Button>
              )}
              <Button
                variant="ghost"
                onClick={() => {
                  const id = dialog.id;
                  if (id) edit((list) => updateKeyword(list, id, { sound: null }), "เสียงคำเด่น");
                  else set("sound", null);
                  setDialog(null);
                }}
              >
                ไม่ใส่เสียง
              </Button>
            </>
          }
        />
      )}
    </section>
  );
}
