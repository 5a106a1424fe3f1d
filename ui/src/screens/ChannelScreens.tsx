// The channel routes until their real screens land. The style page already lays out its
// sections and cards from the page index, so links to a channel setting open the right place.
import { lazy, Suspense, useState } from "react";
import { Link, useSearchParams } from "react-router";
import {
  channelStyleLink,
  searchStyleCards,
  STYLE_CARDS,
  STYLE_SECTIONS,
  styleCardElementId,
  styleSectionFor,
} from "../app/channelStyleIndex";
import { NAV_TEXTS } from "../app/nav";
import { NAV } from "../app/vocabulary";
import type { Channel } from "../lib/project/types";
import { postingOn } from "../lib/social/posting";
import { Button, buttonClass, PageHeader } from "../ui";
import { PlaceholderNote } from "./PlaceholderNote";
import { ReferenceCard } from "./reference/ReferenceCard";

// The posting accounts load with the screen only where posting is offered.
const ChannelPostingPanel = lazy(() => import("./publish/ChannelPostingPanel"));

export const CHANNEL_SCREEN_TEXTS = {
  search: "ค้นหาการตั้งค่าของช่อง",
  noMatch: "ไม่พบการตั้งค่าที่ตรงกับคำค้น",
} as const;

export function ChannelStyleScreen({ channel }: { channel: Channel }) {
  const [params] = useSearchParams();
  const [query, setQuery] = useState("");
  const section = styleSectionFor({ section: params.get("section"), card: params.get("card") });
  const matches = searchStyleCards(query);
  const searching = query.trim() !== "";
  const cards = searching ? matches : STYLE_CARDS.filter((card) => card.section === section);
  return (
    <div className="screen channel-style">
      <PageHeader eyebrow={channel.name} title={NAV.labels.channelStyle} />
      <PlaceholderNote />
      <input
        type="search"
        className="field__input"
        aria-label={CHANNEL_SCREEN_TEXTS.search}
        placeholder={CHANNEL_SCREEN_TEXTS.search}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {searching ? null : (
        <nav className="tabs" aria-label={NAV.labels.channelStyle}>
          {STYLE_SECTIONS.map((s) => (
            <Link
              key={s.id}
              className={buttonClass(s.id === section ? "primary" : "ghost", "sm")}
              to={channelStyleLink(channel.id, { section: s.id })}
              replace
              aria-current={s.id === section ? "page" : undefined}
            >
              {s.label}
            </Link>
          ))}
        </nav>
      )}
      {searching && cards.length === 0 ? (
        <p className="muted">{CHANNEL_SCREEN_TEXTS.noMatch}</p>
      ) : null}
      <ul className="card-list">
        {cards.map((card) => (
          <li key={card.id} id={styleCardElementId(card.id)} className="style-card">
            {searching ? (
              <Button variant="ghost" to={channelStyleLink(channel.id, { card: card.id })}>
                {card.title}
              </Button>
            ) : (
              card.title
            )}
            {!searching && card.id === "reference" ? <ReferenceCard channel={channel} /> : null}
          </li>
        ))}
      </ul>
    </div>
  );
}

export { LibraryScreen as ChannelLibraryScreen } from "./library/LibraryScreen";

export function ChannelAiScreen({ channel }: { channel: Channel }) {
  return (
    <div className="screen">
      <PageHeader eyebrow={channel.name} title={NAV_TEXTS.channelAi} />
      <PlaceholderNote />
      {postingOn() ? (
        <Suspense fallback={null}>
          <ChannelPostingPanel channel={channel} />
        </Suspense>
      ) : null}
    </div>
  );
}
