// A clip cover's own texts: its headline lines, the accent words and, where the channel's style
// shows them, the third line and the name tag.
import type { ClipCover } from "../../lib/cover/clipCover";
import type { TitleLines, TitleTemplate } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";

const T = thCover.panel;

export function ClipCoverFields(props: {
  template: TitleTemplate;
  cover: ClipCover;
  lines: TitleLines;
  onCover: (change: Partial<ClipCover>) => void;
}) {
  const { template, cover, lines } = props;
  const layerShows = (source: "line3" | "nameTag") =>
    (template.layers ?? []).some((l) => l.kind === "text" && l.source === source && !l.hidden);
  const text = (label: string, value: string, set: (v: string) => void, placeholder?: string) => (
    <label className="field">
      <span>{label}</span>
      <input value={value} placeholder={placeholder} onChange={(e) => set(e.target.value)} />
    </label>
  );
  // The first edit keeps what was shown (the hook text split in two) rather than blank lines.
  const withLines = (change: Partial<ClipCover>) =>
    props.onCover({ line1: lines.line1, line2: lines.line2, ...change });
  return (
    <div className="cover-fields">
      {text(T.line1, lines.line1, (v) => withLines({ line1: v }))}
      {text(T.line2, lines.line2, (v) => withLines({ line2: v }))}
      {(template.line3.enabled || layerShows("line3")) &&
        text(T.line3, cover.line3 ?? "", (v) => withLines({ line3: v }))}
      {text(T.accent, cover.accent ?? "", (v) => withLines({ accent: v }), T.accentPlaceholder)}
      {(template.nameTag.enabled || layerShows("nameTag")) &&
        text(
          T.nameTag(template.nameTag.prefix),
          cover.nameTag ?? "",
          (v) => withLines({ nameTag: v }),
          T.nameTagPlaceholder,
        )}
    </div>
  );
}
