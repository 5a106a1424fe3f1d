// Provider keys in the system's credential store. The page only learns whether a key exists.
import { invokeText } from "./invoke";

export { secretKeyName, type KeyProvider } from "./shapes/aiCatalog";

export async function secretSet(name: string, value: string): Promise<void> {
  await invokeText("secret_set", { name, value });
}

export function secretHas(name: string): Promise<boolean> {
  return invokeText("secret_has", { name });
}

export async function secretDelete(name: string): Promise<void> {
  await invokeText("secret_delete", { name });
}
