// The channel's intro and outro: none, the creator's own clip, or a card the app makes from the
// brand colour and heading font, with a small preview of the card.
import { useEffect, useState } from "react";
import { errorText } from "../../bridge/errors";
import { thEdit } from "../../i18n/thEdit";
import {
  BUMPER_TEMPLATES,
  defaultBumperCard,
  type BumperCard,
  type BumperTemplate,
} from "../../lib/finish";
import { parseColor, toHex } from "../../lib/style/colors";
import { mediaInfo, posterTime, VIDEO_EXTENSIONS } from "../../lib/style/files";
import { trackLength } from "../../lib/aimedia/music";
import { Button, ToggleChip } from "../../ui";
import { pickFile, type PickedFile } from "./pickImage";
import { limitField } from "../../lib/thai/graphemes";

export const BUMPER_TEXTS = {
  title: { intro: "Intro (ต้นคลิป)", outro: "Outro (ท้ายคลิป)" },
  off: "ไม่ใส่",
  clip: "ใช้คลิปของฉัน",
  card: { intro: "ให้ AI ทำการ์ดเปิด", outro: "ให้ AI ทำ End card" },
  choose: "เลือกคลิป",
  reading: "กำลังอ่านไฟล์",
  dialog: { intro: "เลือกคลิป Intro", outro: "เลือกคลิป Outro" },
  filter: "วิดีโอ",
  badExtension: "รองรับเฉพาะไฟล์วิดีโอ .mp4 .mov .m4v .webm .mkv",
  failed: "เปิดไฟล์วิดีโอไม่ได้ ลองไฟล์อื่น",
  unknownLength: "ไม่ทราบความยาว",
  sessionOnly: " · เลือกในเบราว์เซอร์ ใช้ได้เฉพาะรอบนี้",
  change: "เปลี่ยน",
  remove: "ลบ",
  noClip: "ยังไม่ได้เลือกคลิป",
  mainText: "ข้อความหลัก",
  website: "ที่อยู่เว็บไซต์",
  subText: "ข้อความรอง",
  length: "ยาว",
  lengthTip: "การ์ดใช้สีแบรนด์และฟอนต์หัวข้อของช่องนี้ แก้สีหรือฟอนต์ได้ด้านบน",
  seconds: (n: number) => `${n} วิ`,
  previewLabel: (title: string, subtitle: string) => `ตัวอย่างการ์ด: ${title} ${subtitle}`,
} as const;
const T = BUMPER_TEXTS;

export type BumperSlot = "intro" | "outro";
export interface BumperValue {
  mode: "off" | "clip" | "card";
  clip?: { file: string; path?: string; durationSec?: number };
  card?: BumperCard;
}

interface Probed {
  durationSec?: number;
  poster?: string;
}

// What a clip's probe found lives for the page's life, per path or per browser file name.
const probed = new Map<string, Probed>();

export interface BumperDeps {
  pick?: () => Promise<PickedFile | null>;
  probe?: (path: string) => Promise<number>;
  /** A small picture of the clip at a time, as a data URL. */
  poster?: (path: string, t: number) => Promise<string | undefined>;
}

async function probeClip(path: string, deps: BumperDeps | undefined): Promise<Probed> {
  // A clip that cannot be probed is kept all the same, without its length or picture.
  if (!deps?.probe && !deps?.poster) return mediaInfo(path, "video").catch(() => ({}));
  const seconds = await (deps.probe ?? ((p) => mediaInfo(p).then((i) => i.durationSec)))(
    path,
  ).catch(() => undefined);
  const out: Probed = {};
  if (seconds && seconds > 0) out.durationSec = seconds;
  const poster = await (
    deps.poster ?? ((p: string) => mediaInfo(p, "video").then((i) => i.poster))
  )(path, posterTime(out.durationSec ?? 0)).catch(() => undefined);
  if (poster) out.poster = poster;
  return out;
}

/** The value with a new card template: that template's card, keeping the card's length. */
export function withTemplate(
  value: BumperValue,
  slot: BumperSlot,
  template: BumperTemplate,
  channelName: string,
): BumperValue {
  const card = defaultBumperCard(slot, template, channelName);
  return {
    ...value,
    mode: "card",
    card: { ...card, durationSec: value.card?.durationSec ?? card.durationSec },
  };
}

function shade(color: string, factor: number): string {
  const rgb = parseColor(color);
  if (!rgb) return color;
  return toHex({ r: rgb.r * factor, g: rgb.g * factor, b: rgb.b * factor });
}

export function EndCardPreview(props: {
  card: BumperCard;
  color: string;
  font: string;
  weight: number;
  initials: string;
  width: number;
}) {
  const { card, width } = props;
  const badge = ["subscribe", "channel-title", "topic-title"].includes(card.template);
  const small = Math.max(7, Math.round(width * 0.06));
  return (
    <div
      role="img"
      aria-label={T.previewLabel(card.title, card.subtitle)}
      style={{
        width,
        aspectRatio: "9 / 16",
        background: `linear-gradient(165deg, ${props.color}, ${shade(props.color, 0.55)})`,
        fontFamily: props.font,
        color: "#fff",
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: 4,
        borderRadius: 8,
        textAlign: "center",
        padding: 6,
        boxSizing: "border-box",
      }}
    >
      {badge && (
        <div
          style={{
            width: width * 0.26,
            height: width * 0.26,
            borderRadius: "50%",
            background: "#fff",
            color: props.color,
            display: "flex",
            alignItems: "center",
            justifyContent: "center",
            fontSize: small,
            fontWeight: 700,
          }}
        >
          {props.initials}
        </div>
      )}
      <div style={{ fontSize: Math.max(9, width * 0.088), fontWeight: props.weight }}>
        {card.title}
      </div>
      {card.template === "subscribe" && (
        <span
          style={{
            fontSize: small,
            background: "#fff",
            color: props.color,
            borderRadius: 99,
            padding: "1px 6px",
          }}
        >
          {thEdit.finish.follow}
        </span>
      )}
      {card.template === "website" ? (
        <span style={{ fontSize: small }}>🌐 {card.subtitle || thEdit.finish.website}</span>
      ) : card.template === "next-clip" ? (
        <span style={{ fontSize: small }}>{thEdit.finish.nextClip}</span>
      ) : (
        card.subtitle && <span style={{ fontSize: small }}>{card.subtitle}</span>
      )}
    </div>
  );
}

export function BumperControl(props: {
  slot: BumperSlot;
  value: BumperValue;
  onChange: (value: BumperValue) => void;
  channelName: string;
  initials: string;
  color: string;
  font: string;
  weight: number;
  onError: (text: string) => void;
  deps?: BumperDeps;
}) {
  const { slot, value } = props;
  const [reading, setReading] = useState(false);
  const clipKey = value.clip ? (value.clip.path ?? `session:${value.clip.file}`) : "";
  const [poster, setPoster] = useState<string | undefined>(() => probed.get(clipKey)?.poster);

  // A stored clip's picture comes back the first time the page shows it.
  useEffect(() => {
    const path = value.clip?.path;
    const known = probed.get(clipKey);
    setPoster(known?.poster);
    if (!path || known) return;
    let live = true;
    void probeClip(path, props.deps).then((found) => {
      probed.set(clipKey, found);
      if (live) setPoster(found.poster);
    });
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [clipKey]);
  const templates = BUMPER_TEMPLATES.filter((t) => t.slot === slot);

  const setMode = (mode: BumperValue["mode"]) => {
    if (mode === "card") {
      props.onChange({
        ...value,
        mode,
        card: value.card ?? defaultBumperCard(slot, undefined, props.channelName),
      });
    } else props.onChange({ ...value, mode });
  };

  const chooseClip = async () => {
    setReading(true);
    try {
      const picked = await (
        props.deps?.pick ??
        (() =>
          pickFile(
            T.dialog[slot],
            { name: T.filter, extensions: VIDEO_EXTENSIONS },
            T.badExtension,
          ))
      )();
      if (!picked) return;
      const key = picked.path ?? `session:${picked.file}`;
      if (!probed.has(key) && picked.path)
        probed.set(key, await probeClip(picked.path, props.deps));
      const durationSec = probed.get(key)?.durationSec;
      props.onChange({
        ...value,
        mode: "clip",
        clip: {
          file: picked.file,
          ...(picked.path ? { path: picked.path } : {}),
          ...(durationSec ? { durationSec } : {}),
        },
      });
    } catch (failure) {
      props.onError(errorText(failure, T.failed));
    } finally {
      setReading(false);
    }
  };

  const card = value.card;
  return (
    <section className="st-bumper" aria-label={T.title[slot]}>
      <h5>{T.title[slot]}</h5>
      <div role="group">
        <ToggleChip pressed={value.mode === "off"} onClick={() => setMode("off")}>
          {T.off}
        </ToggleChip>
        <ToggleChip pressed={value.mode === "clip"} onClick={() => setMode("clip")}>
          {T.clip}
        </ToggleChip>
        <ToggleChip pressed={value.mode === "card"} onClick={() => setMode("card")}>
          {T.card[slot]}
        </ToggleChip>
      </div>
      {value.mode === "clip" && (
        <div>
          {value.clip ? (
            <p>
              {poster && <img src={poster} alt="" width={40} className="st-bumper__poster" />}{" "}
              {value.clip.file} ·{" "}
              {value.clip.durationSec ? trackLength(value.clip.durationSec) : T.unknownLength}
              {value.clip.path ? "" : T.sessionOnly}{" "}
              <Button size="sm" disabled={reading} onClick={() => void chooseClip()}>
                {reading ? T.reading : T.change}
              </Button>{" "}
              <Button size="sm" variant="ghost" onClick={() => props.onChange({ mode: "clip" })}>
                {T.remove}
              </Button>
            </p>
          ) : (
            <p>
              <span className="muted">{T.noClip}</span>{" "}
              <Button size="sm" disabled={reading} onClick={() => void chooseClip()}>
                {reading ? T.reading : T.choose}
              </Button>
            </p>
          )}
        </div>
      )}
      {value.mode === "card" && card && (
        <div className="st-bumper__card">
          <div role="radiogroup">
            {templates.map((t) => (
              <label key={t.id} className="switch">
                <input
                  type="radio"
                  name={`bumper-${slot}`}
                  checked={card.template === t.id}
                  onChange={() =>
                    props.onChange(withTemplate(value, slot, t.id, props.channelName))
                  }
                />{" "}
                {thEdit.finish.bumpers[t.id].label}
              </label>
            ))}
          </div>
          <label>
            {T.mainText}{" "}
            <input
              className="field__input"
              value={card.title}
              onChange={(e) =>
                props.onChange({
                  ...value,
                  card: { ...card, title: limitField(card.title, e.target, 60) },
                })
              }
            />
          </label>
          <label>
            {card.template === "website" ? T.website : T.subText}{" "}
            <input
              className="field__input"
              value={card.subtitle}
              onChange={(e) =>
                props.onChange({
                  ...value,
                  card: { ...card, subtitle: limitField(card.subtitle, e.target, 60) },
                })
              }
            />
          </label>
          <div role="group" aria-label={T.length} title={T.lengthTip}>
            {T.length}{" "}
            {[2, 3, 4].map((n) => (
              <ToggleChip
                key={n}
                pressed={card.durationSec === n}
                onClick={() => props.onChange({ ...value, card: { ...card, durationSec: n } })}
              >
                {T.seconds(n)}
              </ToggleChip>
            ))}
          </div>
          <EndCardPreview
            card={card}
            color={props.color}
            font={props.font}
            weight={props.weight}
            initials={props.initials}
            width={120}
          />
        </div>
      )}
    </section>
  );
}
