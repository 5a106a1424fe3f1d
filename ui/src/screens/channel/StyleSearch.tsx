// The settings search of the style screen: at most eight cards that match every word, each with
// its section; Enter opens the first, Escape clears the query.
import { useState } from "react";
import { searchStyleCards, STYLE_SECTIONS, type StyleCard } from "../../app/channelStyleIndex";
import { thChannelStyle } from "../../i18n/thChannelStyle";

const T = thChannelStyle;
const MAX_RESULTS = 8;
const SECTION_LABEL = new Map<string, string>(STYLE_SECTIONS.map((s) => [s.id, s.label]));

export function StyleSearch({ onPick }: { onPick: (card: StyleCard) => void }) {
  const [query, setQuery] = useState("");
  const results = searchStyleCards(query).slice(0, MAX_RESULTS);
  const searching = query.trim() !== "";
  const pick = (card: StyleCard) => {
    setQuery("");
    onPick(card);
  };
  return (
    <div className="ch-search">
      <input
        type="search"
        className="field__input"
        aria-label={T.search}
        placeholder={T.search}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && results[0]) {
            event.preventDefault();
            pick(results[0]);
          } else if (event.key === "Escape") {
            event.preventDefault();
            setQuery("");
          }
        }}
      />
      {searching ? (
        results.length > 0 ? (
          <ul className="ch-search__results" aria-label={T.results}>
            {results.map((card) => (
              <li key={card.id}>
                <button type="button" className="ch-search__result" onClick={() => pick(card)}>
                  <span className="ch-search__title">{card.title}</span>
                  <span className="muted ch-search__section">
                    {SECTION_LABEL.get(card.section)}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="muted" role="status">
            {T.noMatch}
          </p>
        )
      ) : null}
    </div>
  );
}
