// What the program can make of a brand file, by its extension: whether and how it is read, its
// media type, and the logo variant its file name suggests.
import type { BrandLogoVariant } from "./kit";
import { thBrand } from "../../i18n/thBrand";

const T = thBrand.verdict;

export type VerdictStatus = "ok" | "partial" | "unsupported";
export type VerdictRoute = "pdf" | "doc" | "text" | "image" | "font" | "none";

export interface FileVerdict {
  status: VerdictStatus;
  route: VerdictRoute;
  why: string;
}

export const PICTURE_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "svg"] as const;
/** Picture kinds the back end turns into PNG on import, so only inside the shell. */
export const CONVERTED_EXTENSIONS = [
  "gif",
  "bmp",
  "ico",
  "tif",
  "tiff",
  "heic",
  "heif",
  "avif",
] as const;
export const FONT_EXTENSIONS = ["ttf", "otf", "woff", "woff2"] as const;
export const IMAGE_EXTENSIONS: readonly string[] = [...PICTURE_EXTENSIONS, ...CONVERTED_EXTENSIONS];
export const CI_EXTENSIONS: readonly string[] = [
  "pdf",
  "ai",
  "pptx",
  "docx",
  "odp",
  "odt",
  "key",
  "txt",
  "md",
  ...IMAGE_EXTENSIONS,
];

/** The lower-case extension of a file name ("" without one). */
export function extensionOf(name: string): string {
  const base = name.split(/[\\/]/u).pop() ?? "";
  const dot = base.lastIndexOf(".");
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : "";
}

const unsupported = (why: string): FileVerdict => ({ status: "unsupported", route: "none", why });

/** What reading a file of this name can give; `inShell` when it has a path in the app. */
export function fileVerdict(name: string, inShell: boolean): FileVerdict {
  const ext = extensionOf(name);
  const shellOnly = (verdict: FileVerdict): FileVerdict =>
    inShell ? verdict : unsupported(T.appOnly);
  if (ext === "") return unsupported(T.noExtension);
  if (ext === "pdf") return { status: "ok", route: "pdf", why: T.pdf };
  if (ext === "ai") return shellOnly({ status: "ok", route: "pdf", why: T.ai });
  if (ext === "key") return shellOnly({ status: "partial", route: "doc", why: T.key });
  if (["pptx", "docx", "odp", "odt"].includes(ext))
    return shellOnly({ status: "ok", route: "doc", why: T.office });
  if (ext === "txt" || ext === "md") return { status: "ok", route: "text", why: T.text };
  if ((PICTURE_EXTENSIONS as readonly string[]).includes(ext))
    return { status: "partial", route: "image", why: T.image };
  if ((CONVERTED_EXTENSIONS as readonly string[]).includes(ext))
    return shellOnly({ status: "partial", route: "image", why: T.converted(ext) });
  if ((FONT_EXTENSIONS as readonly string[]).includes(ext))
    return { status: "ok", route: "font", why: T.font };
  if (ext === "eps" || ext === "ps") return unsupported(T.eps);
  if (["pptm", "docm", "potm", "ppsm", "dotm"].includes(ext)) return unsupported(T.macro);
  if (["ppt", "doc", "pps"].includes(ext)) return unsupported(T.oldOffice);
  if (["psd", "sketch", "fig", "xd", "indd", "cdr"].includes(ext)) return unsupported(T.design);
  if (ext === "pages" || ext === "numbers") return unsupported(T.pages);
  if (["zip", "rar", "7z"].includes(ext)) return unsupported(T.archive);
  return unsupported(T.other(ext));
}

const MEDIA_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  svg: "image/svg+xml",
  pdf: "application/pdf",
  txt: "text/plain",
  md: "text/markdown",
  pptx: "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  odp: "application/vnd.oasis.opendocument.presentation",
  odt: "application/vnd.oasis.opendocument.text",
  key: "application/vnd.apple.keynote",
};

/** The media type of a kit file by its extension; undefined for kinds a kit cannot hold. */
export function mediaTypeOf(name: string): string | undefined {
  return MEDIA_TYPES[extensionOf(name)];
}

const LOGO_WORDS = /logo|โลโก้|brandmark|wordmark|logotype/u;
const MONO_WORDS = /white|mono|negative|reverse|knockout|ขาว|สีเดียว/u;
const ICON_WORDS = /icon|symbol|mark-only|ไอคอน|สัญลักษณ์/u;

/** The logo variant a file name says ("logo-white.png" → `mono`), or undefined. */
export function logoVariantFromName(name: string): BrandLogoVariant | undefined {
  const lower = (name.split(/[\\/]/u).pop() ?? name).toLowerCase();
  if (LOGO_WORDS.test(lower)) {
    if (MONO_WORDS.test(lower)) return "mono";
    if (ICON_WORDS.test(lower)) return "icon";
    return "primary";
  }
  if (/icon|symbol|favicon|ไอคอน|สัญลักษณ์/u.test(lower)) return "icon";
  return undefined;
}
