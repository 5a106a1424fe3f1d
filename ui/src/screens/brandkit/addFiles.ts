// Adding files to a channel's brand kit: each file judged, copied into the kit (inside the app)
// or read into a data URL (in a plain browser), and made a logo, a brandbook file, a reference
// picture, a mascot or an uploaded brand font. What the files make is one change of the kit.
import { brandkitImport, brandkitRemove } from "../../bridge/brandkit";
import { brandReadFile } from "../../bridge/fonts";
import { errorText } from "../../bridge/errors";
import type { BrandAsset, BrandKit, BrandLogoVariant } from "../../lib/brandkit/kit";
import { transparentShare } from "../../lib/brandkit/color";
import { decodeInPage } from "../../lib/brandkit/pictures";
import {
  extensionOf,
  fileVerdict,
  logoVariantFromName,
  mediaTypeOf,
  type VerdictStatus,
} from "../../lib/brandkit/verdict";
import { BRAND_PREFIX } from "../../lib/fonts/catalogue";
import { loadBrandFont } from "../../lib/fonts/loader";
import { makeId } from "../../lib/project/ids";
import { readFileAsDataUrl } from "../../lib/style/files";
import { thBrand } from "../../i18n/thBrand";

const T = thBrand.panel;
const A = T.add;

export const BROWSER_FILE_LIMIT = 3_145_728;

/** A file to add: a native path inside the app, or a browser file outside it. */
export interface IncomingFile {
  name: string;
  path?: string;
  file?: Blob & { size: number };
}

export type AddTarget =
  | { kind: "auto" }
  | { kind: "logo"; variant: BrandLogoVariant }
  | { kind: "reference" }
  | { kind: "mascot" };

export interface AddRow {
  name: string;
  status: VerdictStatus;
  why: string;
}

/** An uploaded brand font as the channel's style keeps it. */
export interface StoredBrandFont {
  id: string;
  name: string;
  fileName: string;
  path?: string;
  src?: string;
}

export interface AddResult {
  rows: AddRow[];
  assets: BrandAsset[];
  fonts: StoredBrandFont[];
  /** Logos the new ones replace (same variant). */
  replaced: BrandAsset[];
  /** A new primary logo arrived. */
  newPrimary: boolean;
}

export interface AddDeps {
  inShell: boolean;
  channelId: string;
  importFile: typeof brandkitImport;
  readBrowserFile: (file: Blob) => Promise<string>;
  /** The share of see-through pixels of a picture (a data URL or a kit path). */
  transparency: (source: { path?: string; src?: string }) => Promise<number>;
  registerFont: (id: string, source: { path?: string; src?: string }) => Promise<boolean>;
  now: () => number;
}

export const LOGO_LABELS: Record<BrandLogoVariant, string> = {
  primary: T.logos.primary.label,
  mono: T.logos.mono.label,
  icon: T.logos.icon.label,
};

export const pageAddDeps = (channelId: string, inShell: boolean): AddDeps => ({
  inShell,
  channelId,
  importFile: brandkitImport,
  readBrowserFile: (file) => readFileAsDataUrl({ file }),
  transparency: async ({ path, src }) => {
    const url = src ?? (path ? await brandReadFile(path) : undefined);
    if (!url) return 0;
    const pixels = await decodeInPage(url, 128);
    return transparentShare(pixels.data);
  },
  registerFont: async (id, source) =>
    (await loadBrandFont({ id: `${BRAND_PREFIX}${id}`, ...source })) === "ready",
  now: Date.now,
});

const stem = (name: string) => name.replace(/\.[^.]+$/u, "");

/** Adds files for a target; never throws: every failure becomes its file's row. */
export async function addFiles(
  files: readonly IncomingFile[],
  target: AddTarget,
  kit: BrandKit,
  deps: AddDeps,
): Promise<AddResult> {
  const result: AddResult = { rows: [], assets: [], fonts: [], replaced: [], newPrimary: false };
  const takenVariants = new Set(
    kit.assets.filter((a) => a.kind === "logo").map((a) => (a.variant as string) ?? "primary"),
  );
  for (const incoming of files) {
    const name = incoming.name;
    const row = (status: VerdictStatus, why: string) => result.rows.push({ name, status, why });
    const hasPath = deps.inShell && typeof incoming.path === "string" && incoming.path !== "";
    const verdict = fileVerdict(name, hasPath);
    if (verdict.status === "unsupported") {
      row("unsupported", verdict.why);
      continue;
    }
    if (!hasPath && incoming.file && incoming.file.size > BROWSER_FILE_LIMIT) {
      row("unsupported", A.tooBigForBrowser);
      continue;
    }
    try {
      const stored = async (): Promise<{
        name: string;
        path?: string;
        src?: string;
        convertedFrom?: string;
        size?: number;
      }> => {
        if (hasPath) {
          const copied = await deps.importFile(deps.channelId, incoming.path!);
          return {
            name: copied.fileName,
            path: copied.path,
            size: copied.size,
            ...(copied.convertedFrom ? { convertedFrom: copied.convertedFrom } : {}),
          };
        }
        if (!incoming.file) throw new Error(thBrand.files.notFound);
        return { name, src: await deps.readBrowserFile(incoming.file), size: incoming.file.size };
      };

      if (verdict.route === "font") {
        if (target.kind !== "auto") {
          row("unsupported", A.fontNotPicture);
          continue;
        }
        const file = await stored();
        const id = makeId("font", deps.now());
        const source = file.path ? { path: file.path } : { src: file.src! };
        if (!(await deps.registerFont(id, source))) throw new Error(A.fontFailed);
        const fontName = stem(file.name);
        result.fonts.push({ id, name: fontName, fileName: file.name, ...source });
        row("ok", A.asFont(fontName));
        continue;
      }

      let kind: "logo" | "brandbook" | "reference" | "mascot";
      let variant: BrandLogoVariant | undefined;
      let guessed = false;
      if (target.kind !== "auto") {
        if (verdict.route !== "image") {
          row("unsupported", A.picturesOnly);
          continue;
        }
        kind = target.kind;
        if (target.kind === "logo") variant = target.variant;
      } else {
        const named = verdict.route === "image" ? logoVariantFromName(name) : undefined;
        if (named && !takenVariants.has(named)) {
          kind = "logo";
          variant = named;
          guessed = true;
        } else kind = "brandbook";
      }

      const file = await stored();
      const mime = mediaTypeOf(file.path ?? file.name);
      if (!mime) throw new Error(A.notSupported);
      const asset: BrandAsset = {
        id: makeId("bk", deps.now()),
        kind,
        ...(variant ? { variant } : {}),
        name: file.name,
        ...(file.path ? { path: file.path } : { src: file.src! }),
        mime,
        ...(file.convertedFrom ? { convertedFrom: file.convertedFrom } : {}),
        addedAt: deps.now(),
      };
      if (kind === "logo" && variant) {
        const jpeg = mime === "image/jpeg";
        const share = jpeg ? 0 : await deps.transparency(file).catch(() => 0);
        asset.transparent = share > 0.01;
        takenVariants.add(variant);
        for (const old of [...kit.assets, ...result.assets]) {
          if (
            old.kind === "logo" &&
            ((old.variant as string) ?? "primary") === variant &&
            old !== asset
          )
            result.replaced.push(old);
        }
        result.assets = result.assets.filter((a) => !result.replaced.includes(a));
        if (variant === "primary") result.newPrimary = true;
        let why = A.asLogo(LOGO_LABELS[variant]);
        if (guessed) why += A.guessed;
        if (!asset.transparent) why += A.background;
        row("ok", why);
      } else if (kind === "reference") row("ok", A.asReference);
      else if (kind === "mascot") row("ok", A.asMascot);
      else row(verdict.status, verdict.why);
      result.assets.push(asset);
    } catch (error) {
      row("unsupported", errorText(error, A.failed));
    }
  }
  return result;
}

/** The kit with a result's assets added and the logos they replace gone. */
export function kitWithAdded(kit: BrandKit, result: AddResult): BrandKit {
  const gone = new Set(result.replaced.map((a) => a.id));
  return { ...kit, assets: [...kit.assets.filter((a) => !gone.has(a.id)), ...result.assets] };
}

/** Deletes a kit file inside the app; a file that cannot be deleted is left. */
export function removeKitFile(asset: { path?: unknown }): void {
  if (typeof asset.path === "string" && asset.path !== "")
    void brandkitRemove(asset.path).catch(() => {});
}

/** The toast of a single file's result, for targets other than `auto`. */
export function singleToast(row: AddRow, isLogo: boolean): string {
  if (row.status === "unsupported") return row.why;
  if (isLogo) return A.named(row.name, row.why);
  return A.added(row.name);
}

export const isFontFile = (name: string) =>
  (["ttf", "otf", "woff", "woff2"] as readonly string[]).includes(extensionOf(name));
