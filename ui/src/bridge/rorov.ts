// The Rorov service's addresses as the back end resolves them.
import type { ResolvedEndpoints, RorovEndpoints } from "./commands.gen";
import { invokeText } from "./invoke";
import { checked, z } from "./reply";

export type { RorovEndpoints } from "./commands.gen";

const endpointSource = z.enum(["default", "settings", "env"]);

const resolvedSchema = z.looseObject({
  accountApi: z.string(),
  relay: z.string(),
  accountApiSource: endpointSource,
  relaySource: endpointSource,
}) satisfies z.ZodMiniType<ResolvedEndpoints>;

const endpointsSchema = z.looseObject({
  effective: resolvedSchema,
  saved: z.looseObject({ accountApi: z.optional(z.string()), relay: z.optional(z.string()) }),
  defaultAccountApi: z.string(),
  defaultRelay: z.string(),
}) satisfies z.ZodMiniType<RorovEndpoints>;

export function rorovGetEndpoints(): Promise<RorovEndpoints> {
  return invokeText("rorov_get_endpoints").then(checked("rorov_get_endpoints", endpointsSchema));
}
