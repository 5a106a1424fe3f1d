// The library screen's sections: adding files (the page's file input, progress and failures),
// the bar of picked cards, the channel's own music, and the empty library's introduction.
import { channelStyleLink } from "../../app/channelStyleIndex";
import { thLibrary as T } from "../../i18n/thLibrary";
import { channelAudio } from "../../lib/finish/plan";
import type { Channel } from "../../lib/project/types";
import { Button } from "../../ui";
import { ALL_EXTENSIONS } from "./libraryRules";
import type { LibraryAdding, LibraryState } from "./useLibrary";

export function AddStatus({ adding }: { adding: LibraryAdding }) {
  const { progress, addFailures } = adding;
  return (
    <>
      <input
        ref={adding.fileRef}
        type="file"
        multiple
        hidden
        aria-label={T.addDialog}
        accept={ALL_EXTENSIONS.map((ext) => `.${ext}`).join(",")}
        onChange={(event) => {
          const files = [...(event.target.files ?? [])].map((file) => file.name);
          event.target.value = "";
          void adding.addPaths(files);
        }}
      />
      {progress ? (
        <p className="lib-progress" role="status">
          {progress}
        </p>
      ) : null}
      {addFailures.length > 0 ? (
        <div className="lib-failures" role="alert">
          <strong>{T.addFailures(addFailures.length)}</strong>
          <ul>
            {addFailures.map((line, i) => (
              <li key={i}>{line}</li>
            ))}
          </ul>
          <Button size="sm" onClick={adding.clearFailures}>
            {T.close}
          </Button>
        </div>
      ) : null}
    </>
  );
}

export function SelectionBar({ library }: { library: LibraryState }) {
  const { selected, shown, allShownSelected, setPicked, dialogs } = library;
  if (selected.size === 0) return null;
  return (
    <div className="lib-selection" role="toolbar" aria-label={T.selection.count(selected.size)}>
      <strong>{T.selection.count(selected.size)}</strong>
      <Button
        size="sm"
        variant="ghost"
        onClick={() => setPicked(allShownSelected ? new Set() : new Set(shown.map((e) => e.id)))}
      >
        {allShownSelected ? T.selection.none : T.selection.all(shown.length)}
      </Button>
      {dialogs.others.length > 0 ? (
        <Button size="sm" onClick={() => dialogs.askCopy([...selected])}>
          {T.selection.copy}
        </Button>
      ) : null}
      <Button size="sm" variant="danger" onClick={() => dialogs.askRemove([...selected])}>
        {T.selection.remove}
      </Button>
      <Button size="sm" variant="ghost" onClick={() => setPicked(new Set())}>
        {T.selection.clear}
      </Button>
    </div>
  );
}

/** The channel's own music tracks, kept by the sound settings rather than the library. */
export function LibraryMusic({ channel }: { channel: Channel }) {
  const music = channelAudio(channel).customTracks;
  if (music.length === 0) return null;
  return (
    <section className="lib-music">
      <h2>{T.music.title}</h2>
      <p className="muted">{T.music.where}</p>
      <ul>
        {music.map((track) => {
          const credit = track.credit as { licenseLabel?: unknown } | undefined;
          const licence =
            typeof credit?.licenseLabel === "string" && credit.licenseLabel
              ? credit.licenseLabel
              : T.music.yours;
          return (
            <li key={track.id}>
              {track.file ?? track.id} <span className="muted">· {licence}</span>
            </li>
          );
        })}
      </ul>
      <Button size="sm" to={channelStyleLink(channel.id, { section: "sound" })}>
        {T.music.manage}
      </Button>
    </section>
  );
}

export function EmptyLibrary({ busy, onAdd }: { busy: boolean; onAdd: () => void }) {
  const E = T.empty;
  return (
    <section className="lib-empty">
      <h2>{E.title}</h2>
      <p>{E.line}</p>
      <div className="lib-empty__add">
        <Button variant="primary" disabled={busy} onClick={onAdd}>
          {E.first}
        </Button>
        <span className="muted">{E.orDrop}</span>
      </div>
      <ul className="lib-empty__kinds">
        {E.kinds.map(([title, line]) => (
          <li key={title}>
            <strong>{title}</strong>
            <span className="muted">{line}</span>
          </li>
        ))}
      </ul>
      <ol className="lib-empty__steps">
        {E.steps.map((step) => (
          <li key={step}>{step}</li>
        ))}
      </ol>
      <p className="muted">{E.foot}</p>
    </section>
  );
}
