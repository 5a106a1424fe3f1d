// The Rorov service's addresses as the back end resolves them.
import { invokeText } from "./invoke";
import { checked, z } from "./reply";

const endpointsSchema = z.looseObject({
  effective: z
    .looseObject({
      accountApiSource: z.string().optional(),
      relaySource: z.string().optional(),
    })
    .optional(),
});
export type RorovEndpoints = z.infer<typeof endpointsSchema>;

export function rorovGetEndpoints(): Promise<RorovEndpoints | null> {
  return invokeText("rorov_get_endpoints").then(
    checked("rorov_get_endpoints", endpointsSchema.nullable()),
  );
}
