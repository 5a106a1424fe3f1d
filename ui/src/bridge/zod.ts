// The schema library as the page uses it: zod's tree-shakable build (`zod/mini`, functions in
// place of methods: `z.optional(z.string())`), so the page carries only the checks it uses. The
// page's content security policy forbids eval, so zod's compiled parsers are switched off before
// any schema runs, and the English messages are set as the full build's are (replies of the
// wrong shape are named with them); import `z` from here only.
import * as z from "zod/mini";
import { en } from "zod/locales";

z.config({ ...en(), jitless: true });

export { z };
