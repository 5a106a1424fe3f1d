// The Rorov service's addresses as the back end resolves them.
import { invokeText } from "./invoke";
import { checked, z } from "./reply";

const endpointsSchema = z.looseObject({
  effective: z.optional(
    z.looseObject({
      accountApiSource: z.optional(z.string()),
      relaySource: z.optional(z.string()),
    }),
  ),
});
export type RorovEndpoints = z.infer<typeof endpointsSchema>;

export function rorovGetEndpoints(): Promise<RorovEndpoints | null> {
  return invokeText("rorov_get_endpoints").then(
    checked("rorov_get_endpoints", z.nullable(endpointsSchema)),
  );
}
