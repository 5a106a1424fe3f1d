// Where the storyboard's card list opens the card editor: which card is open, its "แก้" button,
// and the dialog itself, loaded only when a card is opened.
import { Suspense, useCallback, useMemo, useState } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { normalizeCardSpec, type CardSpec } from "../../lib/cards/cardRecord";
import type { Channel, Clip, Ratio } from "../../lib/project/types";
import { thCover } from "../../i18n/thCover";
import { Button } from "../../ui";

const CardDialog = lazyChunk(() => import("./CardDialog"));

export interface CardEditorHandle {
  openId: string | null;
  open(id: string): void;
  close(): void;
}

export function useCardEditor(): CardEditorHandle {
  const [openId, setOpenId] = useState<string | null>(null);
  const open = useCallback((id: string) => setOpenId(id), []);
  const close = useCallback(() => setOpenId(null), []);
  return useMemo(() => ({ openId, open, close }), [openId, open, close]);
}

export function CardEditButton(props: { onClick: () => void }) {
  return (
    <Button size="sm" variant="ghost" onClick={props.onClick}>
      {thCover.cardEditor.edit}
    </Button>
  );
}

/** The clip with one card's spec replaced; a card edited by hand is no longer a fallback. */
export function withCardSpec(clip: Clip, id: string, spec: CardSpec): Clip {
  return {
    ...clip,
    cards: (clip.cards ?? []).map((c) => {
      if (c.id !== id) return c;
      const { fallback: _gone, ...rest } = c;
      return { ...rest, spec };
    }),
  };
}

export function CardEditorSeam(props: {
  editor: CardEditorHandle;
  clip: Clip;
  channel: Channel;
  ratio: Ratio;
  line: string;
  onClip(change: (c: Clip) => Clip): void;
}) {
  const { editor, clip } = props;
  const card = editor.openId ? clip.cards?.find((c) => c.id === editor.openId) : undefined;
  const spec = useMemo(() => (card ? normalizeCardSpec(card.spec) : undefined), [card]);
  if (!editor.openId || !spec) return null;
  const id = editor.openId;
  return (
    <Suspense fallback={null}>
      <CardDialog
        key={id}
        spec={spec}
        channel={props.channel}
        ratio={props.ratio}
        line={props.line}
        onSpec={(next) => props.onClip((c) => withCardSpec(c, id, next))}
        onClose={editor.close}
      />
    </Suspense>
  );
}
