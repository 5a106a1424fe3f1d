// The preview picture of a font-library family, fetched by the back end. Its own file, kept out
// of the index: only the font picker asks for it, and loads it when a list shows a family that
// is not on the machine yet.
import type { CommandReplies } from "./commands.gen";
import { invoke } from "./invoke";
import { checked, z } from "./reply";

// The picture becomes an image's source: only the PNG data the back end makes is taken, never an
// address the page would fetch.
const pictureSchema = z
  .string()
  .check(z.startsWith("data:image/png;base64,")) satisfies z.ZodMiniType<
  CommandReplies["font_lib_preview"]
>;

/** An image source (a PNG data URL) of the family's preview. */
export function fontLibPreview(file: string, sha256: string, bytes: number): Promise<string> {
  return invoke("font_lib_preview", { file, sha256, bytes }).then(
    checked("font_lib_preview", pictureSchema),
  );
}
