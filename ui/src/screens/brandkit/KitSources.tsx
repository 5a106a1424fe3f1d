// What the kit is read from besides its files: the brand's web site and pasted text, with the
// button that reads them all into a review; and the rows that say how each added file went.
import { thBrand } from "../../i18n/thBrand";
import { Button, Pill } from "../../ui";
import type { AddRow } from "./addFiles";
import type { BusySlot } from "./FilesBlock";
import type { KitReading } from "./useBrandKit";

const P = thBrand.panel;

export function AddResults({ results, onClose }: { results: AddRow[]; onClose: () => void }) {
  return (
    <section className="bk-results" aria-label={P.add.results(results.length)}>
      <h5>{P.add.results(results.length)}</h5>
      <ul>
        {results.map((row, i) => (
          <li key={i}>
            <Pill tone={row.status === "ok" ? "green" : row.status === "partial" ? "amber" : "red"}>
              {thBrand.verdict.status[row.status]}
            </Pill>{" "}
            <strong>{row.name}</strong> {row.why}
          </li>
        ))}
      </ul>
      <Button size="sm" variant="ghost" onClick={onClose}>
        {P.add.closeResults}
      </Button>
    </section>
  );
}

export function KitSources({
  reading: r,
  busy,
  inShell,
  inUse,
}: {
  reading: KitReading;
  busy: BusySlot | null;
  inShell: boolean;
  inUse: boolean;
}) {
  const reading = busy === "extract" || busy === "web";
  const { address, pasteOpen, hasInput, progress } = r;
  return (
    <div className="bk-sources">
      <label className="field" title={P.web.tip}>
        <span>{P.web.title}</span>
        <input
          className="field__input"
          type="url"
          aria-label={P.web.address}
          placeholder={P.web.placeholder}
          value={address}
          disabled={!inShell}
          onChange={(e) => r.setAddress(e.target.value)}
        />
      </label>
      <Button
        size="sm"
        disabled={!inShell || address.trim() === "" || reading}
        onClick={() => void r.readWeb()}
      >
        {busy === "web" ? P.web.reading : P.web.read}
      </Button>
      {!inShell && <p className="muted">{P.web.appOnly}</p>}
      <div>
        <Button size="sm" variant="ghost" onClick={() => r.setPasteOpen(!pasteOpen)}>
          {pasteOpen ? P.paste.close : P.paste.open}
        </Button>
      </div>
      {pasteOpen && (
        <label className="field" title={P.paste.tip}>
          <span>{P.paste.label}</span>
          <textarea
            className="field__input"
            rows={5}
            placeholder={P.paste.placeholder}
            value={r.pasted}
            onChange={(e) => r.setPasted(e.target.value)}
          />
        </label>
      )}
      <Button
        size="sm"
        variant={inUse ? "secondary" : "primary"}
        disabled={!hasInput || reading}
        onClick={() => void r.readFiles()}
      >
        {reading && progress ? P.read.busy(progress) : inUse ? P.read.again : P.read.first}
      </Button>
      {!hasInput && <p className="muted">{P.read.needInput}</p>}
    </div>
  );
}
