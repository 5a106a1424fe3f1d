// The footage step's "from the library" dialog: the channel library's cards in pick mode, with
// the kind filter and the search; the chosen files go to the project's import.
import { useMemo, useState } from "react";
import { thLibrary as T } from "../../i18n/thLibrary";
import type { Channel } from "../../lib/project/types";
import { Button, OverlayPanel } from "../../ui";
import { LibraryCard, LibraryFilters, useLibraryUpkeep } from "./LibraryCards";
import { libraryAudio } from "./libraryAudio";
import { kindCounts, type KindFilter, libraryOf, visibleEntries } from "./libraryRules";
import { useLibraryEdits } from "./useLibraryEdits";

export interface LibraryPickDialogProps {
  channel: Channel;
  onClose: () => void;
  /** The chosen files' paths, in the order shown. */
  onAdd: (paths: string[]) => void;
}

export default function LibraryPickDialog({ channel, onClose, onAdd }: LibraryPickDialogProps) {
  const edits = useLibraryEdits();
  const entries = useMemo(() => libraryOf(channel), [channel]);
  const [kind, setKind] = useState<KindFilter>("all");
  const [query, setQuery] = useState("");
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  useLibraryUpkeep(channel, edits);

  const shown = visibleEntries(entries, kind, query, "new");
  const counts = kindCounts(entries);
  const chosen = shown.filter((e) => picked.has(e.id));
  const close = () => {
    libraryAudio().stop();
    onClose();
  };
  const toggle = (id: string) =>
    setPicked((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return (
    <OverlayPanel
      open
      variant="modal"
      width={980}
      title={T.pick.title}
      onClose={close}
      footer={
        <>
          <span className="muted lib-pick__count">
            {chosen.length > 0 ? T.pick.chosen(chosen.length) : T.pick.hint}
          </span>
          <Button onClick={close}>{T.cancel}</Button>
          <Button
            variant="primary"
            disabled={chosen.length === 0}
            onClick={() => {
              libraryAudio().stop();
              onAdd(chosen.map((e) => e.path));
            }}
          >
            {T.pick.add(chosen.length)}
          </Button>
        </>
      }
    >
      {entries.length === 0 ? (
        <p className="muted">{T.pick.empty}</p>
      ) : (
        <>
          <LibraryFilters
            counts={counts}
            kind={kind}
            onKind={setKind}
            query={query}
            onQuery={setQuery}
          />
          {shown.length === 0 ? (
            <p className="muted">{T.noMatch}</p>
          ) : (
            <ul className="lib-grid" aria-label={T.pick.title}>
              {shown.map((entry) => (
                <LibraryCard
                  key={entry.id}
                  entry={entry}
                  pickOnly
                  selected={picked.has(entry.id)}
                  selecting
                  onToggle={() => toggle(entry.id)}
                />
              ))}
            </ul>
          )}
        </>
      )}
    </OverlayPanel>
  );
}
