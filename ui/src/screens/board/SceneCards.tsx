// The graphic cards of a scene: one row per card with its template and length, removable, and a
// card made by hand from the scene's line.
import {
  cardTemplateText,
  fallbackCardSpec,
  normalizeCardSpec,
  type ClipCard,
} from "../../lib/cards/cardRecord";
import { useEffect, useRef, useState } from "react";
import { errorText } from "../../bridge/errors";
import { thPicker } from "../../i18n/thPicker";
import { designCard } from "../../lib/aimedia/cards";
import { isCancelled } from "../../lib/errors/display";
import type { Channel, Clip, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { CardEditButton, CardEditorSeam, useCardEditor } from "../cards/seam";

const T = thPicker.cards;

/** "card-" + base-36 milliseconds + "-" + four random base-36 characters. */
export function newCardId(now = Date.now(), random = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `card-${now.toString(36)}-${tail}`;
}

/** The scene around the line, for the AI's card design. */
export interface CardAiContext {
  context: string;
  beat: string;
  before?: string;
  after?: string;
  position: "first" | "middle" | "last";
}

type StoredCard = Partial<ClipCard> & { id?: unknown; sceneId?: unknown; spec?: unknown };

const storedCards = (clip: Clip): StoredCard[] =>
  Array.isArray(clip.cards) ? (clip.cards as StoredCard[]) : [];

/** A card made by hand from a scene's line: a title card of the line, or an empty title card. */
export function handMadeCard(sceneId: string, line: string, sceneSec: number): ClipCard {
  return { id: newCardId(), sceneId, offsetSec: 0, spec: fallbackCardSpec(line.trim(), sceneSec) };
}

export function SceneCards(props: {
  clip: Clip;
  sceneId: string;
  line: string;
  sceneSec: number;
  onClip(change: (c: Clip) => Clip): void;
  channel?: Channel;
  ratio?: Ratio;
  /** The screen's own heading and tip for the section. */
  heading?: string;
  tip?: string;
  /** What the AI designer reads besides the line; without it there is no AI design. */
  ai?: CardAiContext;
}) {
  const editor = useCardEditor();
  const [designing, setDesigning] = useState(false);
  const [note, setNote] = useState<{ text: string; failed: boolean } | null>(null);
  const abort = useRef<AbortController | null>(null);
  useEffect(() => () => abort.current?.abort(), []);
  const design = async (ai: CardAiContext) => {
    const line = props.line.trim();
    if (!line || designing) return;
    const controller = new AbortController();
    abort.current = controller;
    setDesigning(true);
    setNote(null);
    try {
      const designed = await designCard(
        {
          context: ai.context,
          line,
          beat: ai.beat,
          position: ai.position,
          ...(ai.before ? { before: ai.before } : {}),
          ...(ai.after ? { after: ai.after } : {}),
          ...(props.sceneSec > 0 ? { durationSec: props.sceneSec } : {}),
        },
        { signal: controller.signal },
      );
      if (controller.signal.aborted) return;
      const card: ClipCard = {
        id: newCardId(),
        sceneId: props.sceneId,
        offsetSec: 0,
        spec: designed.spec,
        ...(designed.fallback ? { fallback: true } : {}),
      };
      setCards((cards) => [...cards, card]);
      if (designed.fallback) setNote({ text: T.aiFallback, failed: false });
      if (props.channel) editor.open(card.id);
    } catch (error) {
      if (!controller.signal.aborted && !isCancelled(error))
        setNote({ text: errorText(error, T.aiFailed), failed: true });
    } finally {
      if (abort.current === controller) abort.current = null;
      setDesigning(false);
    }
  };
  const own = storedCards(props.clip).filter((c) => c.sceneId === props.sceneId);
  const setCards = (change: (cards: StoredCard[]) => StoredCard[]) =>
    props.onClip((c) => ({ ...c, cards: change(storedCards(c)) }));
  return (
    <section className="sb-cards">
      <h4 title={props.tip}>{props.heading ?? T.heading}</h4>
      {props.tip && <p className="muted">{props.tip}</p>}
      {own.map((card, i) => {
        const spec = normalizeCardSpec(card.spec);
        return (
          <div key={typeof card.id === "string" ? card.id : i} className="sb-slot-row card">
            <p>
              <strong>{spec ? cardTemplateText(spec.template).label : T.broken}</strong>{" "}
              {spec && <span className="muted">{T.seconds(spec.durationSec)}</span>}
              {card.fallback ? T.fallback : ""}
            </p>
            {spec && props.channel && typeof card.id === "string" && (
              <CardEditButton onClick={() => editor.open(card.id as string)} />
            )}
            <Button
              size="sm"
              variant="ghost"
              onClick={() =>
                setCards((cards) =>
                  cards.filter((c) =>
                    typeof card.id === "string" ? c.id !== card.id : c !== card,
                  ),
                )
              }
            >
              {T.remove}
            </Button>
          </div>
        );
      })}
      {props.ai && (
        <Button
          size="sm"
          disabled={designing || props.line.trim() === ""}
          onClick={() => void design(props.ai!)}
        >
          {designing ? T.aiDesigning : T.aiDesign}
        </Button>
      )}
      {note && (
        <p className={note.failed ? "form-error" : "muted"} role={note.failed ? "alert" : "status"}>
          {note.text}
        </p>
      )}
      <Button
        size="sm"
        onClick={() => {
          const card = handMadeCard(props.sceneId, props.line, props.sceneSec);
          setCards((cards) => [...cards, card]);
          if (props.channel) editor.open(card.id);
        }}
      >
        {T.add}
      </Button>
      {props.channel && (
        <CardEditorSeam
          editor={editor}
          clip={props.clip}
          channel={props.channel}
          ratio={props.ratio ?? props.clip.ratios?.[0] ?? "9:16"}
          line={props.line}
          onClip={props.onClip}
        />
      )}
    </section>
  );
}
