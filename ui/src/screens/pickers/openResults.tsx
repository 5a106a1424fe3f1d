// What the two open-licence searches (music and free sounds) share of a result: adding it with its
// row's own error and the notice of what was added, the search's status line, the result's licence
// line and page button, and the footer that credits the catalogue.
import { useState } from "react";
import type { MusicResult } from "../../bridge/music";
import { errorText, type PageError } from "../../bridge/errors";
import { openInSystemBrowser } from "../../bridge/opener";
import { Button } from "../../ui";
import { LicenceTag } from "./parts";

const CATALOGUE_URL = "https://openverse.org";

/**
 * Adding one result at a time: the one being added, each row's error, and the last notice (what
 * `add` answers once the result is in).
 */
export function useResultAdd(add: (r: MusicResult) => Promise<string>) {
  const [adding, setAdding] = useState<string | null>(null);
  const [rowErrors, setRowErrors] = useState<Record<string, string>>({});
  const [notice, setNotice] = useState<string | null>(null);
  const addResult = async (r: MusicResult) => {
    setAdding(r.id);
    setNotice(null);
    setRowErrors(({ [r.id]: _gone, ...rest }) => rest);
    try {
      setNotice(await add(r));
    } catch (failure) {
      setRowErrors((e) => ({ ...e, [r.id]: errorText(failure) }));
    } finally {
      setAdding(null);
    }
  };
  return { adding, rowErrors, notice, add: addResult };
}

/** The search's error, the notice of the last add, and the searching or nothing-found line. */
export function SearchStatus(props: {
  error: PageError | null;
  notice: string | null;
  searching: boolean;
  page: number;
  /** The trimmed query: an empty search found nothing only once asked. */
  query: string;
  found: number;
  texts: { searching: string; none: string };
}) {
  const { error } = props;
  return (
    <>
      {error && (
        <p role="alert" className="form-error">
          {error.message}
          {error.hint ? ` · ${error.hint}` : ""}
        </p>
      )}
      {props.notice && <p role="status">{props.notice}</p>}
      {props.searching && props.page <= 1 ? (
        <p className="muted" role="status">
          {props.texts.searching}
        </p>
      ) : !error && props.query && props.found === 0 && !props.searching ? (
        <p className="muted">{props.texts.none}</p>
      ) : null}
    </>
  );
}

/** A result's licence tag with what the licence asks of the creator. */
export function ResultLicence({ r, text }: { r: MusicResult; text: string }) {
  return (
    <div className="pk-row__licence">
      <LicenceTag label={r.licenseLabel} url={r.licenseUrl} shareAlike={r.shareAlike} />{" "}
      <span className="muted">{text}</span>
    </div>
  );
}

/** The result's own page, in the system browser; none without one. */
export function ResultPage({ r, label }: { r: MusicResult; label: string }) {
  if (!r.landingUrl) return null;
  return (
    <Button size="sm" variant="ghost" onClick={() => void openInSystemBrowser(r.landingUrl)}>
      {label}
    </Button>
  );
}

export function CatalogueFooter({ link, text }: { link: string; text: string }) {
  return (
    <p className="muted pk-footer">
      <a
        href={CATALOGUE_URL}
        onClick={(e) => {
          e.preventDefault();
          void openInSystemBrowser(CATALOGUE_URL);
        }}
      >
        {link}
      </a>{" "}
      {text}
    </p>
  );
}
