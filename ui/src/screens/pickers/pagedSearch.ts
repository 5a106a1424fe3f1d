// Paged search of the free catalogue, shared by the music and the sound search: page 1 replaces
// the results, later pages append only results not shown yet (the catalogue repeats items across
// pages), and an answer that arrives after the query, length or page changed is dropped.
import { useCallback, useRef, useState } from "react";
import type { MusicResult, MusicSearchPage } from "../../bridge";
import { normalizeError, type PageError } from "../../bridge/errors";

export function mergeResults(
  shown: readonly MusicResult[],
  page: readonly MusicResult[],
  pageNo: number,
): MusicResult[] {
  if (pageNo <= 1) return [...page];
  const seen = new Set(shown.map((r) => r.id));
  const out = [...shown];
  for (const r of page) {
    if (seen.has(r.id)) continue;
    seen.add(r.id);
    out.push(r);
  }
  return out;
}

export type SearchLength = "any" | "short" | "medium";

export interface PagedSearchState {
  query: string;
  length: SearchLength;
  page: number;
  results: MusicResult[];
  hasNext: boolean;
  searching: boolean;
  error: PageError | null;
}

export function usePagedSearch(
  search: (q: { query: string; length: SearchLength; page: number }) => Promise<MusicSearchPage>,
  emptyQueryText: string,
) {
  const [state, setState] = useState<PagedSearchState>({
    query: "",
    length: "any",
    page: 1,
    results: [],
    hasNext: false,
    searching: false,
    error: null,
  });
  const ticket = useRef(0);
  const shown = useRef<MusicResult[]>([]);

  const run = useCallback(
    async (query: string, length: SearchLength, page: number) => {
      const q = query.trim();
      const mine = ++ticket.current;
      if (!q) {
        setState((s) => ({
          ...s,
          query,
          length,
          searching: false,
          error: { code: "invalid_request", message: emptyQueryText, status: 0 },
        }));
        return;
      }
      setState((s) => ({ ...s, query, length, page, searching: true, error: null }));
      try {
        const answer = await search({ query: q, length, page });
        if (mine !== ticket.current) return;
        const results = mergeResults(page <= 1 ? [] : shown.current, answer.results, page);
        shown.current = results;
        setState((s) => ({ ...s, results, hasNext: answer.hasNext, searching: false }));
      } catch (failure) {
        if (mine !== ticket.current) return;
        setState((s) => ({ ...s, searching: false, error: normalizeError(failure) }));
      }
    },
    [search, emptyQueryText],
  );

  return {
    state,
    /** A new search from page 1. */
    search: (query: string, length: SearchLength = state.length) => run(query, length, 1),
    more: () => run(state.query, state.length, state.page + 1),
    setQuery: (query: string) => setState((s) => ({ ...s, query })),
  };
}
