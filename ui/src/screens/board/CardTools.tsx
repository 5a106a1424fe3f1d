// What the scene's card list adds to its rows: a still picture of each card as the renderer draws
// it, a card made by hand from the scene's line, and a card the AI designs for the line from the
// scenes around it.
import { Suspense, useMemo, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { errorText } from "../../bridge/errors";
import { thPicker } from "../../i18n/thPicker";
import { channelContext } from "../../lib/ai/context";
import {
  checkCardSpec,
  fallbackCardSpec,
  shortenText,
  type CardSpec,
} from "../../lib/cards/cardRecord";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { cardTheme, ratioFrame } from "../../lib/style";
import { Button } from "../../ui";
import { channelBrandFonts } from "../../lib/fonts/brandFonts";

const T = thPicker.cards;

// The renderer loads only once a scene has a card to show.
const CardPreview = lazyChunk(() =>
  import("../cards/CardPreview").then((m) => ({ default: m.CardPreview })),
);

// The first number of a line (Thai or ASCII digits, thousands commas, a decimal part, a "%").
const NUMBER = /([0-9๐-๙][0-9๐-๙,]*(?:\.[0-9๐-๙]+)?)\s*(%)?/;
const thaiDigits = (text: string) =>
  text.replace(/[๐-๙]/g, (d) => String(d.charCodeAt(0) - 0x0e50));
const UNIT_MAX = 12;

/**
 * A card made from a line without the AI: a line that states a number becomes a number card (a
 * short word right after the number as its unit, the rest of the line as its label), any other
 * line a title card; an empty line gives an empty title card.
 */
export function cardSpecFromLine(line: string, seconds: number): CardSpec {
  const text = line.trim().replace(/\s+/g, " ");
  const title = fallbackCardSpec(text, seconds);
  const match = NUMBER.exec(text);
  if (!match) return title;
  const value = Number(thaiDigits(match[1]!).replace(/,/g, ""));
  if (!Number.isFinite(value)) return title;
  const decimals = Math.min(2, (match[1]!.split(".")[1] ?? "").length);
  const before = text.slice(0, match.index).trim();
  let after = text.slice(match.index + match[0].length).trim();
  let suffix = match[2] ?? "";
  if (!suffix) {
    const word = /^\S+/.exec(after)?.[0] ?? "";
    if (word && [...word].length <= UNIT_MAX) {
      suffix = word;
      after = after.slice(word.length).trim();
    }
  }
  const label = shortenText([before, after].filter(Boolean).join(" ") || text, 60);
  const checked = checkCardSpec({
    template: "stat",
    value,
    ...(decimals > 0 ? { decimals } : {}),
    ...(suffix ? { suffix } : {}),
    label,
    durationSec: title.durationSec,
    tone: "auto",
  });
  return checked.ok ? checked.spec : title;
}

/** The still picture of a card at the clip's frame: 64 pixels wide when landscape, else 36. */
export function CardThumb(props: { spec: CardSpec; channel: Channel; ratio: Ratio }) {
  const { channel } = props;
  const theme = useMemo(
    () => cardTheme(channel.style, { channelName: channel.name }),
    [channel.style, channel.name],
  );
  const fonts = useMemo(() => channelBrandFonts(channel), [channel]);
  const frame = ratioFrame(props.ratio);
  return (
    <Suspense fallback={null}>
      <CardPreview
        spec={props.spec}
        theme={theme}
        frame={frame}
        brandFonts={fonts}
        width={frame.width > frame.height ? 64 : 36}
        still
      />
    </Suspense>
  );
}

/** Where a scene sits in the clip, as the card designer is told. */
export function scenePosition(index: number, count: number): "first" | "middle" | "last" {
  if (index <= 0) return "first";
  return index >= count - 1 ? "last" : "middle";
}

/**
 * "ให้ AI ออกแบบการ์ด": the card designer for the scene's line, with the scenes before and after
 * it. A usable design opens in the editor; an unusable answer still adds the line's title card.
 */
export function DesignCardButton(props: {
  clip: Clip;
  sceneId: string;
  line: string;
  sceneSec: number;
  channel?: Channel;
  project?: Project;
  /** A designed card's spec; `fallback` when it is the line's title card in place of a design. */
  onDesigned(spec: CardSpec, fallback: boolean): void;
}) {
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState<{ text: string; error: boolean } | null>(null);
  const line = props.line.trim();

  const design = async () => {
    setBusy(true);
    setNote(null);
    try {
      const scenes = props.clip.scenes ?? [];
      const index = scenes.findIndex((s) => s.id === props.sceneId);
      const scene = scenes[index];
      const { designCard } = await import("../../lib/aimedia/cards");
      const designed = await designCard({
        context: channelContext(props.channel ?? null, props.project ?? null, props.clip, {
          brand: true,
        }),
        line,
        beat:
          props.clip.board?.scenes.find((s) => s.id === props.sceneId)?.beat ?? scene?.kind ?? "",
        before: scenes[index - 1]?.text ?? "",
        after: scenes[index + 1]?.text ?? "",
        position: scenePosition(index, scenes.length),
        ...(props.sceneSec > 0 ? { durationSec: props.sceneSec } : {}),
      });
      props.onDesigned(designed.spec, designed.fallback);
      if (designed.fallback) setNote({ text: T.aiFallback, error: false });
    } catch (failure) {
      setNote({ text: errorText(failure, T.aiFailed), error: true });
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Button size="sm" disabled={busy || line === ""} onClick={() => void design()}>
        {busy ? T.aiWorking : T.ai}
      </Button>
      {note && (
        <p role={note.error ? "alert" : "status"} className={note.error ? "form-error" : "muted"}>
          {note.text}
        </p>
      )}
    </>
  );
}
