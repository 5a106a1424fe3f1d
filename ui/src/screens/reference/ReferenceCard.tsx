// The reference card of the channel style page: the count of kept clips and the button that
// opens the reference dialog, whose entries live in the channel's `style.references` and whose
// chosen suggestions change the channel.
import { useState } from "react";
import { thReference as T } from "../../i18n/thReference";
import type { Channel } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { ReferenceDialog } from "./ReferenceDialog";
import { applyReferences, referencesOf, withReferences } from "./referenceRules";

export function ReferenceCard({ channel }: { channel: Channel }) {
  const { updateChannel } = useStore();
  const [open, setOpen] = useState(false);
  const references = referencesOf(channel);
  const analysed = references.filter((e) => e.analysis).length;
  const id = channel.id;
  const edit = (change: Parameters<typeof withReferences>[1]) =>
    updateChannel(id, (c) => withReferences(c, change));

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
        onAdd={(entry) => edit((list) => [...list, entry])}
        onRemove={(entryId) => edit((list) => list.filter((e) => e.id !== entryId))}
        onUpdate={(entry) => edit((list) => list.map((e) => (e.id === entry.id ? entry : e)))}
        onApply={(chosen) => updateChannel(id, (c) => applyReferences(c, chosen))}
      />
    </div>
  );
}
