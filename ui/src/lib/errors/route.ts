// Routes go into crash reports without anything that names the user's work: ids become
// placeholders, long segments (file names, tokens) are dropped, and of the query only a short
// settings section survives.

const ID_ROUTE = /^\/(project|channel)\/[^/?#]+/;
const SECTION = /^[a-z-]{1,20}$/;
const LONG_SEGMENT = 40;

/** "/project/abc123/render?section=x&token=1" → "/project/:id/render?section=x". */
export function sanitizeRoute(route: string): string {
  const queryAt = route.search(/[?#]/);
  const rawPath = queryAt < 0 ? route : route.slice(0, queryAt);
  const query = queryAt < 0 || route[queryAt] !== "?" ? "" : route.slice(queryAt + 1).split("#")[0];

  const path = rawPath
    .replace(ID_ROUTE, (_whole, area: string) => `/${area}/:id`)
    .split("/")
    .map((segment) => (segment.length > LONG_SEGMENT ? ":long" : segment))
    .join("/");

  const section = new URLSearchParams(query).get("section");
  return section !== null && SECTION.test(section) ? `${path}?section=${section}` : path;
}
