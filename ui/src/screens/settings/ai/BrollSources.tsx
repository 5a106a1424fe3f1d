// The stock catalogues the b-roll search may ask: one switch each (a page preference), what the
// catalogue offers and needs, its site, and the key of a catalogue that needs the user's own.
import { useState } from "react";
import { openInSystemBrowser, type AiStatus } from "../../../bridge";
import { thAiSource } from "../../../i18n/thAiSource";
import {
  setStockSourceEnabled,
  stockSearchSources,
  stockSourceEnabled,
  type StockSearchSource,
} from "../../../lib/visuals/stockSources";
import { Button } from "../../../ui";
import { SettingRow, Switch } from "../parts";
import { KeyGuide } from "./KeyGuide";
import { KeyRow } from "./KeyRow";
import "./aiSource.css";

const T = thAiSource.broll;

export function BrollSources({
  status,
  rorovKeys,
  onChanged,
}: {
  status: Pick<AiStatus, "providers">;
  /** The Rorov service searches with its own keys. */
  rorovKeys: boolean;
  onChanged: () => void;
}) {
  const sources = stockSearchSources();
  return (
    <div className="set-group broll-sources" role="group" aria-label={T.title}>
      <SettingRow title={T.title} tip={T.tip + (rorovKeys ? T.rorovKeys : T.ownKeys)} />
      {sources.map((source) => (
        <SourceRow
          key={source.id}
          source={source}
          status={status}
          rorovKeys={rorovKeys}
          onChanged={onChanged}
        />
      ))}
    </div>
  );
}

function SourceRow({
  source,
  status,
  rorovKeys,
  onChanged,
}: {
  source: StockSearchSource;
  status: Pick<AiStatus, "providers">;
  rorovKeys: boolean;
  onChanged: () => void;
}) {
  const [on, setOn] = useState(() => stockSourceEnabled(source.id));
  const keyNote = !source.keyProvider ? T.noKey : rorovKeys ? T.rorovKey : T.ownKey;
  const kinds = source.kinds.map((kind) => T.kinds[kind]).join(" + ");
  const provider = source.keyProvider
    ? status.providers.find((entry) => entry.id === source.keyProvider)
    : undefined;
  return (
    <SettingRow
      className="broll-source"
      title={source.label}
      tip={`${kinds} · ${keyNote} · ${source.licence}`}
      tags={
        <Button size="sm" variant="ghost" onClick={() => void openInSystemBrowser(source.site)}>
          {T.openSite(source.label)}
        </Button>
      }
    >
      <Switch
        label={T.use(source.label)}
        checked={on}
        onChange={(next) => {
          setStockSourceEnabled(source.id, next);
          setOn(next);
        }}
      />
      {on && source.keyProvider && !rorovKeys ? (
        <div className="broll-source__key">
          <KeyGuide provider={source.keyProvider} />
          <KeyRow
            provider={source.keyProvider}
            hasKey={provider?.hasKey === true}
            hint={provider?.keyHint}
            onChanged={onChanged}
          />
        </div>
      ) : null}
    </SettingRow>
  );
}
