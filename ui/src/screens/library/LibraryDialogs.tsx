// The library's two confirmations: removing entries, and copying them to another channel.
import { thLibrary as T } from "../../i18n/thLibrary";
import { Button, OverlayPanel } from "../../ui";
import type { LibraryDialogs } from "./useLibrary";

export function FailureList({ lines }: { lines: readonly string[] }) {
  if (lines.length === 0) return null;
  return (
    <ul className="lib-failures" role="alert">
      {lines.map((line, i) => (
        <li key={i}>{line}</li>
      ))}
    </ul>
  );
}

export function RemoveDialog({ dialogs }: { dialogs: LibraryDialogs }) {
  const { removing, setRemoving } = dialogs;
  return (
    <OverlayPanel
      open={removing !== null}
      variant="modal"
      width={460}
      title={T.removeDialog.title}
      onClose={() => !removing?.busy && setRemoving(null)}
      footer={
        <>
          <Button disabled={removing?.busy} onClick={() => setRemoving(null)}>
            {T.cancel}
          </Button>
          <Button
            variant="danger"
            disabled={removing?.busy || removing?.ids.length === 0}
            onClick={() => void dialogs.confirmRemove()}
          >
            {removing?.busy ? T.removeDialog.busy : T.removeDialog.confirm}
          </Button>
        </>
      }
    >
      {removing ? (
        <>
          <p>{T.removeDialog.line(dialogs.names(removing.ids))}</p>
          <FailureList lines={removing.failures} />
        </>
      ) : null}
    </OverlayPanel>
  );
}

export function CopyDialog({ dialogs }: { dialogs: LibraryDialogs }) {
  const { copying, setCopying, others } = dialogs;
  return (
    <OverlayPanel
      open={copying !== null}
      variant="modal"
      width={460}
      title={copying ? T.copyDialog.title(dialogs.names(copying.ids)) : ""}
      onClose={() => !copying?.busy && setCopying(null)}
      footer={
        copying?.done || (copying && copying.failures.length > 0 && !copying.busy) ? (
          <Button onClick={() => setCopying(null)}>{T.close}</Button>
        ) : (
          <>
            <Button disabled={copying?.busy} onClick={() => setCopying(null)}>
              {T.cancel}
            </Button>
            <Button
              variant="primary"
              disabled={copying?.busy || !copying?.target}
              onClick={() => void dialogs.confirmCopy()}
            >
              {copying?.busy ? T.copyDialog.busy : T.copyDialog.confirm}
            </Button>
          </>
        )
      }
    >
      {copying ? (
        <>
          {others.length === 0 ? (
            <p className="muted">{T.copyDialog.noOther}</p>
          ) : (
            <label className="field">
              <span className="field__label">{T.copyDialog.target}</span>
              <select
                className="field__input"
                value={copying.target}
                disabled={copying.busy}
                onChange={(event) => setCopying({ ...copying, target: event.target.value })}
              >
                {others.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.name}
                  </option>
                ))}
              </select>
            </label>
          )}
          {copying.done ? <p role="status">{copying.done}</p> : null}
          <FailureList lines={copying.failures} />
        </>
      ) : null}
    </OverlayPanel>
  );
}
