// Provider keys in the system's credential store. The page only learns whether a key exists.
import type { CommandReplies } from "./commands.gen";
import { invokeText } from "./invoke";
import { checked, z } from "./reply";

export { secretKeyName, type KeyProvider } from "./shapes/aiCatalog";

export async function secretSet(name: string, value: string): Promise<void> {
  await invokeText("secret_set", { name, value });
}

const hasReplySchema = z.boolean() satisfies z.ZodMiniType<CommandReplies["secret_has"]>;

export function secretHas(name: string): Promise<boolean> {
  return invokeText("secret_has", { name }).then(checked("secret_has", hasReplySchema));
}

export async function secretDelete(name: string): Promise<void> {
  await invokeText("secret_delete", { name });
}
