// The settings' trash: how much the old-style deleted projects and the files left over from
// deletions take, and emptying it for good. Projects in use are always kept, and so is a folder
// the clean-up will not remove (one holding files that are not the app's): it is named with why,
// never counted, and that folder itself can be opened.
import { useEffect, useState } from "react";
import { errorText } from "../../bridge";
import { formatBytes } from "../../app/notices";
import { thManage } from "../../i18n/thManage";
import { useStore, type TrashInfo } from "../../store";
import { Button } from "../../ui/Button";
import { OverlayPanel } from "../../ui/OverlayPanel";
import { SettingRow } from "../settings/parts";
import "./manage.css";

const T = thManage.trash;

export function TrashRow() {
  const { persist, trashInfo, emptyTrash, openKeptFolder } = useStore();
  const loading = persist.status === "loading";
  const [info, setInfo] = useState<TrashInfo | null>(null);
  const [asking, setAsking] = useState(false);
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<{ text: string; bad: boolean } | null>(null);

  useEffect(() => {
    if (loading) return;
    let live = true;
    trashInfo().then(
      (read) => live && setInfo(read),
      () => live && setInfo(null),
    );
    return () => {
      live = false;
    };
    // Read once the documents are there; emptying reads again below.
  }, [loading, trashInfo]);

  if (!info) return null;
  const empty = info.entries === 0 && info.bytes === 0;
  const kept = info.kept ?? [];
  const openFolder = (path: string) =>
    void openKeptFolder(path).catch((failure: unknown) =>
      setResult({ text: errorText(failure, T.openFailed), bad: true }),
    );
  const keptList =
    kept.length > 0 ? (
      <div className="trash-kept">
        <p>{T.kept(kept.length)}</p>
        <ul>
          {kept.map((folder) => {
            const name = folder.path.split(/[\\/]/).filter(Boolean).pop() ?? folder.path;
            return (
              <li key={folder.path} title={folder.path}>
                {T.keptRow(name, folder.reason)}{" "}
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={T.openKept(name)}
                  onClick={() => openFolder(folder.path)}
                >
                  {T.openFolder}
                </Button>
              </li>
            );
          })}
        </ul>
        <p className="muted">{T.keptNote}</p>
      </div>
    ) : null;

  const confirm = async () => {
    setRunning(true);
    setResult(null);
    try {
      const done = await emptyTrash();
      const head = done.freedBytes > 0 ? T.freed(formatBytes(done.freedBytes)) : T.done;
      const left = done.leftovers.length;
      setResult({ text: left > 0 ? `${head} ${T.leftovers(left)}` : head, bad: false });
      setInfo(done);
      const after = await trashInfo().catch(() => null);
      if (after) setInfo(after);
    } catch (failure) {
      setResult({ text: errorText(failure), bad: true });
    } finally {
      setRunning(false);
      setAsking(false);
    }
  };

  return (
    <SettingRow title={T.title} tip={T.tip}>
      <span>{empty ? T.empty : T.summary(formatBytes(info.bytes), info.entries)}</span>
      <Button size="sm" disabled={empty || running} onClick={() => setAsking(true)}>
        {running ? T.running : T.emptyButton}
      </Button>
      {result ? (
        <p className={result.bad ? "form-error" : "muted"} role={result.bad ? "alert" : "status"}>
          {result.text}
        </p>
      ) : null}
      {keptList}
      {asking ? (
        <OverlayPanel
          open
          variant="modal"
          width={420}
          title={T.confirmTitle}
          onClose={() => !running && setAsking(false)}
          footer={
            <div className="manage-actions">
              <Button disabled={running} onClick={() => setAsking(false)}>
                {T.cancel}
              </Button>
              <Button variant="danger" disabled={running} onClick={() => void confirm()}>
                {running ? T.running : T.confirm}
              </Button>
            </div>
          }
        >
          <p>{T.confirmBody(formatBytes(info.bytes))}</p>
          <p className="manage-danger">{T.permanent}</p>
          <p className="muted">{T.untouched}</p>
          {kept.length > 0 ? <p>{T.kept(kept.length)}</p> : null}
        </OverlayPanel>
      ) : null}
    </SettingRow>
  );
}
