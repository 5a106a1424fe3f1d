// The schema library as the page uses it. The page's content security policy forbids eval, so
// zod's compiled parsers are switched off before any schema runs; import `z` from here only.
import { z } from "zod";

z.config({ jitless: true });

export { z };
