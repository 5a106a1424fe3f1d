// A type test, checked by the page's type check (`npm run typecheck`) and never run: the
// generated typings make a misspelt argument, a missing argument, a misspelt field inside a
// record argument and a misspelt reply field fail to compile. Each mistake sits under
// `@ts-expect-error`, so the check fails if one of them ever compiles.
import type { CommandReplies, Edl } from "./commands.gen";
import { invoke } from "./invoke";

const edl: Edl = {
  version: 1,
  sources: { a: "/clip.mp4" },
  ranges: [{ source: "a", start: 0, end: 1 }],
  output: { width: 1080, height: 1920, fps: 30 },
};

export async function typingsRefuseMistakes(): Promise<void> {
  // @ts-expect-error a misspelt argument (`newPath`)
  await invoke("media_relink", { projectDir: "/p", hash: "h", newpath: "/n.mp4" });
  // @ts-expect-error a raw-body command has no JSON arguments: only `invokeRaw` sends it
  await invoke("cards_encode_push", { session: "s" });
  // @ts-expect-error a missing argument (`newPath`)
  await invoke("media_relink", { projectDir: "/p", hash: "h" });
  await invoke("media_render", {
    projectDir: "/p",
    // @ts-expect-error a misspelt field of a record argument (`ranges`)
    edl: { ...edl, rnges: [] },
    outPath: "/o",
    jobId: "j",
  });

  const proxy = await invoke("media_proxy", { projectDir: "/p", hash: "h" });
  const seconds: number = proxy.elapsedSec;
  // @ts-expect-error a misspelt reply field (`elapsedSec`)
  void proxy.elapsedSecs;

  const entry: CommandReplies["media_relink"] = await invoke("media_relink", {
    projectDir: "/p",
    hash: "h",
    newPath: "/n.mp4",
  });
  // @ts-expect-error a reply field of the wrong type
  const width: string = entry.info.width;
  void [seconds, width];
}
