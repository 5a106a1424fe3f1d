// The library's cards, shared by the library screen and the footage step's library dialog: the
// thumbnail (or the picture itself, then the kind's icon), a muted looping preview of a video
// while hovered, the kind, length, name, size and first tag, a listen button for sounds and,
// on the library screen, the card's menu.
import clsx from "clsx";
import { Ellipsis, Film, Image as ImageIcon, Music, Pause, Play } from "lucide-react";
import { type KeyboardEvent, type MouseEvent, type ReactNode, useEffect, useState } from "react";
import { assetUrl } from "../../bridge/assets";
import { thLibrary as T } from "../../i18n/thLibrary";
import type { Channel } from "../../lib/project/types";
import { DropdownMenu, type MenuItem, ToggleChip } from "../../ui";
import { libraryAllow } from "../../bridge/library";
import { fetchThumb, nextWithoutThumb } from "./libraryOps";
import { libraryAudio, useLibraryAudio } from "./libraryAudio";
import {
  extensionBadge,
  type KindFilter,
  kindLabel,
  LIBRARY_KINDS,
  type LibraryEntry,
  lengthText,
  libraryOf,
  sizeText,
} from "./libraryRules";
import type { LibraryEdits } from "./useLibraryEdits";
import "./library.css";

const KIND_ICONS = { video: Film, image: ImageIcon, audio: Music } as const;

/** The places a card's picture can come from, in order. */
function pictureCandidates(entry: LibraryEntry): string[] {
  const list: string[] = [];
  if (entry.thumb) list.push(assetUrl(entry.thumb));
  if (entry.kind === "image") list.push(assetUrl(entry.path));
  return list;
}

export function CardPicture({ entry, hovered }: { entry: LibraryEntry; hovered: boolean }) {
  const candidates = pictureCandidates(entry);
  const key = candidates.join("\n");
  const [failed, setFailed] = useState({ key, count: 0 });
  const count = failed.key === key ? failed.count : 0;
  const src = candidates[count];
  const Icon = KIND_ICONS[entry.kind];
  return (
    <span className="lib-pic">
      {src ? (
        <img src={src} alt="" loading="lazy" onError={() => setFailed({ key, count: count + 1 })} />
      ) : (
        <span className="lib-pic__icon">
          <Icon size={28} aria-hidden="true" />
          <span>{extensionBadge(entry.name) || kindLabel(entry.kind)}</span>
        </span>
      )}
      {hovered && entry.kind === "video" ? (
        <video src={assetUrl(entry.path)} muted loop autoPlay playsInline aria-hidden="true" />
      ) : null}
    </span>
  );
}

export interface LibraryCardProps {
  entry: LibraryEntry;
  selected: boolean;
  /** Something is selected: a plain click toggles too. */
  selecting: boolean;
  /** Pick mode (the footage step's dialog): a click always toggles; no menu. */
  pickOnly?: boolean;
  onToggle: () => void;
  onOpen?: () => void;
  onRename?: () => void;
  onCopy?: () => void;
  onRemove?: () => void;
}

export function LibraryCard(props: LibraryCardProps) {
  const { entry, selected, selecting, pickOnly } = props;
  const [hovered, setHovered] = useState(false);
  const audio = useLibraryAudio();
  const playing = audio.playingId === entry.id;

  const press = (event: MouseEvent) => {
    if (pickOnly || selecting || event.shiftKey || event.ctrlKey || event.metaKey) {
      props.onToggle();
    } else props.onOpen?.();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (pickOnly || event.target !== event.currentTarget) return;
    if (event.key === "Delete" || event.key === "Backspace") {
      event.preventDefault();
      props.onRemove?.();
    }
  };
  const menu: MenuItem[] = pickOnly
    ? []
    : [
        { id: "open", label: T.card.open, onSelect: props.onOpen },
        { id: "rename", label: T.card.rename, onSelect: props.onRename },
        ...(props.onCopy ? [{ id: "copy", label: T.card.copy, onSelect: props.onCopy }] : []),
        { id: "remove", label: T.card.remove, onSelect: props.onRemove },
      ];
  const facts = [entry.size > 0 ? sizeText(entry.size) : null, entry.tags[0] ?? null].filter(
    Boolean,
  );
  return (
    <li
      className={clsx("lib-card", selected && "is-selected")}
      data-kind={entry.kind}
      data-id={entry.id}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <button
        type="button"
        className="lib-card__main"
        aria-pressed={pickOnly || selecting ? selected : undefined}
        onClick={press}
        onKeyDown={(event) => {
          if (event.key === "Delete" || event.key === "Backspace") onKeyDown(event);
        }}
      >
        <CardPicture entry={entry} hovered={hovered} />
        <span className="lib-card__badges">
          <span className="lib-card__kind">{kindLabel(entry.kind)}</span>
          {entry.durationSec ? (
            <span className="lib-card__length">{lengthText(entry.durationSec)}</span>
          ) : null}
        </span>
        <span className="lib-card__name">{entry.name}</span>
        <span className="lib-card__facts muted">{facts.join(" · ")}</span>
        {playing ? (
          <span className="lib-card__progress">
            {lengthText(audio.time)} / {lengthText(audio.duration || entry.durationSec || 0)}
          </span>
        ) : null}
      </button>
      {pickOnly ? null : (
        <input
          type="checkbox"
          className="lib-card__check"
          checked={selected}
          aria-label={T.selection.pick(entry.name)}
          onChange={props.onToggle}
        />
      )}
      {entry.kind === "audio" ? (
        <button
          type="button"
          className="btn btn-sm lib-card__listen"
          aria-label={playing ? T.card.stop(entry.name) : T.card.listen(entry.name)}
          aria-pressed={playing}
          onClick={() =>
            libraryAudio().toggle(entry.id, assetUrl(entry.path), entry.durationSec ?? 0)
          }
        >
          {playing ? <Pause size={14} aria-hidden="true" /> : <Play size={14} aria-hidden="true" />}
        </button>
      ) : null}
      {menu.length > 0 ? (
        <DropdownMenu
          label={T.card.menu(entry.name)}
          // The name is the button's accessible label; drawn, it would cover the thumbnail.
          button={<Ellipsis size={16} aria-hidden="true" />}
          items={menu}
          align="end"
          className="lib-card__menu"
        />
      ) : null}
    </li>
  );
}

/**
 * While a library is shown: its folder is made loadable, and missing thumbnails are asked for
 * one at a time (an item whose thumbnail cannot be made is not asked again this session).
 */
export function useLibraryUpkeep(channel: Channel, edits: LibraryEdits): void {
  const channelId = channel.id;
  const [, setTick] = useState(0);
  useEffect(() => {
    void libraryAllow(channelId).catch(() => undefined);
  }, [channelId]);
  const waiting = nextWithoutThumb(libraryOf(channel));
  const waitingKey = waiting ? `${waiting.id}\n${waiting.path}` : "";
  useEffect(() => {
    if (!waiting) return;
    let live = true;
    void fetchThumb(waiting).then((thumb) => {
      if (thumb) edits.patch(channelId, waiting.id, { thumb });
      // A failure is remembered by the session; the next item's turn comes with the next draw.
      else if (live) setTick((n) => n + 1);
    });
    return () => {
      live = false;
    };
    // One request per waiting item: the key names it.
  }, [channelId, waitingKey]);
}

/** The kind filter with its counts and the search over names and tags; then `children`. */
export function LibraryFilters(props: {
  counts: Record<KindFilter, number>;
  kind: KindFilter;
  onKind: (kind: KindFilter) => void;
  query: string;
  onQuery: (query: string) => void;
  children?: ReactNode;
}) {
  return (
    <div className="lib-tools">
      <div className="lib-kinds" role="group" aria-label={T.filterLabel}>
        <ToggleChip pressed={props.kind === "all"} onClick={() => props.onKind("all")}>
          {T.filterAll(props.counts.all)}
        </ToggleChip>
        {LIBRARY_KINDS.map((k) => (
          <ToggleChip key={k} pressed={props.kind === k} onClick={() => props.onKind(k)}>
            {T.filterKind(T.kinds[k], props.counts[k])}
          </ToggleChip>
        ))}
      </div>
      <input
        type="search"
        className="field__input"
        aria-label={T.search}
        placeholder={T.search}
        value={props.query}
        onChange={(event) => props.onQuery(event.target.value)}
      />
      {props.children}
    </div>
  );
}
