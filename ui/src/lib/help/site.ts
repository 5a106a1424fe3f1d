// The product's help site: one page per wizard step and a few more, and the chat page that is
// told the running version and the kind of system.

/** The help site's pages live below this address. */
export const HELP_BASE = "https://zorvik.app/help/";
export const HELP_ORIGIN = new URL(HELP_BASE).origin;

export const HELP_PAGES = {
  script: "step-script",
  footage: "step-footage",
  story: "step-story",
  storyboard: "step-storyboard",
  finish: "step-finish",
  render: "step-render",
  export: "step-export",
  voiceover: "voiceover-project",
  localAi: "local-ai-setup",
} as const;

export type HelpPageKey = keyof typeof HELP_PAGES;

/** The address of a page of the help site ("step-story"), or of its first page without one. */
export function helpPageUrl(page?: string): string {
  return page ? `${HELP_BASE}${page}.html` : HELP_BASE;
}

export type HelpOs = "mac" | "windows" | "other";

export function osOfAgent(agent: string): HelpOs {
  if (/Mac/i.test(agent)) return "mac";
  if (/Windows/i.test(agent)) return "windows";
  return "other";
}

const SAFE_VERSION = /^[A-Za-z0-9.+-]{1,32}$/;

/** The chat page, told the version (when it looks like one) and the kind of system. */
export function chatUrl(version: string | null, agent: string): string {
  const query = new URLSearchParams();
  if (version && SAFE_VERSION.test(version)) query.set("v", version);
  query.set("os", osOfAgent(agent));
  return `${HELP_ORIGIN}/chat?${query}`;
}

/** Only https addresses on the help site's own origin are opened as help. */
export function isHelpAddress(url: string): boolean {
  try {
    const parsed = new URL(url);
    return (
      parsed.protocol === "https:" &&
      parsed.origin === HELP_ORIGIN &&
      parsed.username === "" &&
      parsed.password === ""
    );
  } catch {
    return false;
  }
}
