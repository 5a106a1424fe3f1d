// The owner's photo, cut out on this machine where it can be.
import { Trash2 } from "lucide-react";
import { thAnimTheme } from "../../i18n/thAnimTheme";
import { Button } from "../../ui";
import { CastPicture } from "./CastPicture";
import { Head } from "./fields";
import { setCreator } from "./rules";
import type { CastState } from "./useCast";

const T = thAnimTheme.cast;

export function CastCreator(props: { cast: CastState }) {
  const { busy, write, status, creator, pickCreator } = props.cast;
  return (
    <section className="at-part">
      <Head title={T.creator} tip={T.creatorTip} />
      <div className="at-row">
        {creator ? (
          <span className="at-tile at-tile--still">
            <CastPicture
              picture={
                creator.cutoutPath
                  ? { path: creator.cutoutPath }
                  : creator.path
                    ? { path: creator.path }
                    : { src: creator.src! }
              }
              round={!creator.cutoutPath}
            />
          </span>
        ) : null}
        {creator ? (
          <span className="muted">{creator.cutoutPath ? T.creatorCut : T.creatorRound}</span>
        ) : null}
        <Button size="sm" disabled={busy} onClick={() => void pickCreator()}>
          {T.choosePicture}
        </Button>
        {creator ? (
          <Button
            size="sm"
            variant="ghost"
            disabled={busy}
            aria-label={T.removeCreator}
            title={T.removeCreator}
            icon={<Trash2 size={14} aria-hidden="true" />}
            onClick={() => write((v) => setCreator(v.cast, undefined))}
          />
        ) : null}
      </div>
      {status ? (
        <p className="muted" role="status">
          {status}
        </p>
      ) : null}
    </section>
  );
}
