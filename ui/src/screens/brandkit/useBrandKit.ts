// The brand-kit panel's state: adding the kit's files (picked or dropped), reading them or the
// brand's web site into a review, and confirming the review into the channel style.
import { useEffect, useMemo, useRef, useState, type DragEvent, type RefObject } from "react";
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
import { useChannelEdits } from "../shared/useChannelEdits";
import { thBrand } from "../../i18n/thBrand";
import { useTransientStatus } from "../../ui";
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
} from "./addFiles";
import {
  assetsWithPrimary,
  baseName,
  kitOf,
  pageCounts,
  storedFonts,
  withoutAsset,
  withPageCounts,
} from "./brandkitRules";
import type { BusySlot } from "./FilesBlock";

const P = thBrand.panel;
const TOAST_MS = 3200;

export interface BrandKitPanelProps {
  channel: Channel;
  /** The screen's own way of changing the style; the store's when absent. */
  onStyle?: (change: (style: ChannelStyle) => ChannelStyle) => void;
}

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

/** What the panel's parts share: the channel's style, the busy slot and the toast line. */
interface KitContext {
  channel: Channel;
  inShell: boolean;
  busy: BusySlot | null;
  setBusy: (slot: BusySlot | null) => void;
  showToast: (text: string | null) => void;
  latestStyle: () => ChannelStyle;
  setStyle: (change: (style: ChannelStyle) => ChannelStyle) => void;
}

export type KitFiles = ReturnType<typeof useKitFiles>;

/** Adding and removing the kit's files. */
function useKitFiles(ctx: KitContext) {
  const { channel, inShell, setBusy, showToast, latestStyle, setStyle } = ctx;
  const [results, setResults] = useState<AddRow[] | null>(null);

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
    setStyle((style) => withoutAsset(style, asset));
    removeKitFile(asset);
  };

  return {
    results,
    closeResults: () => setResults(null),
    add,
    pickLogo,
    pickCi,
    pickReference,
    pickMascot,
    pickFont,
    removeAsset,
  };
}

/** Files dropped on the section: the web view's own events inside the app, the page's outside. */
function useKitDrop(ctx: KitContext, section: RefObject<HTMLElement | null>, add: KitFiles["add"]) {
  const { inShell } = ctx;
  const [dragOver, setDragOver] = useState(false);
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
  }, [inShell, section]);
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
  return { dragOver, browserDrag };
}

export type KitReading = ReturnType<typeof useKitReading>;

/** Reading the files, pasted text or web site into a review, and confirming it. */
function useKitReading(ctx: KitContext, kit: BrandKit, fonts: NamedBrandFont[]) {
  const { channel, setBusy, showToast, latestStyle, setStyle } = ctx;
  const [progress, setProgress] = useState("");
  const [extraction, setExtraction] = useState<Extraction | null>(null);
  const [review, setReview] = useState<Review | null>(null);
  const [aiBusy, setAiBusy] = useState(false);
  const [aiError, setAiError] = useState("");
  const [captionFont, setCaptionFont] = useState(false);
  const [editing, setEditing] = useState(false);
  const [pasted, setPasted] = useState("");
  const [pasteOpen, setPasteOpen] = useState(false);
  const [address, setAddress] = useState(kit.website ?? "");
  const [confirming, setConfirming] = useState(false);

  const openReview = (read: Extraction) => {
    setExtraction(read);
    setReview(startReview(read, brandLogoOf(kitOf(latestStyle()), "primary") !== undefined));
    setAiError("");
    setEditing(false);
  };

  const readFiles = async () => {
    setBusy("extract");
    try {
      const read = await readDocuments(kit.assets, fonts, (label) => setProgress(label), pasted);
      const counts = pageCounts(read.analysed);
      if (counts.size > 0) setStyle((style) => withPageCounts(style, counts));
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
        const next = applyReview({ ...current, assets: assetsWithPrimary(current, saved) }, review);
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

  return {
    progress,
    extraction,
    review,
    setReview,
    aiBusy,
    aiError,
    captionFont,
    setCaptionFont,
    editing,
    setEditing,
    pasted,
    setPasted,
    pasteOpen,
    setPasteOpen,
    address,
    setAddress,
    confirming,
    hasInput: kit.assets.length > 0 || pasted.trim() !== "",
    readFiles,
    readWeb,
    askAi,
    closeReview,
    confirm,
  };
}

export function useBrandKit(props: BrandKitPanelProps) {
  const { channel } = props;
  const store = useStore();
  const channelEdits = useChannelEdits();
  const inShell = isInShell();
  const kit = useMemo(() => kitOf(channel.style), [channel.style]);
  const fonts = useMemo(() => storedFonts(channel.style), [channel.style]);
  const namedFonts: NamedBrandFont[] = fonts;
  const fontOptions = useMemo(() => brandFontOptions(channel), [channel]);
  const [busy, setBusy] = useState<BusySlot | null>(null);
  const [toast, showToast] = useTransientStatus(TOAST_MS);
  const section = useRef<HTMLElement>(null);

  const ctx: KitContext = {
    channel,
    inShell,
    busy,
    setBusy,
    showToast,
    latestStyle: () => store.channelById(channel.id)?.style ?? channel.style,
    setStyle: (change) =>
      props.onStyle ? props.onStyle(change) : channelEdits.setStyle(channel.id, change),
  };
  const files = useKitFiles(ctx);
  const drop = useKitDrop(ctx, section, files.add);
  const reading = useKitReading(ctx, kit, fonts);

  const applyAgain = (next: BrandKit) =>
    ctx.setStyle((style) => applyKitToStyle(style, next, { now: Date.now() }));
  const storeKit = (next: BrandKit) => ctx.setStyle((style) => ({ ...style, brandKit: next }));

  const issues = useMemo(
    () => [
      ...styleIssues(channel.style, namedFonts),
      ...coverIssues(titleTemplate(channel.style.cover), channel.style.brandKit, namedFonts),
    ],
    [channel.style, namedFonts],
  );

  return {
    inShell,
    kit,
    fonts,
    namedFonts,
    fontOptions,
    inUse: kit.confirmedAt !== undefined,
    busy,
    toast,
    section,
    files,
    drop,
    reading,
    issues,
    applyAgain,
    storeKit,
    fixStyle: () => applyAgain(kitOf(ctx.latestStyle())),
  };
}
