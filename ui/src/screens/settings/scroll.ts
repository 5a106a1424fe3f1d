// Where the settings scroll to for `?section=`: the section's element 24 px below the top of the
// scroll area (the account section to the very top), never past the end.
export const SECTION_OFFSET_PX = 24;
export const DEFAULT_SECTION = "acc";

export interface ScrollFacts {
  /** The section element's top and the scroll area's top, in the viewport. */
  elementTop: number;
  areaTop: number;
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

export function sectionScrollTop(section: string, facts: ScrollFacts | null): number | null {
  if (section === DEFAULT_SECTION) return 0;
  if (!facts) return null;
  const wanted = facts.elementTop - facts.areaTop + facts.scrollTop - SECTION_OFFSET_PX;
  const end = Math.max(0, facts.scrollHeight - facts.clientHeight);
  return Math.round(Math.min(Math.max(0, wanted), end));
}

/** Scrolls `area` to the section; nothing happens for a section that is not on the page. */
export function scrollToSection(area: HTMLElement, section: string): void {
  const element = area.ownerDocument.getElementById(`set-${section}`);
  const top = sectionScrollTop(
    section,
    element
      ? {
          elementTop: element.getBoundingClientRect().top,
          areaTop: area.getBoundingClientRect().top,
          scrollTop: area.scrollTop,
          scrollHeight: area.scrollHeight,
          clientHeight: area.clientHeight,
        }
      : null,
  );
  if (top !== null) area.scrollTop = top;
}
