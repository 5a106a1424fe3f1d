// The loading line's text. The build also writes it into index.html, with a face made for it
// (vite/loadingLine.ts), so it is drawn with the page's first document, before any script.
export const SHELL_TEXTS = { loading: "กำลังโหลด…" } as const;
