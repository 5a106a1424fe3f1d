// The fonts row: how many families come with the app and how many the library offers, what was
// downloaded, the list of every family with its licence, and the removal of the downloads.
import { useEffect, useState, useSyncExternalStore } from "react";
import { ask, errorText, openInSystemBrowser } from "../../bridge";
import { thEdit } from "../../i18n/thEdit";
import { thSettings } from "../../i18n/thSettings";
import { findFont, type FontCategory } from "../../lib/fonts/catalogue";
import type { FontLibraryIndex, LibraryFamily } from "../../lib/fonts/library";
import { clearFontLibrary, fontStore } from "../../lib/fonts/loader";
import { SHIPPED_FONTS } from "../../lib/fonts/shipped";
import { formatBytes } from "../../lib/output/settings";
import { Button, OverlayPanel } from "../../ui";
import { SettingRow, Tag } from "./parts";

const T = thSettings.fonts;
const OFL_ID = "OFL-1.1";
const OFL_TEXT = "https://openfontlicense.org/open-font-license-official-text/";

export interface FontListing {
  family: string;
  category?: FontCategory;
  origin: string;
  licence: string;
  licenceUrl?: string;
  copyright: string;
}

/** The families with the app first (with the library's facts where it has them), then the rest. */
export function fontListing(index: FontLibraryIndex): FontListing[] {
  const byName = new Map(index.families.map((f) => [f.family.toLowerCase(), f] as const));
  const licenceOf = (f?: LibraryFamily) => {
    const licence = f?.license.id ?? OFL_ID;
    return {
      licence,
      licenceUrl: f?.license.url ?? (licence === OFL_ID ? OFL_TEXT : undefined),
      copyright: f?.copyright ?? T.packageNote,
    };
  };
  const shipped = SHIPPED_FONTS.map((s) => {
    const library = byName.get(s.family.toLowerCase());
    const more = library?.weights.some((w) => !s.weights.includes(w.weight)) ?? false;
    return {
      family: s.family,
      category: library?.category ?? findFont(s.family)?.category,
      origin: more ? T.shippedMore : T.shipped,
      ...licenceOf(library),
    };
  });
  const shippedNames = new Set(SHIPPED_FONTS.map((s) => s.family.toLowerCase()));
  const onDemand = index.families
    .filter((f) => !shippedNames.has(f.family.toLowerCase()))
    .map((f) => ({ family: f.family, category: f.category, origin: T.onDemand, ...licenceOf(f) }));
  return [...shipped, ...onDemand];
}

/** The downloaded files the catalogue knows, and their size. */
export function downloadedFonts(index: FontLibraryIndex, installed: ReadonlySet<string>) {
  let bytes = 0;
  for (const family of index.families) {
    for (const weight of family.weights) if (installed.has(weight.file)) bytes += weight.bytes;
  }
  return { files: installed.size, bytes };
}

function hostOf(base: string): string {
  try {
    return new URL(base).host;
  } catch {
    return base;
  }
}

export function FontsRow() {
  const state = useSyncExternalStore(fontStore.subscribe, () => fontStore.state);
  const [open, setOpen] = useState(false);
  const [note, setNote] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    void fontStore.load();
  }, []);
  const shippedNames = new Set(SHIPPED_FONTS.map((s) => s.family.toLowerCase()));
  const libraryOnly = state.index.families.filter(
    (f) => !shippedNames.has(f.family.toLowerCase()),
  ).length;
  const downloaded = downloadedFonts(state.index, state.installed);

  const clear = async () => {
    if (!(await ask(T.clearAsk, { kind: "warning" }))) return;
    setBusy(true);
    setNote(null);
    try {
      setNote(T.cleared(formatBytes(await clearFontLibrary())));
    } catch (failure) {
      setNote(T.clearFailed(errorText(failure)));
    } finally {
      setBusy(false);
    }
  };

  return (
    <SettingRow
      title={T.title}
      tip={T.tip(SHIPPED_FONTS.length, libraryOnly, hostOf(state.index.base))}
      tags={
        downloaded.files > 0 ? (
          <Tag title={T.files(downloaded.files)}>{T.downloaded(formatBytes(downloaded.bytes))}</Tag>
        ) : null
      }
    >
      <Button size="sm" onClick={() => setOpen(true)}>
        {T.view}
      </Button>
      <Button size="sm" disabled={busy || downloaded.files === 0} onClick={() => void clear()}>
        {T.clear}
      </Button>
      {note ? (
        <span className="muted" role="status">
          {note}
        </span>
      ) : null}
      <OverlayPanel
        open={open}
        onClose={() => setOpen(false)}
        variant="modal"
        width={640}
        title={T.dialogTitle}
        footer={<Button onClick={() => setOpen(false)}>{T.close}</Button>}
      >
        <FontList index={state.index} />
      </OverlayPanel>
    </SettingRow>
  );
}

function FontList({ index }: { index: FontLibraryIndex }) {
  const listing = fontListing(index);
  return (
    <>
      <p className="muted">{T.dialogNote(listing.length)}</p>
      <ul className="set-items font-list">
        {listing.map((font) => (
          <li key={font.family} className="set-item">
            <span className="set-item__name">{font.family}</span>
            <span className="muted">
              {font.category
                ? T.row(thEdit.fonts.categories[font.category], font.origin)
                : font.origin}
            </span>
            <span className="set-item__actions">
              {font.licenceUrl ? (
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={T.licence(font.licence)}
                  onClick={() => void openInSystemBrowser(font.licenceUrl!)}
                >
                  {font.licence}
                </Button>
              ) : (
                <span>{font.licence}</span>
              )}
            </span>
            <span className="muted font-list__copyright">{font.copyright}</span>
          </li>
        ))}
      </ul>
    </>
  );
}
