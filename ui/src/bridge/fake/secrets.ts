// Keys outside the shell: only which names were set in this page session, never the values.
import { th } from "../../i18n/th";
import type { FakeAnswers } from "./table";

const names = new Set<string>();

export function hasSecret(name: string): boolean {
  return names.has(name);
}

export const secretAnswers: FakeAnswers = {
  secret_set({ name, value }) {
    // The back end refuses a blank key with its plain Thai text.
    if (value.trim() === "") throw th.errors.blankSecret;
    names.add(name);
    return null;
  },
  secret_has: ({ name }) => names.has(name),
  secret_delete({ name }) {
    names.delete(name);
    return null;
  },
};
