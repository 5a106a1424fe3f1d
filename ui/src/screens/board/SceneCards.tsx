// The graphic cards of a scene: one row per card with its template and length, removable, and a
// card made by hand from the scene's line.
import { cardTemplateText, normalizeCardSpec, type ClipCard } from "../../lib/cards/cardRecord";
import { thPicker } from "../../i18n/thPicker";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button } from "../../ui";
import { storedCards, withCardsChanged } from "../../flow/boardEdits";
import type { CardRecord } from "../../lib/project/records";
import { CardEditButton, CardEditorSeam, useCardEditor } from "../cards/seam";
import { CardThumb, cardSpecFromLine, DesignCardButton } from "./CardTools";

const T = thPicker.cards;

/** "card-" + base-36 milliseconds + "-" + four random base-36 characters. */
export function newCardId(now = Date.now(), random = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `card-${now.toString(36)}-${tail}`;
}

/** A card made by hand from a scene's line (its template picked from the text), or a title card. */
export function handMadeCard(sceneId: string, line: string, sceneSec: number): ClipCard {
  return { id: newCardId(), sceneId, offsetSec: 0, spec: cardSpecFromLine(line, sceneSec) };
}

export function SceneCards(props: {
  clip: Clip;
  sceneId: string;
  line: string;
  sceneSec: number;
  onClip(change: (c: Clip) => Clip): void;
  channel?: Channel;
  ratio?: Ratio;
  project?: Project;
  /** The screen's own heading and tip for the section. */
  heading?: string;
  tip?: string;
}) {
  const editor = useCardEditor();
  const ratio = props.ratio ?? props.clip.ratios?.[0] ?? "9:16";
  const own = storedCards(props.clip).filter((c) => c.sceneId === props.sceneId);
  const setCards = (change: (cards: CardRecord[]) => CardRecord[]) =>
    props.onClip((c) => withCardsChanged(c, change));
  return (
    <section className="sb-cards">
      <h4>{props.heading ?? T.heading}</h4>
      {props.tip && <p className="muted">{props.tip}</p>}
      {own.map((card) => {
        const spec = normalizeCardSpec(card.spec);
        return (
          <div key={card.id} className="sb-slot-row card">
            {spec && props.channel && (
              <CardThumb spec={spec} channel={props.channel} ratio={ratio} />
            )}
            <p>
              <strong>{spec ? cardTemplateText(spec.template).label : T.broken}</strong>{" "}
              {spec && <span className="muted">{T.seconds(spec.durationSec)}</span>}
              {card.fallback ? T.fallback : ""}
            </p>
            {spec && props.channel && <CardEditButton onClick={() => editor.open(card.id)} />}
            <Button
              size="sm"
              variant="ghost"
              onClick={() => setCards((cards) => cards.filter((c) => c.id !== card.id))}
            >
              {T.remove}
            </Button>
          </div>
        );
      })}
      <Button
        size="sm"
        onClick={() => {
          const card = handMadeCard(props.sceneId, props.line, props.sceneSec);
          setCards((cards) => [...cards, card]);
          if (props.channel) editor.open(card.id);
        }}
      >
        {T.add}
      </Button>{" "}
      <DesignCardButton
        clip={props.clip}
        sceneId={props.sceneId}
        line={props.line}
        sceneSec={props.sceneSec}
        {...(props.channel ? { channel: props.channel } : {})}
        {...(props.project ? { project: props.project } : {})}
        onDesigned={(spec, fallback) => {
          const card: ClipCard = {
            id: newCardId(),
            sceneId: props.sceneId,
            offsetSec: 0,
            spec,
            ...(fallback ? { fallback: true } : {}),
          };
          setCards((cards) => [...cards, card]);
          if (props.channel) editor.open(card.id);
        }}
      />
      {props.channel && (
        <CardEditorSeam
          editor={editor}
          clip={props.clip}
          channel={props.channel}
          ratio={ratio}
          line={props.line}
          onClip={props.onClip}
        />
      )}
    </section>
  );
}
