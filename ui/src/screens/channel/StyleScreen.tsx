// The channel style screen: eight sections of cards with a search over all of them, a live
// preview phone beside the look sections, and the way back to the channel as it was when the
// screen opened. Every change is written into the channel at once; the store saves it.
import { Palette, Undo2 } from "lucide-react";
import { type ComponentType, type ReactNode, Suspense, useEffect, useState } from "react";
import { Link, useLocation, useNavigate, useSearchParams } from "react-router";
import {
  channelStyleLink,
  PREVIEW_SECTIONS,
  STYLE_CARDS,
  STYLE_SECTIONS,
  styleCard,
  styleCardElementId,
  styleSectionFor,
} from "../../app/channelStyleIndex";
import { thChannelStyle } from "../../i18n/thChannelStyle";
import type { Channel } from "../../lib/project/types";
import { Button, buttonClass, PageHeader } from "../../ui";
import { useTransientStatus } from "../../ui/useTransientStatus";
import { ChannelIdentityCard } from "../manage/ChannelIdentityCard";
import { SaveIndicator } from "../manage/SaveIndicator";
import { CardBox } from "./Card";
import { LivePreview } from "./LivePreview";
import {
  BrandCard,
  BumpersCard,
  CoverCard,
  FileCard,
  HookCard,
  KeywordCard,
  ReferenceCard,
  SubtitleCard,
  ThemeCard,
  ZoomCard,
  type LookProps,
} from "./LookCards";
import type { PreviewView } from "./preview";
import { useProfileCards } from "./profile/ProfileCards";
import {
  AnimationCastCard,
  AnimationThemeCard,
  BrandKitCard,
  type ChannelCardProps,
} from "./seams";
import { differsFrom, takeSnapshot, type ChannelSnapshot } from "./snapshot";
import { useStyleEdits } from "./useStyleEdits";
import { StyleSearch } from "./StyleSearch";
import "./channel.css";

const T = thChannelStyle;
const FLASH_MS = 1600;
const CARD_GAP_PX = 16;

/**
 * Scrolls `main` so that the named card's top sits 16 px below the top of the view and flashes
 * it; without such a card, to the top.
 */
function useScrollToCard(section: string, cardId: string | null) {
  const location = useLocation();
  useEffect(() => {
    const main = document.getElementById("main");
    const card = cardId ? document.getElementById(styleCardElementId(cardId)) : null;
    if (!card) {
      if (main) main.scrollTop = 0;
      return;
    }
    if (main) {
      const top =
        card.getBoundingClientRect().top -
        main.getBoundingClientRect().top +
        main.scrollTop -
        CARD_GAP_PX;
      main.scrollTop = Math.max(0, Math.min(top, main.scrollHeight - main.clientHeight));
    }
    card.classList.remove("ch-flash");
    // Reading the layout lets the flash start again on a card that is still flashing.
    void card.offsetWidth;
    card.classList.add("ch-flash");
    const timer = setTimeout(() => card.classList.remove("ch-flash"), FLASH_MS);
    return () => clearTimeout(timer);
  }, [section, cardId, location.key]);
}

/** A card another folder draws, loading with its own chunk. */
function Seam({ Card, ...props }: ChannelCardProps & { Card: ComponentType<ChannelCardProps> }) {
  return (
    <Suspense fallback={null}>
      <Card {...props} />
    </Suspense>
  );
}

/** The opening snapshot of the channel shown, taken again when the route names another channel. */
function useOpeningSnapshot(channel: Channel): ChannelSnapshot {
  const [opened, setOpened] = useState(() => ({ id: channel.id, snapshot: takeSnapshot(channel) }));
  if (opened.id !== channel.id) {
    const next = { id: channel.id, snapshot: takeSnapshot(channel) };
    setOpened(next);
    return next.snapshot;
  }
  return opened.snapshot;
}

export function ChannelStyleScreen({ channel }: { channel: Channel }) {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const edits = useStyleEdits(channel.id);
  const section = styleSectionFor({ section: params.get("section"), card: params.get("card") });
  const cardId = styleCard(params.get("card"))?.id ?? null;
  const [notice, setNotice] = useTransientStatus();
  const [view, setView] = useState<PreviewView>("content");
  const snapshot = useOpeningSnapshot(channel);
  const profile = useProfileCards(channel, setNotice);
  useScrollToCard(section, cardId);

  const onStyle = edits.setStyle;
  const look: LookProps = { channel, onStyle, notice: setNotice };

  const content: Record<string, ReactNode> = {
    identity: <ChannelIdentityCard channel={channel} />,
    ...profile.cards,
    learned: (
      <>
        {profile.cards.learned}
        {profile.afterLearned}
      </>
    ),
    reference: <ReferenceCard {...look} />,
    brandkit: <Seam Card={BrandKitCard} {...look} />,
    brand: <BrandCard {...look} />,
    bumpers: <BumpersCard {...look} onShow={setView} />,
    theme: <ThemeCard {...look} />,
    subtitle: <SubtitleCard {...look} />,
    hook: <HookCard {...look} />,
    keywordPopup: <KeywordCard {...look} />,
    cover: <CoverCard {...look} />,
    animationTheme: <Seam Card={AnimationThemeCard} {...look} />,
    animationCast: <Seam Card={AnimationCastCard} {...look} />,
    zoom: <ZoomCard {...look} />,
    export: <FileCard {...look} />,
  };
  const cards = STYLE_CARDS.filter((card) => card.section === section && content[card.id]);
  const sectionLabel = STYLE_SECTIONS.find((s) => s.id === section)!.label;
  const changed = differsFrom(channel, snapshot);

  return (
    <div className="screen ch-style">
      <PageHeader
        icon={<Palette size={20} aria-hidden="true" />}
        eyebrow={T.eyebrow(channel.name)}
        title={sectionLabel}
        actions={
          <>
            <span className="ch-notice" role="status">
              {notice}
            </span>
            <SaveIndicator />
            {changed ? (
              <Button
                size="sm"
                icon={<Undo2 size={14} aria-hidden="true" />}
                onClick={() => {
                  edits.restore(snapshot);
                  setNotice(T.reverted);
                }}
              >
                {T.revert}
              </Button>
            ) : null}
          </>
        }
      />
      <div className="ch-style__layout">
        <div className="ch-style__side">
          <StyleSearch
            onPick={(card) => navigate(channelStyleLink(channel.id, { card: card.id }))}
          />
          <nav className="ch-tabs" aria-label={T.sections}>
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
        </div>
        <div className="ch-style__body">
          <div className="ch-style__cards">
            {cards.map((card) => (
              <CardBox key={card.id} id={card.id}>
                {content[card.id]}
              </CardBox>
            ))}
          </div>
          {PREVIEW_SECTIONS.includes(section) ? (
            <LivePreview channel={channel} view={view} onView={setView} />
          ) : null}
        </div>
      </div>
      {profile.dialog}
    </div>
  );
}
