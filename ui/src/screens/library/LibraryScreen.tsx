// The channel's media library: files added by dialog or drop are copied into the channel's own
// folder, shown as cards that filter, search and sort, opened in a viewer that plays, renames and
// tags them, removed, and copied to other channels.
import { FolderOpen, Plus } from "lucide-react";
import { thLibrary as T } from "../../i18n/thLibrary";
import type { Channel } from "../../lib/project/types";
import { Button, PageHeader } from "../../ui";
import { LibraryCard, LibraryFilters } from "./LibraryCards";
import { CopyDialog, RemoveDialog } from "./LibraryDialogs";
import { AddStatus, EmptyLibrary, LibraryMusic, SelectionBar } from "./LibraryParts";
import { LibraryViewer } from "./LibraryViewer";
import { libraryAudio } from "./libraryAudio";
import { LIBRARY_SORTS, type LibrarySort, sizeText } from "./libraryRules";
import { useLibrary, type LibraryState } from "./useLibrary";

/** The filters, the picked cards' bar and the cards themselves. */
function LibraryGrid({ library }: { library: LibraryState }) {
  const { entries, shown, selected, dialogs } = library;
  const { others } = dialogs;
  return (
    <>
      <LibraryFilters
        counts={library.counts}
        kind={library.kind}
        onKind={library.setKind}
        query={library.query}
        onQuery={library.setQuery}
      >
        <select
          className="field__input"
          aria-label={T.sortLabel}
          value={library.sort}
          onChange={(event) => library.setSort(event.target.value as LibrarySort)}
        >
          {LIBRARY_SORTS.map((s) => (
            <option key={s} value={s}>
              {T.sorts[s]}
            </option>
          ))}
        </select>
        <span className="muted">{T.summary(entries.length, sizeText(library.totalBytes))}</span>
      </LibraryFilters>

      <SelectionBar library={library} />

      {shown.length === 0 ? (
        <p className="muted">{T.noMatch}</p>
      ) : (
        <ul className="lib-grid" aria-label={T.title}>
          {shown.map((entry) => (
            <LibraryCard
              key={entry.id}
              entry={entry}
              selected={selected.has(entry.id)}
              selecting={selected.size > 0}
              onToggle={() => library.toggle(entry.id)}
              onOpen={() => {
                libraryAudio().stop();
                dialogs.setViewer({ id: entry.id, rename: false });
              }}
              onRename={() => dialogs.setViewer({ id: entry.id, rename: true })}
              onCopy={others.length > 0 ? () => dialogs.askCopy([entry.id]) : undefined}
              onRemove={() => dialogs.askRemove([entry.id])}
            />
          ))}
        </ul>
      )}
    </>
  );
}

export function LibraryScreen({ channel }: { channel: Channel }) {
  const library = useLibrary(channel);
  const { entries, shown, kind, adding, dialogs } = library;
  const { viewed, viewer, others } = dialogs;

  return (
    <div
      className={`screen lib-screen${adding.dragging ? " is-dragging" : ""}`}
      data-testid="library"
    >
      <PageHeader
        icon={<FolderOpen size={20} aria-hidden="true" />}
        eyebrow={T.eyebrow(channel.name)}
        title={T.title}
        actions={
          <Button
            variant="primary"
            icon={<Plus size={16} aria-hidden="true" />}
            disabled={adding.busy}
            onClick={() => void adding.pickFiles()}
          >
            {T.add}
          </Button>
        }
      />
      <AddStatus adding={adding} />

      {entries.length === 0 ? (
        <EmptyLibrary busy={adding.busy} onAdd={() => void adding.pickFiles()} />
      ) : (
        <LibraryGrid library={library} />
      )}

      {kind === "all" || kind === "audio" ? <LibraryMusic channel={channel} /> : null}

      <p className="lib-strip muted">{T.dropStrip}</p>

      {viewed ? (
        <LibraryViewer
          entry={viewed}
          list={shown}
          renaming={viewer?.rename ?? false}
          onMove={(id) => dialogs.setViewer({ id, rename: false })}
          onClose={() => dialogs.setViewer(null)}
          onChange={(patch) => library.edits.patch(channel.id, viewed.id, patch)}
          onCopy={others.length > 0 ? () => dialogs.askCopy([viewed.id]) : undefined}
          onRemove={() => dialogs.askRemove([viewed.id])}
        />
      ) : null}

      <RemoveDialog dialogs={dialogs} />
      <CopyDialog dialogs={dialogs} />
    </div>
  );
}
