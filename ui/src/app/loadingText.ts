// The loading line's text. The build also draws it into index.html (vite/loadingLine.ts), so the
// window shows it with the page's first document, before any script.
export const SHELL_TEXTS = { loading: "กำลังโหลด…" } as const;
