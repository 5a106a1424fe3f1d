// The cover gallery: every catalogue template and the channel's own templates drawn as small
// covers with the sample headline, to pick, to open in the designer, to search, and (for the
// channel's templates) to copy, rename and delete; plus a random style, the AI's pick and the
// import of a template file.
import { Copy } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ask } from "../../bridge/dialog";
import {
  deleteTemplate,
  duplicateTemplate,
  renameTemplate,
  type SavedCoverTemplate,
} from "../../lib/cover/saved";
import {
  PRESET_KEYS,
  presetInfo,
  type PresetGroup,
  type PresetKey,
  type TitleLines,
  type TitleTemplate,
} from "../../lib/cover/templates";
import type { BrandFontFile } from "../../lib/fonts/loader";
import { thCover } from "../../i18n/thCover";
import { thEdit } from "../../i18n/thEdit";
import { Button, OverlayPanel } from "../../ui";
import { cachedThumb, drawThumbnail, queueThumb, thumbKey, type ThumbInput } from "./thumbs";
import "./cover.css";
import { limitField } from "../../lib/thai/graphemes";

const G = thCover.gallery;
const C = thCover.channel;
const GROUP_ORDER: readonly PresetGroup[] = [
  "headline",
  "news",
  "minimal",
  "fun",
  "compare",
  "brand",
];

type Drawable = CanvasImageSource & { width: number; height: number };

/** Presets whose label, description or id holds the search, in catalogue order. */
export function matchPresets(query: string): PresetKey[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...PRESET_KEYS];
  return PRESET_KEYS.filter((key) => {
    const info = presetInfo(key);
    return [info.label, info.description, key].some((t) => t.toLowerCase().includes(q));
  });
}

export function matchTemplates(
  list: readonly SavedCoverTemplate[],
  query: string,
): SavedCoverTemplate[] {
  const q = query.trim().toLowerCase();
  return q ? list.filter((t) => t.name.toLowerCase().includes(q)) : [...list];
}

function Thumb(props: {
  tile: string;
  input: ThumbInput;
  label: string;
  stored?: string | undefined;
  draw: (input: ThumbInput) => Promise<string>;
}) {
  const key = thumbKey(props.tile, props.input);
  const [src, setSrc] = useState<string | undefined>(() => props.stored ?? cachedThumb(key));
  const ref = useRef<HTMLSpanElement>(null);
  const input = useRef(props.input);
  input.current = props.input;

  useEffect(() => {
    if (props.stored) {
      setSrc(props.stored);
      return;
    }
    const known = cachedThumb(key);
    setSrc(known);
    if (known) return;
    let live = true;
    const run = () =>
      queueThumb(key, () => props.draw(input.current)).then(
        (dataUrl) => live && setSrc(dataUrl),
        () => undefined,
      );
    // A tile is drawn once it comes into view; where visibility cannot be watched, at once.
    if (typeof IntersectionObserver === "undefined" || !ref.current) {
      void run();
      return () => {
        live = false;
      };
    }
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) {
        observer.disconnect();
        void run();
      }
    });
    observer.observe(ref.current);
    return () => {
      live = false;
      observer.disconnect();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, props.stored]);

  return (
    <span ref={ref}>
      {src ? (
        <img src={src} alt={props.label} />
      ) : (
        <span className="cover-tile__blank" role="img" aria-label={props.label} />
      )}
    </span>
  );
}

export interface CoverGalleryProps {
  open: boolean;
  onClose: () => void;
  /** The catalogue template in the channel's colours. */
  presetTemplate: (key: PresetKey) => TitleTemplate;
  current?: PresetKey | undefined;
  templates: readonly SavedCoverTemplate[];
  onTemplates: (list: SavedCoverTemplate[]) => void;
  onPickPreset: (key: PresetKey) => void;
  onUseTemplate: (entry: SavedCoverTemplate) => void;
  onDesign: (start: { template: TitleTemplate; name?: string; id?: string }) => void;
  /** The designer on the current style. */
  onDesignOwn: () => void;
  onImport: (text: string) => void;
  onRandom: () => void;
  /** The AI's pick, where this screen offers it. */
  onAi?: (() => void) | undefined;
  aiBusy?: boolean;
  lines: TitleLines;
  channelName: string;
  brandFonts: readonly BrandFontFile[];
  picture?: Drawable | undefined;
  logo?: Drawable | undefined;
  deps?: {
    ask?: (message: string) => Promise<boolean>;
    draw?: (input: ThumbInput) => Promise<string>;
  };
}

export function CoverGallery(props: CoverGalleryProps) {
  const [query, setQuery] = useState("");
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const draw = props.deps?.draw ?? drawThumbnail;
  const askFn = props.deps?.ask ?? ((message: string) => ask(message, { kind: "warning" }));
  const shown = matchTemplates(props.templates, query);
  const presets = matchPresets(query);

  const input = (template: TitleTemplate): ThumbInput => ({
    template,
    lines: props.lines,
    ...(props.picture ? { picture: props.picture } : {}),
    ...(props.logo ? { logo: props.logo } : {}),
    channelName: props.channelName,
    brandFonts: props.brandFonts,
  });

  const remove = async (entry: SavedCoverTemplate) => {
    if (await askFn(G.removeAsk(entry.name)))
      props.onTemplates(deleteTemplate(props.templates, entry.id));
  };

  const rename = () => {
    if (!renaming) return;
    props.onTemplates(renameTemplate(props.templates, renaming.id, renaming.name));
    setRenaming(null);
  };

  return (
    <OverlayPanel
      open={props.open}
      onClose={props.onClose}
      variant="modal"
      width={760}
      title={C.gallery}
      description={C.galleryCount(PRESET_KEYS.length, props.templates.length)}
    >
      <section className="cover-gallery" aria-label={G.title}>
        <div className="cd-add">
          <Button size="sm" onClick={props.onRandom}>
            {G.random}
          </Button>
          {props.onAi && (
            <Button size="sm" disabled={props.aiBusy} onClick={props.onAi}>
              {props.aiBusy ? C.aiPicking : C.aiPick}
            </Button>
          )}
          <Button size="sm" onClick={props.onDesignOwn}>
            {G.design}
          </Button>
          <Button size="sm" onClick={() => fileRef.current?.click()}>
            {G.import}
          </Button>
          <input
            ref={fileRef}
            type="file"
            accept=".json,application/json"
            hidden
            aria-label={G.import}
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = "";
              if (file) void file.text().then(props.onImport, () => props.onImport(""));
            }}
          />
          <input
            type="search"
            className="field__input"
            aria-label={G.search}
            placeholder={G.search}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
        </div>
        {shown.length > 0 && (
          <>
            <h5>{G.templates}</h5>
            <ul className="cover-gallery__tiles" aria-label={G.templates}>
              {shown.map((t) => (
                <li key={t.id} className="cover-tile">
                  <button
                    type="button"
                    className="cover-tile__pick"
                    onClick={() => props.onUseTemplate(t)}
                  >
                    <Thumb
                      tile={t.id}
                      input={input(t.template)}
                      label={t.name}
                      stored={t.thumb}
                      draw={draw}
                    />
                  </button>
                  {renaming?.id === t.id ? (
                    <form
                      onSubmit={(e) => {
                        e.preventDefault();
                        rename();
                      }}
                    >
                      <input
                        className="field__input"
                        aria-label={G.newName}
                        placeholder={G.newName}
                        autoFocus
                        value={renaming.name}
                        onChange={(e) =>
                          setRenaming({
                            id: t.id,
                            name: limitField(renaming.name, e.target, 40),
                          })
                        }
                      />
                      <Button size="sm" type="submit">
                        {G.renameOk}
                      </Button>
                      <Button size="sm" variant="ghost" onClick={() => setRenaming(null)}>
                        {G.cancel}
                      </Button>
                    </form>
                  ) : (
                    <span>{t.name}</span>
                  )}
                  <span>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={G.edit(t.name)}
                      title={G.edit(t.name)}
                      onClick={() =>
                        props.onDesign({ template: t.template, name: t.name, id: t.id })
                      }
                    >
                      ✎
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={G.duplicate(t.name)}
                      title={G.duplicate(t.name)}
                      onClick={() => props.onTemplates(duplicateTemplate(props.templates, t.id))}
                    >
                      <Copy size={14} aria-hidden="true" />
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={G.renameLabel(t.name)}
                      title={G.renameLabel(t.name)}
                      onClick={() => setRenaming({ id: t.id, name: t.name })}
                    >
                      {G.rename}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={G.remove(t.name)}
                      title={G.remove(t.name)}
                      onClick={() => void remove(t)}
                    >
                      ×
                    </Button>
                  </span>
                </li>
              ))}
            </ul>
          </>
        )}
        {GROUP_ORDER.map((group) => {
          const keys = presets.filter((k) => presetInfo(k).group === group);
          if (!keys.length) return null;
          return (
            <section key={group} aria-label={thEdit.titles.groups[group]}>
              <h5>{thEdit.titles.groups[group]}</h5>
              <ul className="cover-gallery__tiles">
                {keys.map((key) => {
                  const info = presetInfo(key);
                  const template = props.presetTemplate(key);
                  return (
                    <li key={key} className="cover-tile" title={info.description}>
                      <button
                        type="button"
                        className="cover-tile__pick"
                        aria-pressed={props.current === key}
                        onClick={() => props.onPickPreset(key)}
                      >
                        <Thumb tile={key} input={input(template)} label={info.label} draw={draw} />
                      </button>
                      <span>{info.label}</span>
                      <Button
                        size="sm"
                        variant="ghost"
                        onClick={() => props.onDesign({ template })}
                      >
                        {G.editPreset}
                      </Button>
                    </li>
                  );
                })}
              </ul>
            </section>
          );
        })}
      </section>
    </OverlayPanel>
  );
}
