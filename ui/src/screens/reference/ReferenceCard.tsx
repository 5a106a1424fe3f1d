// The reference card of the channel style page: the count of kept clips and the button that
// opens the reference dialog, whose entries live in the channel's `style.references` and whose
// chosen suggestions change the channel.
import { useState } from "react";
import { thReference as T } from "../../i18n/thReference";
import type { Channel } from "../../lib/project/types";
import { Button } from "../../ui";
import { ReferenceDialog } from "./ReferenceDialog";
import { referencesOf } from "./referenceRules";
import { useReferenceEdits } from "./useReferenceEdits";

export function ReferenceCard({ channel }: { channel: Channel }) {
  const edits = useReferenceEdits(channel.id);
  const [open, setOpen] = useState(false);
  const references = referencesOf(channel);
  const analysed = references.filter((e) => e.analysis).length;

  return (
    <div className="ref-card">
      <Button onClick={() => setOpen(true)}>{T.card.button}</Button>
      <span className="muted">
        {references.length > 0 ? T.card.count(references.length, analysed) : T.card.none}
      </span>
      <ReferenceDialog
        open={open}
        onClose={() => setOpen(false)}
        channel={channel}
        references={Array.isArray(channel.style.references) ? channel.style.references : []}
        onAdd={edits.add}
        onRemove={edits.remove}
        onUpdate={edits.update}
        onApply={edits.apply}
      />
    </div>
  );
}
