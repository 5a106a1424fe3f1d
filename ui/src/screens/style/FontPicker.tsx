// The font picker of the channel style: catalogue families, families downloaded on use and the
// brand's uploaded fonts, each shown in its own face (or, for a family not on the machine yet,
// in the library's picture of it); a weight select, and the pop-up list with search, categories
// and keys.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { thEdit } from "../../i18n/thEdit";
import {
  BRAND_PREFIX,
  cssFamily,
  FONT_CATEGORIES,
  searchFonts,
  type FontCategory,
  type FontFamily,
} from "../../lib/fonts";
import {
  currentCatalogue,
  downloadFontFile,
  fontFileState,
  fontStore,
  loadFont,
  type FontStoreState,
} from "../../lib/fonts/loader";
import type { LibraryPreview } from "../../lib/fonts/library";
import { formatBytes } from "../../lib/output";
import { Button, ToggleChip } from "../../ui";
import { fontWeights, weightForChoice } from "./fontChoice";
import type { BrandFontOption } from "../../lib/fonts/brandFonts";

export type { BrandFontOption };

export const FONT_TEXTS = {
  choose: (label: string) => `เลือก${label}`,
  weight: "น้ำหนัก",
  weightOption: (name: string, w: number) => `${name} (${w})`,
  onUse: " · โหลดเมื่อใช้",
  upload: "อัปโหลด",
  uploading: "กำลังเพิ่มฟอนต์",
  uploadTip:
    "ไม่มีฟอนต์ที่ต้องการในรายการ (เช่น เปลือก)? อัปโหลดไฟล์ .ttf / .otf ของคุณ ใช้ได้ทั้งตอนตัดต่อและตอนส่งออก CapCut / Final Cut",
  installed: "ดาวน์โหลดแล้ว",
  downloading: "กำลังโหลด…",
  failed: "โหลดไม่สำเร็จ · แตะเพื่อลองใหม่",
  remote: (size: string) => `โหลดเมื่อใช้ · ${size}`,
  downloadingLine: (name: string) => `กำลังดาวน์โหลดฟอนต์ ${name} …`,
  failedLine: (name: string) =>
    `ดาวน์โหลดฟอนต์ ${name} ไม่สำเร็จ (ต่ออินเทอร์เน็ตแล้วลองใหม่) ระหว่างนี้ใช้ฟอนต์ใกล้เคียงแทน`,
  retry: "ลองใหม่",
  search: "ค้นหาฟอนต์ เช่น Kanit, ลายมือ",
  all: "ทั้งหมด",
  brandGroup: "ฟอนต์ของแบรนด์",
  brandMissing: "ไม่พบไฟล์ฟอนต์ ลองอัปโหลดใหม่",
  empty: "ไม่พบฟอนต์ที่ค้นหา · กด “อัปโหลด” เพื่อเพิ่มไฟล์ฟอนต์",
} as const;
const T = FONT_TEXTS;

interface Option {
  value: string;
  name: string;
  group: string;
  note?: string;
  family?: FontFamily;
  disabled?: boolean;
}

function useFontStore(): FontStoreState {
  const get = () => fontStore.state;
  return useSyncExternalStore(fontStore.subscribe, get, get);
}

/** The library's picture of a downloadable family whose file at `weight` is not here yet. */
function previewOf(family: FontFamily | undefined, weight: number): LibraryPreview | undefined {
  const file = family?.library?.get(weight);
  if (!family || family.shipped || !file || fontFileState(file).state === "installed") return;
  return fontStore.state.index.families.find((f) => f.family === family.family)?.preview;
}

/**
 * Runs `run` once the element first comes into view (at once where nothing can watch for it);
 * answers the function that stops watching.
 */
function onceInView(element: Element, run: () => void): () => void {
  if (typeof IntersectionObserver === "undefined") {
    run();
    return () => undefined;
  }
  const observer = new IntersectionObserver((entries) => {
    if (entries.some((e) => e.isIntersecting)) {
      observer.disconnect();
      run();
    }
  });
  observer.observe(element);
  return () => observer.disconnect();
}

/**
 * An option's sample: the text in the font's face, or the library's picture while the family is
 * not on the machine (asked for once the option comes into view; the text stays on failure).
 */
function FontSample(props: { value: string; preview: LibraryPreview | undefined }) {
  const { preview } = props;
  const [shown, setShown] = useState<{ file: string; src: string }>();
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = box.current;
    if (!preview || !element) return;
    let live = true;
    const stop = onceInView(
      element,
      () =>
        void import("../../lib/fonts/preview")
          .then(({ fontPreview }) => fontPreview(preview))
          .then(
            (src) => {
              if (live && src) setShown({ file: preview.file, src });
            },
            () => undefined,
          ),
    );
    return () => {
      live = false;
      stop();
    };
  }, [preview]);
  const brand = props.value.startsWith(BRAND_PREFIX);
  return (
    <div
      ref={box}
      style={{ fontFamily: brand ? cssFamily(props.value) : `${cssFamily(props.value)}, Prompt` }}
    >
      {preview && shown?.file === preview.file ? (
        <img
          className="st-font__preview"
          src={shown.src}
          alt={thEdit.fonts.sample}
          style={{ height: 28, maxWidth: "100%" }}
        />
      ) : (
        thEdit.fonts.sample
      )}
    </div>
  );
}

function downloadState(family: FontFamily | undefined, weight: number): string | null {
  const file = family?.library?.get(weight);
  if (!family || family.shipped || !file) return null;
  const s = fontFileState(file);
  if (s.state === "installed") return T.installed;
  if (s.state === "downloading") return T.downloading;
  if (s.state === "error") return T.failed;
  return T.remote(formatBytes(file.bytes));
}

export function FontPicker(props: {
  label: string;
  value: string;
  weight: number;
  onChange: (font: string, weight: number) => void;
  brandFonts?: readonly BrandFontOption[];
  onUploadBrand?: () => void;
  uploading?: boolean;
  /** The families offered; the page's catalogue when absent. */
  catalogue?: readonly FontFamily[];
}) {
  useFontStore();
  const catalogue = props.catalogue ?? currentCatalogue();
  const brands = props.brandFonts ?? [];
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [category, setCategory] = useState<FontCategory | "all" | "brand">("all");
  const [active, setActive] = useState(0);
  const trigger = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void fontStore.load();
  }, []);

  // The trigger shows the font in its own face, loaded once the button comes into view.
  useEffect(() => {
    const button = trigger.current;
    if (!button || props.value.startsWith(BRAND_PREFIX)) return;
    return onceInView(
      button,
      () => void loadFont(props.value, props.weight).catch(() => undefined),
    );
  }, [props.value, props.weight]);

  const brand = brands.find((b) => b.id === props.value);
  const family = catalogue.find((f) => f.family === props.value);
  const name = brand?.name ?? props.value;
  const weights = fontWeights(props.value, catalogue);
  const state = family ? family.library?.get(props.weight) : undefined;
  const fileState = state ? fontFileState(state) : undefined;

  const fetchWeight = (fam: FontFamily | undefined, weight: number) => {
    const file = fam?.library?.get(weight);
    if (fam && !fam.shipped && file && fontFileState(file).state !== "installed") {
      void downloadFontFile(file).catch(() => {});
    }
  };

  const q = query.trim().toLowerCase();
  const options: Option[] = [];
  if (category === "all" || category === "brand") {
    for (const b of brands) {
      if (q && !b.name.toLowerCase().includes(q) && !T.brandGroup.includes(q)) continue;
      options.push({
        value: b.id,
        name: b.name,
        group: T.brandGroup,
        note: b.missing ? T.brandMissing : b.file,
        disabled: b.missing === true,
      });
    }
  }
  if (category !== "brand") {
    for (const f of searchFonts(query, category, catalogue)) {
      options.push({
        value: f.family,
        name: f.family,
        group: thEdit.fonts.categories[f.category],
        note: f.note,
        family: f,
      });
    }
  }

  const show = () => {
    const at = options.findIndex((o) => o.value === props.value);
    setActive(Math.max(0, at));
    setOpen(true);
  };
  const close = (refocus: boolean) => {
    setOpen(false);
    setQuery("");
    if (refocus) trigger.current?.focus();
  };
  const choose = (option: Option | undefined) => {
    if (!option || option.disabled) return;
    const weight = weightForChoice(option.value, props.weight, catalogue);
    props.onChange(option.value, weight);
    fetchWeight(option.family, weight);
    close(true);
  };

  useEffect(() => {
    if (!open) return;
    searchRef.current?.focus();
    const outside = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node) && e.target !== trigger.current) close(false);
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  useEffect(() => {
    box.current
      ?.querySelector<HTMLElement>(`[data-index="${active}"]`)
      ?.scrollIntoView?.({ block: "nearest" });
  }, [active, open]);

  const onKey = (e: React.KeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setActive((i) => Math.min(options.length - 1, i + 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setActive((i) => Math.max(0, i - 1));
    } else if (e.key === "Enter") {
      e.preventDefault();
      choose(options[active]);
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      close(true);
    }
  };

  let lastGroup = "";
  return (
    <div className="st-font">
      <button
        ref={trigger}
        type="button"
        className="field__input st-font__trigger"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={`${props.label}: ${name}`}
        style={{ fontFamily: `${cssFamily(props.value)}, Prompt`, fontWeight: props.weight }}
        onClick={() => (open ? close(false) : show())}
      >
        {name}
      </button>{" "}
      <select
        className="field__input"
        aria-label={T.weight}
        disabled={weights.length < 2}
        value={props.weight}
        onChange={(e) => {
          const w = Number(e.target.value);
          props.onChange(props.value, w);
          fetchWeight(family, w);
        }}
      >
        {weights.map((w) => {
          const file = family?.library?.get(w);
          const later =
            family && !family.shipped && file && fontFileState(file).state !== "installed";
          return (
            <option key={w} value={w}>
              {T.weightOption(thEdit.fonts.weights[w] ?? String(w), w)}
              {later ? T.onUse : ""}
            </option>
          );
        })}
      </select>{" "}
      {props.onUploadBrand && (
        <Button
          size="sm"
          title={T.uploadTip}
          disabled={props.uploading}
          onClick={props.onUploadBrand}
        >
          {props.uploading ? T.uploading : T.upload}
        </Button>
      )}{" "}
      {downloadState(family, props.weight) && (
        <span className="muted">{downloadState(family, props.weight)}</span>
      )}
      {fileState?.state === "downloading" && <p className="muted">{T.downloadingLine(name)}</p>}
      {fileState?.state === "error" && (
        <p className="form-error">
          {T.failedLine(name)}{" "}
          <Button size="sm" onClick={() => fetchWeight(family, props.weight)}>
            {T.retry}
          </Button>
        </p>
      )}
      {open && (
        <div
          ref={box}
          className="st-font__pop card"
          role="dialog"
          aria-label={T.choose(props.label)}
          onKeyDown={onKey}
        >
          <input
            ref={searchRef}
            type="search"
            className="field__input"
            aria-label={T.search}
            placeholder={T.search}
            value={query}
            onChange={(e) => {
              setQuery(e.target.value);
              setActive(0);
            }}
          />
          <div className="pk-chips">
            <ToggleChip pressed={category === "all"} onClick={() => setCategory("all")}>
              {T.all}
            </ToggleChip>
            {FONT_CATEGORIES.map((c) => (
              <ToggleChip key={c} pressed={category === c} onClick={() => setCategory(c)}>
                {thEdit.fonts.categories[c]}
              </ToggleChip>
            ))}
            {brands.length > 0 && (
              <ToggleChip pressed={category === "brand"} onClick={() => setCategory("brand")}>
                {T.brandGroup}
              </ToggleChip>
            )}
          </div>
          {options.length === 0 ? (
            <p className="muted">{T.empty}</p>
          ) : (
            <ul role="listbox" className="pk-list st-font__list">
              {options.map((o, i) => {
                const header = o.group !== lastGroup ? o.group : null;
                lastGroup = o.group;
                const weightAt = weightForChoice(o.value, props.weight, catalogue);
                const badge = downloadState(o.family, weightAt);
                return (
                  <li key={`${o.group}:${o.value}`}>
                    {header && <h6>{header}</h6>}
                    <div
                      role="option"
                      data-index={i}
                      aria-selected={i === active}
                      aria-disabled={o.disabled}
                      className={`pk-row${i === active ? " is-active" : ""}`}
                      onMouseEnter={() => setActive(i)}
                      onClick={() => choose(o)}
                    >
                      <div className="pk-row__body">
                        <div className="pk-row__title">
                          {o.name}
                          {o.family?.nameTh ? ` · ${o.family.nameTh}` : ""}
                        </div>
                        <div className={o.disabled ? "form-error" : "muted"}>
                          {o.note}
                          {badge ? ` · ${badge}` : ""}
                        </div>
                        <FontSample value={o.value} preview={previewOf(o.family, weightAt)} />
                      </div>
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
