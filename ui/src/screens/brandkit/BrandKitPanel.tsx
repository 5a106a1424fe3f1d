// The "Brand kit / CI" section of the channel style screen: the kit's files (picked or dropped),
// reading them, the brand's web site or pasted text, the review of what was found, and once the
// kit is confirmed its summary, editor, CI check and branded samples.
import { useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { brandkitDocSaveImage, brandkitWebSave } from "../../bridge/brandkit";
import { dropHits, onDragDrop } from "../../bridge/dragdrop";
import { openDialog } from "../../bridge/dialog";
import { errorText } from "../../bridge/errors";
import { isInShell } from "../../bridge";
import {
  applyKitToStyle,
  applyReview,
  reviewRules,
  startReview,
  type Review,
} from "../../lib/brandkit/assembly";
import { styleIssues, coverIssues, type NamedBrandFont } from "../../lib/brandkit/check";
import { readDocuments } from "../../lib/brandkit/documents";
import type { Extraction, LogoCandidate } from "../../lib/brandkit/extraction";
import {
  brandLogoOf,
  emptyBrandKit,
  normalizeBrandKit,
  type BrandAsset,
  type BrandKit,
  type BrandLogoVariant,
} from "../../lib/brandkit/kit";
import { readBrandRules } from "../../lib/brandkit/rules";
import {
  CI_EXTENSIONS,
  FONT_EXTENSIONS,
  IMAGE_EXTENSIONS,
  mediaTypeOf,
} from "../../lib/brandkit/verdict";
import { readWebsite } from "../../lib/brandkit/web";
import { titleTemplate } from "../../lib/cover/templates";
import type { Channel, ChannelStyle } from "../../lib/project/types";
import { makeId } from "../../lib/project/ids";
import { useStore } from "../../store";
import { thBrand } from "../../i18n/thBrand";
import { Button, Pill, useTransientStatus } from "../../ui";
import { brandFontOptions } from "../../lib/fonts/brandFonts";
import {
  addFiles,
  isFontFile,
  kitWithAdded,
  pageAddDeps,
  removeKitFile,
  singleToast,
  type AddRow,
  type AddTarget,
  type IncomingFile,
  type StoredBrandFont,
} from "./addFiles";
import { CardHead } from "../channel/Card";
import { CiCheck } from "./CiCheck";
import { FilesBlock, type BusySlot } from "./FilesBlock";
import { KitEditor, KitSummary } from "./KitEditor";
import { ReviewPanel } from "./ReviewPanel";
import { BrandSamples } from "./Samples";
import "./brandkit.css";

const P = thBrand.panel;
const TOAST_MS = 3200;

const kitOf = (style: ChannelStyle): BrandKit =>
  normalizeBrandKit(style.brandKit) ?? emptyBrandKit();

function storedFonts(style: ChannelStyle): StoredBrandFont[] {
  const list = Array.isArray(style.brandFonts) ? (style.brandFonts as unknown[]) : [];
  return list.flatMap((entry) => {
    const e = entry as Partial<StoredBrandFont> | null;
    if (!e || typeof e.id !== "string") return [];
    const name = typeof e.name === "string" && e.name ? e.name : e.id;
    return [{ ...e, id: e.id, name, fileName: typeof e.fileName === "string" ? e.fileName : name }];
  });
}

const baseName = (path: string) => path.split(/[\\/]/u).pop() ?? path;

/** Files from the browser's own picker (outside the app), as incoming files. */
function browserPick(extensions: readonly string[], multiple: boolean): Promise<IncomingFile[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = multiple;
    input.accept = extensions.map((e) => `.${e}`).join(",");
    input.onchange = () =>
      resolve([...(input.files ?? [])].map((file) => ({ name: file.name, file })));
    input.click();
  });
}

/** The largest page count each file's labels give ("<name> หน้า <n>", "<name> (<format> <n> หน้า)"). */
export function pageCounts(analysed: readonly string[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const label of analysed) {
    const m = /^(.*) หน้า (\d+)$/u.exec(label) ?? /^(.*) \(\S+ (\d+) หน้า\)$/u.exec(label);
    if (!m) continue;
    const n = Number(m[2]);
    counts.set(m[1]!, Math.max(n, counts.get(m[1]!) ?? 0));
  }
  return counts;
}

export default function BrandKitPanel(props: {
  channel: Channel;
  /** The screen's own way of changing the style; the store's when absent. */
  onStyle?: (change: (style: ChannelStyle) => ChannelStyle) => void;
}) {
  const { channel } = props;
  const store = useStore();
  const inShell = isInShell();
  const kit = useMemo(() => kitOf(channel.style), [channel.style]);
  const fonts = useMemo(() => storedFonts(channel.style), [channel.style]);
  const namedFonts: NamedBrandFont[] = fonts;
  const fontOptions = useMemo(() => brandFontOptions(channel), [channel]);
  const inUse = kit.confirmedAt !== undefined;

  const [busy, setBusy] = useState<BusySlot | null>(null);
  const [progress, setProgress] = useState("");
  const [extraction, setExtraction] = useState<Extraction | null>(null);
  const [review, setReview] = useState<Review | null>(null);
  const [aiBusy, setAiBusy] = useState(false);
  const [aiError, setAiError] = useState("");
  const [captionFont, setCaptionFont] = useState(false);
  const [editing, setEditing] = useState(false);
  const [results, setResults] = useState<AddRow[] | null>(null);
  const [pasted, setPasted] = useState("");
  const [pasteOpen, setPasteOpen] = useState(false);
  const [address, setAddress] = useState(kit.website ?? "");
  const [dragOver, setDragOver] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [toast, showToast] = useTransientStatus(TOAST_MS);
  const section = useRef<HTMLElement>(null);

  const latestStyle = () => store.channelById(channel.id)?.style ?? channel.style;
  const setStyle = (change: (style: ChannelStyle) => ChannelStyle) =>
    props.onStyle
      ? props.onStyle(change)
      : store.updateChannel(channel.id, (c) => ({ ...c, style: change(c.style) }));

  const add = async (files: readonly IncomingFile[], target: AddTarget, slot: BusySlot) => {
    if (files.length === 0) return;
    setBusy(slot);
    try {
      const result = await addFiles(
        files,
        target,
        kitOf(latestStyle()),
        pageAddDeps(channel.id, inShell),
      );
      if (result.assets.length > 0 || result.fonts.length > 0) {
        setStyle((style) => {
          const nextKit = kitWithAdded(kitOf(style), result);
          let next: ChannelStyle = { ...style, brandKit: nextKit };
          if (result.fonts.length > 0) next.brandFonts = [...storedFonts(style), ...result.fonts];
          if (result.newPrimary && nextKit.confirmedAt !== undefined)
            next = applyKitToStyle(next, nextKit, { now: Date.now() });
          return next;
        });
        result.replaced.forEach(removeKitFile);
      }
      if (target.kind === "auto" || files.length > 1) setResults(result.rows);
      else if (result.rows[0]) showToast(singleToast(result.rows[0], target.kind === "logo"));
    } finally {
      setBusy(null);
    }
  };

  const pick = async (
    title: string,
    filter: { name: string; extensions: readonly string[] },
    multiple: boolean,
  ): Promise<IncomingFile[]> => {
    if (!inShell) return browserPick(filter.extensions, multiple);
    const paths = await openDialog({
      title,
      multiple,
      filters: [{ name: filter.name, extensions: [...filter.extensions] }],
    });
    return (paths ?? []).map((path) => ({ name: baseName(path), path }));
  };

  const D = P.dialogs;
  const images = { name: D.images, extensions: IMAGE_EXTENSIONS };
  const pickLogo = async (variant: BrandLogoVariant) =>
    add(await pick(D.logo, images, false), { kind: "logo", variant }, `logo-${variant}`);
  const pickCi = async () =>
    add(
      await pick(D.ci, { name: D.ciFiles, extensions: CI_EXTENSIONS }, true),
      { kind: "auto" },
      "brandbook",
    );
  const pickReference = async () =>
    add(await pick(D.reference, images, false), { kind: "reference" }, "reference");
  const pickMascot = async () =>
    add(await pick(D.mascot, images, true), { kind: "mascot" }, "mascot");
  const pickFont = async () => {
    const files = await pick(D.font, { name: D.fonts, extensions: FONT_EXTENSIONS }, false);
    const file = files[0];
    if (!file) return;
    if (!isFontFile(file.name)) {
      showToast(P.add.fontExtension);
      return;
    }
    setBusy("font");
    try {
      const result = await addFiles(
        [file],
        { kind: "auto" },
        kitOf(latestStyle()),
        pageAddDeps(channel.id, inShell),
      );
      const font = result.fonts[0];
      if (!font) {
        showToast(P.add.fontFailed);
        return;
      }
      setStyle((style) => ({ ...style, brandFonts: [...storedFonts(style), font] }));
      showToast(P.add.fontAdded(font.name));
    } finally {
      setBusy(null);
    }
  };

  const removeAsset = (asset: BrandAsset) => {
    setStyle((style) => {
      const current = kitOf(style);
      return {
        ...style,
        brandKit: { ...current, assets: current.assets.filter((a) => a.id !== asset.id) },
      };
    });
    removeKitFile(asset);
  };

  // Files dropped on the section: the web view's own events inside the app.
  const addRef = useRef(add);
  addRef.current = add;
  useEffect(() => {
    if (!inShell) return;
    const inside = (position: { x: number; y: number }) => {
      const rect = section.current?.getBoundingClientRect();
      return rect ? dropHits(position, rect, window.devicePixelRatio) : false;
    };
    return onDragDrop((event) => {
      if (event.type === "leave") setDragOver(false);
      else if (event.type === "enter" || event.type === "over") setDragOver(inside(event.position));
      else {
        setDragOver(false);
        if (inside(event.position) && event.paths.length > 0) {
          void addRef.current(
            event.paths.map((path) => ({ name: baseName(path), path })),
            { kind: "auto" },
            "brandbook",
          );
        }
      }
    });
  }, [inShell]);
  const browserDrag = inShell
    ? {}
    : {
        onDragOver: (e: DragEvent) => {
          e.preventDefault();
          setDragOver(true);
        },
        onDragLeave: () => setDragOver(false),
        onDrop: (e: DragEvent) => {
          e.preventDefault();
          setDragOver(false);
          const files = [...e.dataTransfer.files].map((file) => ({ name: file.name, file }));
          void add(files, { kind: "auto" }, "brandbook");
        },
      };

  const openReview = (read: Extraction) => {
    setExtraction(read);
    setReview(startReview(read, brandLogoOf(kitOf(latestStyle()), "primary") !== undefined));
    setAiError("");
    setEditing(false);
  };

  const hasInput = kit.assets.length > 0 || pasted.trim() !== "";
  const readFiles = async () => {
    setBusy("extract");
    try {
      const read = await readDocuments(kit.assets, fonts, (label) => setProgress(label), pasted);
      const counts = pageCounts(read.analysed);
      if (counts.size > 0) {
        setStyle((style) => {
          const current = kitOf(style);
          return {
            ...style,
            brandKit: {
              ...current,
              assets: current.assets.map((a) =>
                counts.has(a.name) ? { ...a, pages: counts.get(a.name) } : a,
              ),
            },
          };
        });
      }
      openReview(read);
    } catch (error) {
      showToast(errorText(error, P.read.failed));
    } finally {
      setBusy(null);
      setProgress("");
    }
  };

  const readWeb = async () => {
    setBusy("web");
    try {
      openReview(await readWebsite(address, fonts, (label) => setProgress(label)));
    } catch (error) {
      showToast(errorText(error, P.web.failed));
    } finally {
      setBusy(null);
      setProgress("");
    }
  };

  const askAi = async () => {
    if (!extraction || !review) return;
    setAiBusy(true);
    setAiError("");
    try {
      const { rules } = await readBrandRules(extraction.text);
      setReview((current) => (current ? { ...current, rules: reviewRules(rules) } : current));
    } catch (error) {
      setAiError(errorText(error, thBrand.rules.failed));
    } finally {
      setAiBusy(false);
    }
  };

  const saveCandidate = async (candidate: LogoCandidate): Promise<BrandAsset> => {
    const base = {
      id: makeId("bk"),
      kind: "logo",
      variant: "primary",
      transparent: candidate.transparent,
      addedAt: Date.now(),
    };
    if (candidate.from.type === "inline") {
      return { ...base, name: "logo.svg", src: candidate.from.dataUrl, mime: "image/svg+xml" };
    }
    const file =
      candidate.from.type === "web"
        ? await brandkitWebSave(channel.id, candidate.from.url)
        : await brandkitDocSaveImage(channel.id, candidate.from.path, candidate.from.entry);
    return {
      ...base,
      name: file.fileName,
      path: file.path,
      ...(mediaTypeOf(file.path) ? { mime: mediaTypeOf(file.path) } : {}),
    };
  };

  const closeReview = () => {
    setReview(null);
    setExtraction(null);
    setAiError("");
  };

  const confirm = async () => {
    if (!review || !extraction) return;
    setConfirming(true);
    try {
      const candidate = review.logo
        ? extraction.logos?.find((l) => l.id === review.logo)
        : undefined;
      let saved: BrandAsset | undefined;
      if (candidate) {
        try {
          saved = await saveCandidate(candidate);
        } catch (error) {
          showToast(errorText(error, P.review.logoFailed));
          return;
        }
      }
      const oldPrimary = saved ? brandLogoOf(kitOf(latestStyle()), "primary") : undefined;
      const now = Date.now();
      setStyle((style) => {
        const current = kitOf(style);
        const assets = saved
          ? [
              ...current.assets.filter(
                (a) => !(a.kind === "logo" && (a.variant ?? "primary") === "primary"),
              ),
              saved,
            ]
          : current.assets;
        const next = applyReview({ ...current, assets }, review);
        if (extraction.website) next.website = extraction.website;
        return applyKitToStyle(style, next, { now, captionFont });
      });
      if (oldPrimary) removeKitFile(oldPrimary);
      closeReview();
      setPasted("");
      setPasteOpen(false);
      showToast(P.review.done);
    } finally {
      setConfirming(false);
    }
  };

  const applyAgain = (next: BrandKit) =>
    setStyle((style) => applyKitToStyle(style, next, { now: Date.now() }));
  const storeKit = (next: BrandKit) => setStyle((style) => ({ ...style, brandKit: next }));

  const issues = useMemo(
    () => [
      ...styleIssues(channel.style, namedFonts),
      ...coverIssues(titleTemplate(channel.style.cover), channel.style.brandKit, namedFonts),
    ],
    [channel.style, namedFonts],
  );

  const reading = busy === "extract" || busy === "web";
  return (
    <section
      ref={section}
      className={dragOver ? "bk-panel is-drag-over" : "bk-panel"}
      aria-label={P.title}
      {...browserDrag}
    >
      <CardHead title={P.title} tag={inUse ? P.inUse : P.notSet} tip={P.tip} />
      {toast && (
        <p className="bk-toast" role="status">
          {toast}
        </p>
      )}
      {dragOver && <div className="bk-drop">{P.dropOverlay}</div>}

      <FilesBlock
        kit={kit}
        fonts={fonts}
        busy={busy}
        onPickLogo={(v) => void pickLogo(v)}
        onRemove={removeAsset}
        onAddFont={() => void pickFont()}
        onAddCi={() => void pickCi()}
        onAddReference={() => void pickReference()}
        onAddMascot={() => void pickMascot()}
      />

      {results && (
        <section className="bk-results" aria-label={P.add.results(results.length)}>
          <h5>{P.add.results(results.length)}</h5>
          <ul>
            {results.map((row, i) => (
              <li key={i}>
                <Pill
                  tone={row.status === "ok" ? "green" : row.status === "partial" ? "amber" : "red"}
                >
                  {thBrand.verdict.status[row.status]}
                </Pill>{" "}
                <strong>{row.name}</strong> {row.why}
              </li>
            ))}
          </ul>
          <Button size="sm" variant="ghost" onClick={() => setResults(null)}>
            {P.add.closeResults}
          </Button>
        </section>
      )}

      {!review && (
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
              onChange={(e) => setAddress(e.target.value)}
            />
          </label>
          <Button
            size="sm"
            disabled={!inShell || address.trim() === "" || reading}
            onClick={() => void readWeb()}
          >
            {busy === "web" ? P.web.reading : P.web.read}
          </Button>
          {!inShell && <p className="muted">{P.web.appOnly}</p>}
          <div>
            <Button size="sm" variant="ghost" onClick={() => setPasteOpen(!pasteOpen)}>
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
                value={pasted}
                onChange={(e) => setPasted(e.target.value)}
              />
            </label>
          )}
          <Button
            size="sm"
            variant={inUse ? "secondary" : "primary"}
            disabled={!hasInput || reading}
            onClick={() => void readFiles()}
          >
            {reading && progress ? P.read.busy(progress) : inUse ? P.read.again : P.read.first}
          </Button>
          {!hasInput && <p className="muted">{P.read.needInput}</p>}
        </div>
      )}

      {review && extraction && (
        <ReviewPanel
          review={review}
          extraction={extraction}
          onReview={setReview}
          brandFonts={namedFonts}
          aiBusy={aiBusy}
          aiError={aiError}
          onAskAi={() => void askAi()}
          captionFont={captionFont}
          onCaptionFont={setCaptionFont}
          confirming={confirming}
          onCancel={closeReview}
          onConfirm={() => void confirm()}
        />
      )}

      {inUse && !review && (
        <>
          <KitSummary kit={kit} brandFonts={namedFonts} editing={editing} onEditing={setEditing} />
          {editing && (
            <KitEditor
              kit={kit}
              brandFontOptions={fontOptions}
              fontUploading={busy === "font"}
              onUploadFont={() => void pickFont()}
              onLook={applyAgain}
              onRules={storeKit}
            />
          )}
          <CiCheck
            issues={issues}
            onFix={() => applyAgain(kitOf(latestStyle()))}
            fixLabel={thBrand.check.fixHere}
          />
          <BrandSamples channel={channel} />
        </>
      )}
    </section>
  );
}
