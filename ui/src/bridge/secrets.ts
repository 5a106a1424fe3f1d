// Provider keys in the system's credential store. The page only learns whether a key exists.
import { invokeText } from "./invoke";
import { isInShell } from "./internals";
import { th } from "../i18n/th";

export type KeyProvider = "anthropic" | "openai" | "gemini" | "elevenlabs" | "pexels" | "pixabay";

export const secretKeyName = (provider: KeyProvider): string => `key.${provider}`;

// Outside the shell: which names were set in this page session (never the values).
const mockNames = new Set<string>();

export async function secretSet(name: string, value: string): Promise<void> {
  if (isInShell()) {
    await invokeText("secret_set", { name, value });
    return;
  }
  if (value.trim() === "") throw new Error(th.errors.blankSecret);
  mockNames.add(name);
}

export function secretHas(name: string): Promise<boolean> {
  if (isInShell()) return invokeText<boolean>("secret_has", { name });
  return Promise.resolve(mockNames.has(name));
}

export async function secretDelete(name: string): Promise<void> {
  if (isInShell()) {
    await invokeText("secret_delete", { name });
    return;
  }
  mockNames.delete(name);
}
